/*
 * Extracts a zip archive flat into one folder through the run-time bound libzip functions.
 * ExtractFlat opens the archive read-only and refuses it when the entry count or the sum of
 * declared sizes exceeds the bounds. For each entry it takes a bare file name from ExtractedName,
 * and ExtractEntry streams the entry into a temporary file that is then renamed into place. One
 * byte budget, passed by reference to every ExtractEntry call, bounds the bytes actually read
 * across the whole archive. Handles are closed by unique_ptr deleters, so a throw at any step
 * still releases them.
 */
#include "app/update/ZipExtraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "app/update/ZipLibrary.h"

namespace qm::update {
namespace {

// The library is loaded by then: it made the handle.
struct ArchiveCloser {
  void operator()(zip_t* z) const { Libzip().discard(z); }
};
struct EntryCloser {
  void operator()(zip_file_t* f) const { Libzip().fclose(f); }
};

std::unique_ptr<zip_t, ArchiveCloser> OpenArchive(const std::filesystem::path& archive) {
  int error = 0;
  // ZIP_CHECKCONS asks libzip for stricter consistency checks, so a malformed archive fails here.
  // libzip leaves its error code in `error`, which is turned into text below.
  zip_t* z = Libzip().open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (z == nullptr) {
    zip_error_t e;
    Libzip().error_init_with_code(&e, error);
    const std::string message = Libzip().error_strerror(&e);
    Libzip().error_fini(&e);
    throw std::runtime_error("cannot open the archive " + archive.string() + ": " + message);
  }
  return std::unique_ptr<zip_t, ArchiveCloser>(z);
}

// Writes one entry to a fresh file of `folder` and renames it to `name`.
void ExtractEntry(zip_t* z, zip_uint64_t index, const std::filesystem::path& folder,
                  const std::string& name, uint64_t& budget) {
  std::unique_ptr<zip_file_t, EntryCloser> entry(Libzip().fopen_index(z, index, 0));
  if (!entry) {
    throw std::runtime_error(std::string("cannot read ") + name + ": " + Libzip().strerror(z));
  }
  // The temporary file is made in the target folder itself, so the rename stays within one file
  // system. Renaming over a symbolic link replaces the link and does not write to its target.
  std::string temp = (folder / ".extract-XXXXXX").string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw std::runtime_error("cannot create a file in " + folder.string());
  fchmod(fd, 0644);
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const zip_int64_t n = Libzip().fread(entry.get(), buffer.data(), buffer.size());
    if (n == 0) break;
    // The budget is shared by all entries. With 100 bytes left, chunks of 60 then 50 stop at the
    // second one, since 50 > 40.
    if (n < 0 || static_cast<uint64_t>(n) > budget) {
      ok = false;
      break;
    }
    budget -= static_cast<uint64_t>(n);
    if (write(fd, buffer.data(), static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  // The descriptor is closed whatever happened, and a failed close also fails the entry.
  ok = close(fd) == 0 && ok;
  // When the copy failed, the rename is skipped and the temporary file is removed, so nothing
  // partial appears under the final name.
  if (!ok || rename(temp.c_str(), (folder / name).c_str()) != 0) {
    unlink(temp.c_str());
    throw std::runtime_error("cannot extract " + name);
  }
}

// Refuses, before anything is written, an archive whose entries together declare
// more than the budget; an entry that holds more than it declares is stopped by
// the budget while it is extracted.
void CheckDeclaredSizes(zip_t* z, zip_int64_t count, uint64_t budget) {
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    Libzip().stat_init(&st);
    if (Libzip().stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE))
      throw std::runtime_error("unreadable entry size");
    // The budget is a copy here, so only declared sizes are counted. With the 1 GiB bound, two
    // entries declaring 600 MiB each leave 424 MiB after the first, so the second throws before
    // any file exists.
    if (st.size > budget) throw std::runtime_error("the archive's content is too large");
    budget -= st.size;
  }
}

}  // namespace

std::string ExtractedName(const std::string& entry_name) {
  const size_t last = entry_name.find_last_of("/\\");
  // The last separator of either kind wins, so "a\\b/c" gives "c". A name ending in a separator
  // gives an empty name.
  std::string name = last == std::string::npos ? entry_name : entry_name.substr(last + 1);
  if (name == "." || name == ".." || name.find('\0') != std::string::npos) return "";
  return name;
}

void ExtractFlat(const std::filesystem::path& archive, const std::filesystem::path& folder) {
  auto z = OpenArchive(archive);
  uint64_t budget = kMaxExtractedBytes;
  const zip_int64_t count = Libzip().get_num_entries(z.get(), 0);
  if (count > kMaxEntries) throw std::runtime_error("too many entries in " + archive.string());
  CheckDeclaredSizes(z.get(), count, budget);
  for (zip_int64_t i = 0; i < count; ++i) {
    // ZIP_FL_ENC_RAW returns the name bytes as stored. Entries "a/x" and "b/x" both land on x, and
    // the later one wins.
    const char* raw = Libzip().get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (raw == nullptr) throw std::runtime_error("unreadable entry name");
    const std::string name = ExtractedName(raw);
    if (!name.empty()) ExtractEntry(z.get(), static_cast<zip_uint64_t>(i), folder, name, budget);
  }
}

}  // namespace qm::update
