// The text values of sheets: CD-Text fields, ISRC codes and catalogue numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm::audio {

// A CD-Text field as UTF-8: kept as it is when it is valid UTF-8, read as
// Windows-1252 (what sheets written on Windows hold) otherwise; cut to 1024 bytes,
// far more than a disc's CD-Text holds, on a character boundary.
std::string CdTextField(std::string_view bytes);

// "CCOOOYYSSSSS" (country and owner letters or digits, year and serial digits), in
// upper case; nothing when malformed.
std::optional<std::string> IsrcCode(std::string_view text);

// The 13 digits of a UPC/EAN catalogue number.
bool IsCatalogNumber(std::string_view text);

}  // namespace qm::audio
