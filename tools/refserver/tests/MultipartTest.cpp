// The multipart reader on its own: framing variants that real clients send.
#include "tools/refserver/Multipart.h"

#include <gtest/gtest.h>

namespace qm::refserver {
namespace {

// The media type is matched case-insensitively and must be form-data. A quoted boundary may hold
// spaces and semicolons. An empty boundary is refused, and so is one of 71 characters.
TEST(MultipartTest, BoundaryComesFromTheContentType) {
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=--------121126"), "--------121126");
  EXPECT_EQ(MultipartBoundary("Multipart/Form-Data;boundary=\"a b;c\""), "a b;c");
  EXPECT_EQ(MultipartBoundary("multipart/form-data"), std::nullopt);
  EXPECT_EQ(MultipartBoundary("multipart/mixed; boundary=x"), std::nullopt);
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary="), std::nullopt);
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + std::string(71, 'x')),
            std::nullopt);
}

// The preamble and epilogue are skipped, and spaces after a delimiter are allowed. A quoted
// filename may contain ";", and parameters may come in either order. "--B" followed by text is not
// a delimiter, so it stays in the data. The CRLF before the next delimiter is not part of the
// data.
TEST(MultipartTest, AcceptsPreambleTransportPaddingAndQuotedParameters) {
  const std::string body =
      "preamble to ignore\r\n"
      "--B  \r\n"
      "content-disposition: form-data; filename=\"a;b.mp3\"; name=file\r\n"
      "Content-Type: audio/mpeg\r\n"
      "\r\n"
      "\r\n--B is not a delimiter here\r\n"
      "--B\r\n"
      "Content-Disposition: form-data; name=\"empty\"\r\n"
      "\r\n"
      "\r\n"
      "--B--\r\nepilogue";
  const std::vector<FormPart> parts = ParseMultipart(body, "B");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "file");
  EXPECT_EQ(parts[0].filename, "a;b.mp3");
  EXPECT_EQ(parts[0].content_type, "audio/mpeg");
  EXPECT_EQ(parts[0].data, "\r\n--B is not a delimiter here");
  EXPECT_EQ(parts[1].name, "empty");
  EXPECT_EQ(parts[1].filename, std::nullopt);
  EXPECT_EQ(parts[1].data, "");
}

// Each body must throw MalformedForm: empty, never closed, cut after a delimiter, a wrong first
// delimiter, no disposition, a disposition other than form-data, an unclosed quote, or a header
// line without a colon.
TEST(MultipartTest, RefusesBadFraming) {
  const char* bodies[] = {
      "",
      "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue",    // no closing
      "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n--B",  // cut after it
      "--Bx\r\n\r\n--B--",                                                  // wrong delimiter
      "--B\r\nContent-Type: text/plain\r\n\r\nv\r\n--B--",                 // no disposition
      "--B\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nv\r\n--B--",
      "--B\r\nContent-Disposition: form-data; name=\"a\r\n\r\nv\r\n--B--",  // open quote
      "--B\r\nno colon\r\n\r\nv\r\n--B--",
  };
  for (const char* body : bodies)
    EXPECT_THROW(ParseMultipart(body, "B"), MalformedForm) << body;
}

// A form of `parts` parts whose first part's header block (the lines between its
// delimiter and the blank line) is `header_bytes` long.
std::string Form(size_t parts, size_t header_bytes) {
  const std::string disposition = "Content-Disposition: form-data; name=\"a\"";
  std::string body;
  for (size_t i = 0; i < parts; ++i) {
    std::string headers = disposition;
    // The padding line adds "\r\nX-Pad: " (9 bytes) plus filler to bring the block to exactly
    // header_bytes. The disposition is 40 bytes, so 8192 needs 8143 filler bytes. A header_bytes
    // of 0 keeps the disposition alone.
    if (i == 0 && header_bytes > headers.size()) {
      headers += "\r\nX-Pad: " + std::string(header_bytes - headers.size() - 9, 'x');
    }
    body += "--B\r\n" + headers + "\r\n\r\nv\r\n";
  }
  return body + "--B--";
}

// Each limit is shown at its edge: a 70-character boundary is accepted and 71 is refused; 64 parts
// are read and 65 refused; a first header block of 8192 bytes is read and 8193 refused.
TEST(MultipartTest, EachBoundReadsAFormAtItAndRefusesOnePastIt) {
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + std::string(70, 'x')), std::string(70, 'x'));
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + std::string(71, 'x')), std::nullopt);
  const struct {
    const char* bound;
    std::string at_bound;
    size_t parts;
    std::string past;
  } cases[] = {
      {"parts", Form(64, 0), 64, Form(65, 0)},
      {"header block bytes", Form(1, 8192), 1, Form(1, 8193)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseMultipart(c.at_bound, "B").size(), c.parts) << c.bound;
    EXPECT_THROW(ParseMultipart(c.past, "B"), MalformedForm) << c.bound;
  }
}

}  // namespace
}  // namespace qm::refserver
