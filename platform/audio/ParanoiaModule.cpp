/*
 * Loads libqm_paranoia.so on the first call and looks up its one export; later calls reuse that
 * result, and a failed load is never retried.
 */
#include "platform/audio/ParanoiaModule.h"

#include <dlfcn.h>

#include "platform/audio/PlatformModule.h"

namespace qm::audio {

std::unique_ptr<SectorReader> OpenParanoiaReader(CdioHandle cd, int retries) {
  static const OpenParanoiaFn open = [] {
    void* module = LoadPlatformModule("libqm_paranoia.so");
    return module != nullptr ? reinterpret_cast<OpenParanoiaFn>(dlsym(module, kOpenParanoia))
                             : nullptr;
  }();
  if (open == nullptr) return nullptr;
  return std::unique_ptr<SectorReader>(open(cd.release(), retries));
}

}  // namespace qm::audio
