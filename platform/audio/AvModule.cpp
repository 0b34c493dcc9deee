#include "platform/audio/AvModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace qm::audio {
namespace {

constexpr char kModuleName[] = "libqm_av.so";

// The folder of the library this code is in (libqm_platform.so).
std::filesystem::path OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadAvModule), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  return std::filesystem::path(info.dli_fname).parent_path();
}

// Kept loaded until the process ends: writers it made may outlive any caller.
const AvModule* Load() {
  void* module = dlopen((OwnFolder() / kModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;
  static AvModule functions{};
  functions.openWma = reinterpret_cast<decltype(functions.openWma)>(dlsym(module, "qm_av_open_wma"));
  functions.sha1Base64 =
      reinterpret_cast<decltype(functions.sha1Base64)>(dlsym(module, "qm_av_sha1_base64"));
  if (functions.openWma == nullptr || functions.sha1Base64 == nullptr) return nullptr;
  return &functions;
}

}  // namespace

const AvModule* LoadAvModule() {
  static std::once_flag once;
  static const AvModule* module = nullptr;
  std::call_once(once, [] { module = Load(); });
  return module;
}

}  // namespace qm::audio
