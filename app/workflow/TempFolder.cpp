/*
 * Deletes every non-folder entry of a folder, links included, while listing it, then empties each
 * real subfolder it found once the listing is done; the folders themselves stay.
 */
#include "app/workflow/TempFolder.h"

#include <system_error>
#include <vector>

namespace qm::workflow {
namespace {

bool Hidden(const std::filesystem::path& entry) {
  const std::string name = entry.filename().string();
  return !name.empty() && name.front() == '.';
}

}  // namespace

void vider_repertoire(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> subfolders;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path& path = it->path();
    if (Hidden(path)) continue;
    std::error_code type_error;
    // A link to a folder fails the symlink test, so it is deleted like a file and its target is
    // never entered.
    if (it->is_directory(type_error) && !it->is_symlink(type_error)) {
      subfolders.push_back(path);
    } else {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
  for (const auto& subfolder : subfolders) vider_repertoire(subfolder);
}

}  // namespace qm::workflow
