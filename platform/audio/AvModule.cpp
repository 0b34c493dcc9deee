/*
 * Resolves the two entry points of the av module once per process. A missing module or symbol
 * gives nullptr, and std::call_once keeps that result for every later call without retrying.
 */
#include "platform/audio/AvModule.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/audio/PlatformModule.h"

namespace qm::audio {
namespace {

constexpr char kModuleName[] = "libqm_av.so";

const AvModule* Load() {
  void* module = LoadPlatformModule(kModuleName);
  if (module == nullptr) return nullptr;
  static AvModule functions{};
  functions.openWma = reinterpret_cast<decltype(functions.openWma)>(dlsym(module, "qm_av_open_wma"));
  functions.sha1Base64 =
      reinterpret_cast<decltype(functions.sha1Base64)>(dlsym(module, "qm_av_sha1_base64"));
  // Both functions must resolve; otherwise callers see no module at all.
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
