/*
 * Reads a version from an ELF executable without loading it. ElfReader reads bounded byte ranges,
 * checked against the file size. Layout decodes fields in the file's byte order and word size. The
 * section header table and its name table are used to find the version section by name, and its
 * notes are scanned for one with the expected owner, type and an 8-byte descriptor. Any failure
 * gives an empty string.
 */
#include "app/workflow/FileVersion.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace qm::workflow {
namespace {

// Headers and tables are read through this bound; an executable's section table and
// section names are far smaller.
constexpr uint64_t kMaxTableBytes = 1 << 20;
// A version section larger than this yields no version rather than a large read.
constexpr uint64_t kMaxNoteBytes = 4096;

// Reads an ELF file's fields in its own byte order and word size; every read is
// checked against the file's real size.
class ElfReader {
 public:
  // If the file does not open, size_ stays 0 and every later Read fails.
  explicit ElfReader(const std::filesystem::path& path) : file_(path, std::ios::binary) {
    if (!file_) return;
    file_.seekg(0, std::ios::end);
    size_ = static_cast<uint64_t>(file_.tellg());
  }

  std::optional<std::vector<unsigned char>> Read(uint64_t offset, uint64_t length) {
    // The length is compared against size_ - offset rather than added to offset, so huge values
    // cannot wrap around.
    if (!file_ || offset > size_ || length > size_ - offset || length > kMaxTableBytes) {
      return std::nullopt;
    }
    std::vector<unsigned char> bytes(length);
    file_.seekg(static_cast<std::streamoff>(offset));
    if (!file_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length))) {
      return std::nullopt;
    }
    return bytes;
  }

 private:
  std::ifstream file_;
  uint64_t size_ = 0;
};

struct Layout {
  bool is64 = false;
  bool little = true;

  // Builds an unsigned value from width bytes. In little-endian order, bytes 01 02 with width 2
  // give 0x0201; in big-endian they give 0x0102.
  uint64_t Get(const std::vector<unsigned char>& b, size_t at, size_t width) const {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) {
      const unsigned char byte = little ? b[at + width - 1 - i] : b[at + i];
      v = (v << 8) | byte;
    }
    return v;
  }
  uint64_t Word(const std::vector<unsigned char>& b, size_t at) const {
    return Get(b, at, is64 ? 8 : 4);
  }
};

struct Section {
  uint64_t name = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Reads sh_name, sh_offset and sh_size from one section header entry, at the ELF standard
// positions for 32-bit or 64-bit files.
Section SectionAt(const Layout& l, const std::vector<unsigned char>& table,
                                 size_t at) {
  Section s;
  s.name = l.Get(table, at, 4);
  s.offset = l.Word(table, at + (l.is64 ? 24 : 16));
  s.size = l.Word(table, at + (l.is64 ? 32 : 20));
  return s;
}

// The version held by a note section's body, if it is ours.
std::string VersionFromNotes(const Layout& l, const std::vector<unsigned char>& notes) {
  size_t at = 0;
  while (notes.size() - at >= 12) {
    const uint64_t namesz = l.Get(notes, at, 4);
    const uint64_t descsz = l.Get(notes, at + 4, 4);
    const uint64_t type = l.Get(notes, at + 8, 4);
    // Name and descriptor are each padded to 4 bytes, so namesz 5 occupies 8.
    const uint64_t name_room = (namesz + 3) & ~uint64_t{3};
    const uint64_t desc_room = (descsz + 3) & ~uint64_t{3};
    // Each room is checked against what remains, so a note claiming more bytes than the section
    // holds ends the scan with no version.
    if (name_room > notes.size() - at - 12 || desc_room > notes.size() - at - 12 - name_room) {
      return {};
    }
    const char* name = reinterpret_cast<const char*>(notes.data() + at + 12);
    // The size compared includes the terminating zero, which ELF counts in namesz.
    const bool ours = namesz == sizeof kVersionNoteOwner &&
                      std::memcmp(name, kVersionNoteOwner, sizeof kVersionNoteOwner) == 0 &&
                      type == kVersionNoteType && descsz == 8;
    if (ours) {
      const size_t desc = at + 12 + name_room;
      const uint64_t ms = l.Get(notes, desc, 4);
      const uint64_t ls = l.Get(notes, desc + 4, 4);
      return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
             std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
    }
    at += 12 + name_room + desc_room;
  }
  return {};
}

}  // namespace

// Returns empty for anything that is not a readable ELF file holding the note.
std::string lire_version_fichier(const std::filesystem::path& path) {
  ElfReader elf(path);
  const auto ident = elf.Read(0, 64);
  if (!ident || std::memcmp(ident->data(), "\x7f" "ELF", 4) != 0) return {};
  Layout l;
  l.is64 = (*ident)[4] == 2;
  l.little = (*ident)[5] == 1;
  // Accepts only class 1 or 2 and data encoding 1 or 2; any other header byte means an unknown
  // layout.
  if (((*ident)[4] != 1 && !l.is64) || ((*ident)[5] != 1 && (*ident)[5] != 2)) return {};

  // These are the ELF header's section-table offset, entry size, entry count and name-section
  // index.
  const uint64_t shoff = l.Word(*ident, l.is64 ? 0x28 : 0x20);
  const uint64_t shentsize = l.Get(*ident, l.is64 ? 0x3A : 0x2E, 2);
  const uint64_t shnum = l.Get(*ident, l.is64 ? 0x3C : 0x30, 2);
  const uint64_t shstrndx = l.Get(*ident, l.is64 ? 0x3E : 0x32, 2);
  // A too-small entry would make SectionAt read past its entry, and the name index must lie inside
  // the table.
  if (shentsize < (l.is64 ? 64u : 40u) || shstrndx >= shnum) return {};
  const auto table = elf.Read(shoff, shentsize * shnum);
  if (!table) return {};

  // The name section's bounds come from the table; Read rejects them if they fall outside the
  // file.
  const auto names_section = SectionAt(l, *table, shstrndx * shentsize);
  const auto names = elf.Read(names_section.offset, names_section.size);
  if (!names) return {};
  const std::string_view wanted(kVersionNoteSection);
  for (uint64_t i = 0; i < shnum; ++i) {
    const auto section = SectionAt(l, *table, i * shentsize);
    // A name offset outside the name table skips the section instead of reading out of bounds.
    if (section.name >= names->size()) continue;
    const char* name = reinterpret_cast<const char*>(names->data() + section.name);
    const size_t room = names->size() - section.name;
    // strnlen is limited to the table's end, so a name missing its terminating zero cannot
    // overrun.
    if (std::string_view(name, strnlen(name, room)) != wanted) continue;
    // Only the first section with the wanted name is looked at; whether it fits or not, the search
    // ends.
    if (section.size > kMaxNoteBytes) return {};
    const auto notes = elf.Read(section.offset, section.size);
    return notes ? VersionFromNotes(l, *notes) : std::string();
  }
  return {};
}

}  // namespace qm::workflow
