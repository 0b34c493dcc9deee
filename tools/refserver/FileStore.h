// The uploaded files under the data folder: "albums/<key>/<name>" for stored
// files, "tmp/" for uploads being written (emptied at every start). Every name
// is made here, never taken from a client, so nothing can leave the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace qm::refserver {

class FileStore {
 public:
  // Creates the data folder and its subfolders when missing.
  explicit FileStore(std::filesystem::path data_dir);

  // A complete file under tmp/, removed when destroyed unless placed.
  class Staged {
   public:
    explicit Staged(std::filesystem::path path) : path_(std::move(path)) {}
    Staged(Staged&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    ~Staged();
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;
    Staged& operator=(Staged&&) = delete;

    const std::filesystem::path& path() const { return path_; }

   private:
    friend class FileStore;
    std::filesystem::path path_;
  };

  // Copies `length` bytes from `offset` of `source` to a new file under tmp/
  // and flushes it to disk; the copy is made by the system, not in memory.
  Staged StageCopy(const std::filesystem::path& source, size_t offset, size_t length) const;

  // Takes the chunks of a file's content, in order; false to stop.
  using Sink = std::function<bool(std::string_view chunk)>;
  // Writes to a new file under tmp/ what `produce` passes to its sink, a chunk
  // at a time, without flushing it to disk; nullopt when `produce` returns false.
  std::optional<Staged> StageStream(const std::function<bool(const Sink&)>& produce) const;

  // Moves a staged file into the album's folder under a new name made of stem, a
  // unique suffix and the extension; returns its path relative to the data folder.
  std::string Place(Staged& staged, int64_t album_key, std::string_view stem,
                    std::string_view extension) const;

  // Removes a stored file given by its relative path; a missing file is no error.
  void Remove(const std::string& relative) const;

  // Removes every stored file whose relative path is not among `kept`.
  void RemoveAllBut(const std::set<std::string>& kept) const;

  std::filesystem::path Absolute(const std::string& relative) const { return root_ / relative; }

 private:
  class Staging;

  std::filesystem::path root_;
};

// The whole content of a file of at most max_bytes; nullopt when it cannot be
// read or is larger.
std::optional<std::string> ReadBoundedFile(const std::filesystem::path& file, size_t max_bytes);

// The extension a stored file gets: that of the uploaded file's name, in lower
// case, when it is one of `allowed` (lower case); the first of `allowed` otherwise.
std::string StoredExtension(std::string_view file_name,
                            std::initializer_list<std::string_view> allowed);

}  // namespace qm::refserver
