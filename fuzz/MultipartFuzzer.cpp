// The reference server's multipart/form-data reader. The input is a content type line
// followed by the body. Any body gives its parts or the form error, nothing else; the
// parts read, written again as a plain form, read back to the same parts.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "tools/refserver/Multipart.h"

using namespace qm::refserver;

namespace {

// The reader's bound on the header block of one part.
constexpr size_t kMaxHeaderBlock = 8192;

// A parameter quoted, or bare when the value holds a quote (a bare value read never
// starts with one, nor holds ";").
std::string Parameter(std::string_view key, const std::string& value) {
  if (value.find('"') == std::string::npos) return "; " + std::string(key) + "=\"" + value + "\"";
  return "; " + std::string(key) + "=" + value;
}

std::string Headers(const FormPart& part) {
  std::string headers = "Content-Disposition: form-data" + Parameter("name", part.name);
  if (part.filename) headers += Parameter("filename", *part.filename);
  if (!part.content_type.empty()) headers += "\r\nContent-Type: " + part.content_type;
  return headers;
}

bool SameParts(const std::vector<FormPart>& a, const std::vector<FormPart>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].filename != b[i].filename ||
        a[i].content_type != b[i].content_type || a[i].data != b[i].data) {
      return false;
    }
  }
  return true;
}

void CheckWrittenAgain(const std::vector<FormPart>& parts, const std::string& boundary) {
  std::string form;
  for (const FormPart& part : parts) {
    const std::string headers = Headers(part);
    if (headers.size() > kMaxHeaderBlock) return;
    form += "--" + boundary + "\r\n" + headers + "\r\n\r\n";
    form += part.data;
    form += "\r\n";
  }
  form += "--" + boundary + "--\r\n";
  FUZZ_CHECK(SameParts(ParseMultipart(form, boundary), parts));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const std::optional<std::string> boundary = MultipartBoundary(input.substr(0, line_end));
  if (!boundary) return 0;
  FUZZ_CHECK(!boundary->empty());
  const std::string_view body = input.substr(line_end + 1);
  std::vector<FormPart> parts;
  try {
    parts = ParseMultipart(body, *boundary);
  } catch (const MalformedForm&) {
    return 0;
  }
  for (const FormPart& part : parts) {
    FUZZ_CHECK(part.data.data() >= body.data() && part.data.data() + part.data.size() <= body.data() + body.size());
  }
  CheckWrittenAgain(parts, *boundary);
  return 0;
}
