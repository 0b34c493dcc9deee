/*
 * Checks the body a formulaire_multipart builds from text and file parts. Its boundary comes from
 * the creation time, Length() must equal the bytes Read() yields, and Read() must give the same
 * bytes for any buffer size after Rewind(). The fixture pins TZ to UTC so the time-based boundary
 * is the same on every machine. It also gives each test a temporary directory for its files.
 */
#include "app/catalogue/MultipartForm.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "tests/support/TestSupport.h"

namespace qm::catalogue {
namespace {

// Rewinds first so the same form can be read again with another chunk size; reading ends at the
// first Read() that returns 0.
std::string ReadAll(formulaire_multipart& form, size_t chunk) {
  std::string out;
  std::string buffer(chunk, '\0');
  form.Rewind();
  while (size_t n = form.Read(buffer.data(), buffer.size())) out.append(buffer.data(), n);
  return out;
}

class MultipartFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // tzset() makes the C library pick up the changed TZ; TearDown calls it again after restoring,
    // so later tests see the original zone.
    environment_.Set("TZ", "UTC");
    tzset();
  }
  void TearDown() override {
    environment_.Restore();
    tzset();
  }
  // 2026-12-11 09:05:03.042 UTC
  std::chrono::system_clock::time_point When() const {
    return std::chrono::system_clock::from_time_t(1796979903) + std::chrono::milliseconds(42);
  }
  test::TempDir dir_;
  test::ScopedEnvironment environment_;
};

TEST_F(MultipartFormTest, BoundaryIsEightHyphensAndTheLocalCreationTime) {
  formulaire_multipart form(When());
  // Eight hyphens plus 15 digits, 23 in all: month, day, two-digit year, hour, minute, second and
  // milliseconds of When(), read in local time.
  EXPECT_EQ(form.Boundary(), "--------121126090503042");
  EXPECT_EQ(form.Boundary().size(), 23u);
  EXPECT_EQ(form.ContentType(), "multipart/form-data; boundary=--------121126090503042");
}

TEST_F(MultipartFormTest, BodyByteForByteWhateverTheReadSize) {
  // The explicit length of 11 keeps the embedded NUL and puts CRLF, a "--" and 0xFF inside the
  // file, so the part must be copied as raw bytes; the 5000 'x' make it longer than the small
  // chunks.
  const std::string mp3 = std::string("ID3\x03\x00\r\n--\0\xFF", 11) + std::string(5000, 'x');
  test::WriteFile(dir_ / "Track1.mp3", mp3);
  formulaire_multipart form(When());
  form.AddText("method", "post");
  // An empty value still gets its headers and blank line, then an empty line before the next
  // delimiter.
  form.AddText("id_album", "");
  form.AddFile("file", dir_ / "Track1.mp3", "multipart/form-data");
  const std::string B = "--------121126090503042";
  const std::string expected =
      "--" + B +
      "\r\n"
      "Content-Disposition: form-data; name=\"method\"\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Transfer-Encoding: binary\r\n"
      "\r\n"
      "post\r\n"
      "--" +
      B +
      "\r\n"
      "Content-Disposition: form-data; name=\"id_album\"\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Transfer-Encoding: binary\r\n"
      "\r\n"
      "\r\n"
      "--" +
      B +
      "\r\n"
      "Content-Disposition: form-data; name=\"file\"; filename=\"Track1.mp3\"\r\n"
      "Content-Type: multipart/form-data\r\n"
      "Content-Transfer-Encoding: binary\r\n"
      "\r\n" +
      mp3 +
      "\r\n"
      "--" +
      B + "--\r\n";
  EXPECT_EQ(form.Length(), expected.size());
  // Chunks of 1 and 7 bytes split headers and delimiters, 4096 splits the file, and 1 MiB takes
  // the whole body in one read.
  for (size_t chunk : {1u, 7u, 4096u, 1u << 20}) EXPECT_EQ(ReadAll(form, chunk), expected);
}

TEST_F(MultipartFormTest, FileThatCannotBeOpenedOrIsHeldByAWriterThrows) {
  formulaire_multipart form;
  EXPECT_THROW(form.AddFile("file", dir_ / "missing.mp3", "x"), std::runtime_error);
  // A directory path must be refused just like a missing file.
  EXPECT_THROW(form.AddFile("file", dir_.path(), "x"), std::runtime_error);
  test::WriteFile(dir_ / "busy.mp3", "data");
  const int writer = open((dir_ / "busy.mp3").c_str(), O_RDWR);
  // Another descriptor holds an exclusive flock; AddFile must throw while it is held and succeed
  // once close() releases it.
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  EXPECT_THROW(form.AddFile("file", dir_ / "busy.mp3", "x"), std::runtime_error);
  close(writer);
  EXPECT_NO_THROW(form.AddFile("file", dir_ / "busy.mp3", "x"));
}

TEST_F(MultipartFormTest, FileThatShrinksWhileSentFailsTheRead) {
  test::WriteFile(dir_ / "t.mp3", std::string(10000, 'a'));
  formulaire_multipart form;
  form.AddFile("file", dir_ / "t.mp3", "x");
  // Cutting the file to 10 bytes after AddFile leaves Length() counting 10000 bytes; the read must
  // throw rather than return a short body.
  ASSERT_EQ(truncate((dir_ / "t.mp3").c_str(), 10), 0);
  EXPECT_THROW(ReadAll(form, 4096), std::runtime_error);
}

}  // namespace
}  // namespace qm::catalogue
