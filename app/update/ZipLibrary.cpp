/*
 * Binds libzip at run time. Libzip runs Load through std::call_once, so concurrent first callers
 * load it only once. Load dlopens the library and fills one static ZipLibrary, one function at a
 * time. A failed load is remembered as nullptr, so every later call throws again without retrying.
 */
#include "app/update/ZipLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>

#include "common/BindSymbol.h"

namespace qm::update {
namespace {

constexpr char kLibzip[] = "libzip.so.4";

// nullptr when the library or one of its functions is missing.
const ZipLibrary* Load() {
  // RTLD_NOW resolves every symbol at load time, so a library with unresolvable dependencies fails
  // here instead of at a later call. RTLD_LOCAL keeps libzip's symbols out of the global scope.
  void* library = dlopen(kLibzip, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static ZipLibrary zip;
  // The && chain stops at the first function that cannot be bound. The static table may then be
  // partly filled, but it is never returned.
  const bool all = BindSymbol(library, zip.open, "zip_open") &&
                   BindSymbol(library, zip.discard, "zip_discard") &&
                   BindSymbol(library, zip.error_init_with_code, "zip_error_init_with_code") &&
                   BindSymbol(library, zip.error_strerror, "zip_error_strerror") &&
                   BindSymbol(library, zip.error_fini, "zip_error_fini") &&
                   BindSymbol(library, zip.strerror, "zip_strerror") &&
                   BindSymbol(library, zip.get_num_entries, "zip_get_num_entries") &&
                   BindSymbol(library, zip.get_name, "zip_get_name") &&
                   BindSymbol(library, zip.stat_init, "zip_stat_init") &&
                   BindSymbol(library, zip.stat_index, "zip_stat_index") &&
                   BindSymbol(library, zip.fopen_index, "zip_fopen_index") &&
                   BindSymbol(library, zip.fread, "zip_fread") &&
                   BindSymbol(library, zip.fclose, "zip_fclose");
  return all ? &zip : nullptr;
}

}  // namespace

const ZipLibrary& Libzip() {
  static std::once_flag once;
  static const ZipLibrary* zip = nullptr;
  std::call_once(once, [] { zip = Load(); });
  // This check runs on every call, not only the first one.
  if (zip == nullptr) throw std::runtime_error(std::string("cannot load ") + kLibzip);
  return *zip;
}

}  // namespace qm::update
