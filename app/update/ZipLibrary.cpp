#include "app/update/ZipLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>

namespace qm::update {
namespace {

constexpr char kLibzip[] = "libzip.so.4";

template <typename Fn>
bool Bind(void* library, Fn& function, const char* name) {
  function = reinterpret_cast<Fn>(dlsym(library, name));
  return function != nullptr;
}

// nullptr when the library or one of its functions is missing.
const ZipLibrary* Load() {
  void* library = dlopen(kLibzip, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static ZipLibrary zip;
  const bool all = Bind(library, zip.open, "zip_open") &&
                   Bind(library, zip.discard, "zip_discard") &&
                   Bind(library, zip.error_init_with_code, "zip_error_init_with_code") &&
                   Bind(library, zip.error_strerror, "zip_error_strerror") &&
                   Bind(library, zip.error_fini, "zip_error_fini") &&
                   Bind(library, zip.strerror, "zip_strerror") &&
                   Bind(library, zip.get_num_entries, "zip_get_num_entries") &&
                   Bind(library, zip.get_name, "zip_get_name") &&
                   Bind(library, zip.stat_init, "zip_stat_init") &&
                   Bind(library, zip.stat_index, "zip_stat_index") &&
                   Bind(library, zip.fopen_index, "zip_fopen_index") &&
                   Bind(library, zip.fread, "zip_fread") &&
                   Bind(library, zip.fclose, "zip_fclose");
  return all ? &zip : nullptr;
}

}  // namespace

const ZipLibrary& Libzip() {
  static std::once_flag once;
  static const ZipLibrary* zip = nullptr;
  std::call_once(once, [] { zip = Load(); });
  if (zip == nullptr) throw std::runtime_error(std::string("cannot load ") + kLibzip);
  return *zip;
}

}  // namespace qm::update
