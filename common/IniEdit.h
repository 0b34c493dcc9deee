// Sets one key of a settings file in the format IniFile reads, keeping every other
// line as it is: the key's first line in its section gets the new value, or a line is
// added at the end of the section, or the section at the end of the file. The file is
// written beside itself and renamed over the old one, so it is always whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qm {

// False when the file cannot be written (the old one then stays as it was), or when it
// is larger than IniFile reads.
bool SetIniValue(const std::filesystem::path& path, std::string_view section, std::string_view key,
                 std::string_view value);

}  // namespace qm
