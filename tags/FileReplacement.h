// A new version of a file, written beside it and put in its place in one step,
// so that a process killed at any moment leaves under the file's name either
// the whole old content or the whole new one.
#pragma once

#include <filesystem>
#include <memory>

#include "tags/TagStream.h"

namespace qm::tags {

class TFileReplacement {
 public:
  // Creates the temporary file beside `target` under a name no other file has
  // (".<name>.<random>.tagsave"), locked for as long as it is being written;
  // nullptr when none can be created there.
  // When `target` is a symbolic link, the file it names is replaced. The
  // temporary files that saves of the same file killed before their end left
  // behind (those no living save holds locked) are removed first.
  static std::unique_ptr<TFileReplacement> Begin(const std::filesystem::path& target);

  // Removes the temporary file unless it was committed.
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  TFileStream& Stream() { return *stream_; }

  // Gives the new file the target's permission bits (when the target exists),
  // flushes it to the disk and renames it over the target; false, the target
  // untouched, when a step fails.
  bool Commit();

 private:
  TFileReplacement(std::filesystem::path target, std::filesystem::path temporary,
                   std::unique_ptr<TFileStream> stream);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::unique_ptr<TFileStream> stream_;
  bool committed_ = false;
};

}  // namespace qm::tags
