// The update archive's extraction on any bytes: it extracts or refuses with a
// runtime_error, and whatever the archive names, every file it writes is a plain file
// directly inside the target folder: nothing beside or above it, no folder, no link,
// no temporary file left behind.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/update/ZipExtraction.h"
#include "fuzz/FuzzCheck.h"

namespace fs = std::filesystem;

namespace {

// A folder of this process for the whole run, removed at exit. It holds only the
// archive and the extraction folder; the folder above it is the system's temporary
// folder, so a file written beside the target folder shows up here.
class Workspace {
 public:
  Workspace() {
    std::string name = (fs::temp_directory_path() / "qm-fuzz-zip-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) std::abort();
    root_ = name;
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path Archive() const { return root_ / "update.zip"; }
  fs::path Folder() const { return root_ / "out"; }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

void CheckOnlyPlainFilesInside(const Workspace& space) {
  for (const auto& entry : fs::directory_iterator(space.Root())) {
    FUZZ_CHECK(entry.path() == space.Archive() || entry.path() == space.Folder());
  }
  for (const auto& entry : fs::directory_iterator(space.Folder())) {
    FUZZ_CHECK(entry.is_regular_file() && !entry.is_symlink());
    FUZZ_CHECK(entry.path().filename().string().rfind(".extract-", 0) != 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Workspace space;
  {
    std::ofstream archive(space.Archive(), std::ios::binary | std::ios::trunc);
    archive.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::create_directory(space.Folder());
  try {
    qm::update::ExtractFlat(space.Archive(), space.Folder());
  } catch (const std::runtime_error&) {
  }
  CheckOnlyPlainFilesInside(space);
  fs::remove_all(space.Folder());
  return 0;
}
