// Emptying the temporary folder: every plain file of the folder and of all its
// subfolders is deleted; the folders themselves stay. Hidden entries (names that
// start with ".") are left alone, and links are deleted as links, never followed.
#pragma once

#include <filesystem>

namespace qm::workflow {

// A file that cannot be deleted stays; nothing is reported.
void vider_repertoire(const std::filesystem::path& folder);

}  // namespace qm::workflow
