// ID3v2 reader and writer: any bytes load without reading past them, every getter
// copes with every loaded body, and a loaded tag saves and loads back to the same
// frames (or the save refuses a frame it cannot write, writing nothing).
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tags/tests/TagProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = qm::tags::test::LoadSaveLoadFault(qm::tags::test::Bytes(data, data + size));
  if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
  FUZZ_CHECK(fault.empty());
  return 0;
}
