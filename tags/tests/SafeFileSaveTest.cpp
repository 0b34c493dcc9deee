// SpliceFile: the content it leaves, and whether it wrote in place (same
// inode) or replaced the file, for the shapes of change the savers make.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tags/SafeFileSave.h"
#include "tags/tests/TagTestUtil.h"
#include "tests/support/TestSupport.h"

namespace qm::tags::test {
namespace {

using qm::test::ReadFile;
using qm::test::TempDir;
using qm::test::WriteFile;

constexpr int64_t kPage = 4096;

ino_t Inode(const std::filesystem::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

// 12088 bytes, filling two pages and 3896 bytes of a third; byte i is i*7+3 cut to a char, so
// neighbouring bytes differ and a splice at the wrong offset shows in the content.
std::string Content() {
  std::string bytes(3 * kPage - 200, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// Replaces bytes [from, to) of the content with bytes; in_place is whether the inode must stay the
// same.
struct Change {
  const char* name;
  int64_t from, to;
  std::string bytes;
  bool in_place;
};

std::vector<Change> Changes() {
  const std::string old = Content();
  const int64_t size = static_cast<int64_t>(old.size());
  // Bits flip at file offsets 2500 and 2510 and the rest matches the old bytes, so only those two
  // bytes differ inside the range.
  std::string middle = old.substr(1000, 3000);
  middle[1500] ^= 1;
  middle[1510] ^= 1;
  // Appending 100 bytes at 12088 ends at 12188, inside the third page ending at 12288; 300 bytes
  // from 12078 end at 12378 and cross it. The end cut writes back 100 of the same bytes, so the
  // file only shrinks by 200.
  return {
      {"nothing changes", 100, 200, old.substr(100, 100), true},
      {"a few bytes inside a page", 10, 20, std::string(10, 'x'), true},
      {"a few bytes across pages", kPage - 5, kPage + 5, std::string(10, 'x'), false},
      {"a large range whose change lies in one page", 1000, 4000, middle, true},
      {"bytes added at the end inside its page", size, size, std::string(100, 'e'), true},
      {"bytes added at the end across a page", size - 10, size, std::string(300, 'e'), false},
      {"the end cut", size - 300, size, old.substr(static_cast<size_t>(size - 300), 100), true},
      {"the end replaced by fewer other bytes", size - 300, size, std::string(100, 'f'), false},
      {"the middle grows", 500, 510, std::string(20, 'g'), false},
  };
}

TEST(SpliceFile, WritesInPlaceOnlyWhatOneWriteInsideAPageOrOneCutDoes) {
  const std::string old = Content();
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.name);
    const TempDir dir;
    const auto path = dir / "f.mp3";
    WriteFile(path, old);
    const ino_t before = Inode(path);
    {
      // The stream lives only in this block, so it is closed before the content and the inode are
      // checked.
      auto file = TFileStream::Open(path, TFileAccess::ReadWrite, TFileShare::DenyWrite);
      ASSERT_TRUE(file);
      const Bytes bytes = B(change.bytes);
      EXPECT_EQ(SpliceFile({path, *file, true, true}, change.from, change.to, bytes), TSaveResult::Saved);
    }
    // For 10..20 with ten 'x': old[0,10) + "xxxxxxxxxx" + old[20..).
    const std::string expected = old.substr(0, static_cast<size_t>(change.from)) + change.bytes +
                                 old.substr(static_cast<size_t>(change.to));
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(Inode(path) == before, change.in_place);
  }
}

TEST(SpliceFile, AReplacementNeedsTheFileFreeAndANewFileAppearsWhole) {
  const TempDir dir;
  const auto path = dir / "f.mp3";
  const std::string old = Content();
  WriteFile(path, old);
  {
    auto file = TFileStream::Open(path, TFileAccess::ReadWrite, TFileShare::DenyWrite);
    const Bytes bytes = B(std::string(20, 'g'));
    // The middle growing needs a replacement, which is refused while the flag is false.
    EXPECT_EQ(SpliceFile({path, *file, true, false}, 500, 510, bytes), TSaveResult::Locked);
    // What needs no replacement is done whoever else reads the file.
    EXPECT_EQ(SpliceFile({path, *file, true, false}, 10, 20, Bytes(10, 'x')), TSaveResult::Saved);
  }
  // The refused call left no trace; only the in-place change shows.
  EXPECT_EQ(ReadFile(path), old.substr(0, 10) + std::string(10, 'x') + old.substr(20));

  TMemoryStream nothing;
  const auto created = dir / "new.mp3";
  // A file that does not exist yet starts from an empty stream; splicing at 0..0 writes all of it.
  EXPECT_EQ(SpliceFile({created, nothing, false, true}, 0, 0, B("TAG")), TSaveResult::Saved);
  EXPECT_EQ(ReadFile(created), "TAG");
  EXPECT_EQ(SpliceFile({dir / "missing" / "x.mp3", nothing, false, true}, 0, 0, B("TAG")),
            TSaveResult::CannotCreate);
}

}  // namespace
}  // namespace qm::tags::test
