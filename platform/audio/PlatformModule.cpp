#include "platform/audio/PlatformModule.h"

#include <dlfcn.h>

#include <filesystem>

namespace qm::audio {
namespace {

// The folder of the library this code is in (libqm_platform.so).
std::filesystem::path OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadPlatformModule), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace

void* LoadPlatformModule(const char* name) {
  return dlopen((OwnFolder() / name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace qm::audio
