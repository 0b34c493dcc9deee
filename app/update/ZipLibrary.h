// libzip, bound the first time an update archive is extracted: the program starts
// without it and the libraries it brings (libcrypto, the largest one a start loaded,
// and libbz2), which only a start that finds an update needs.
#pragma once

#include <zip.h>

namespace qm::update {

struct ZipLibrary {
  decltype(&zip_open) open = nullptr;
  decltype(&zip_discard) discard = nullptr;
  decltype(&zip_error_init_with_code) error_init_with_code = nullptr;
  decltype(&zip_error_strerror) error_strerror = nullptr;
  decltype(&zip_error_fini) error_fini = nullptr;
  decltype(&zip_strerror) strerror = nullptr;
  decltype(&zip_get_num_entries) get_num_entries = nullptr;
  decltype(&zip_get_name) get_name = nullptr;
  decltype(&zip_stat_init) stat_init = nullptr;
  decltype(&zip_stat_index) stat_index = nullptr;
  decltype(&zip_fopen_index) fopen_index = nullptr;
  decltype(&zip_fread) fread = nullptr;
  decltype(&zip_fclose) fclose = nullptr;
};

// libzip's functions, loaded once and kept. Throws std::runtime_error when the library
// or one of its functions cannot be found.
const ZipLibrary& Libzip();

}  // namespace qm::update
