// The libcurl functions the transport calls, bound to libcurl.so.4 the first time one
// of them is called: the program starts without the network stack and the libraries
// it brings (TLS, Kerberos, LDAP, SSH, ...), which most starts do not need at once.
// Each function has libcurl's own signature and forwards to it; when the library
// cannot be loaded they fail as libcurl does when it cannot start (null handles,
// CURLE_FAILED_INIT), which the transport reports as a request that got no answer.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

#include "common/BindSymbol.h"

namespace {

constexpr char kLibcurl[] = "libcurl.so.4";

struct Libcurl {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// Loaded once and kept: handles made by the library must stay usable.
const Libcurl* Load() {
  void* library = dlopen(kLibcurl, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static Libcurl curl;
  const bool all = qm::BindSymbol(library, curl.global_init, "curl_global_init") &&
                   qm::BindSymbol(library, curl.easy_init, "curl_easy_init") &&
                   qm::BindSymbol(library, curl.easy_cleanup, "curl_easy_cleanup") &&
                   qm::BindSymbol(library, curl.easy_setopt, "curl_easy_setopt") &&
                   qm::BindSymbol(library, curl.easy_getinfo, "curl_easy_getinfo") &&
                   qm::BindSymbol(library, curl.easy_perform, "curl_easy_perform") &&
                   qm::BindSymbol(library, curl.multi_init, "curl_multi_init") &&
                   qm::BindSymbol(library, curl.multi_cleanup, "curl_multi_cleanup") &&
                   qm::BindSymbol(library, curl.multi_add_handle, "curl_multi_add_handle") &&
                   qm::BindSymbol(library, curl.multi_remove_handle, "curl_multi_remove_handle") &&
                   qm::BindSymbol(library, curl.multi_perform, "curl_multi_perform") &&
                   qm::BindSymbol(library, curl.multi_poll, "curl_multi_poll") &&
                   qm::BindSymbol(library, curl.multi_info_read, "curl_multi_info_read") &&
                   qm::BindSymbol(library, curl.slist_append, "curl_slist_append") &&
                   qm::BindSymbol(library, curl.slist_free_all, "curl_slist_free_all");
  return all ? &curl : nullptr;
}

const Libcurl* Curl() {
  static std::once_flag once;
  static const Libcurl* curl = nullptr;
  std::call_once(once, [] { curl = Load(); });
  return curl;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  return Curl() ? Curl()->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() { return Curl() ? Curl()->easy_init() : nullptr; }

void curl_easy_cleanup(CURL* handle) {
  if (handle != nullptr) Curl()->easy_cleanup(handle);
}

// The option's number tells the type of its one argument (curl.h's CURLOPTTYPE_*
// ranges): a long below 10000, a curl_off_t from 30000 to 39999, a pointer otherwise.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!Curl()) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = Curl()->easy_setopt(handle, option, va_arg(args, long));
  } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
    result = Curl()->easy_setopt(handle, option, va_arg(args, curl_off_t));
  } else {
    result = Curl()->easy_setopt(handle, option, va_arg(args, void*));
  }
  va_end(args);
  return result;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  if (!Curl()) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  const CURLcode result = Curl()->easy_getinfo(handle, info, va_arg(args, void*));
  va_end(args);
  return result;
}

CURLcode curl_easy_perform(CURL* handle) {
  return Curl() ? Curl()->easy_perform(handle) : CURLE_FAILED_INIT;
}

CURLM* curl_multi_init() { return Curl() ? Curl()->multi_init() : nullptr; }

CURLMcode curl_multi_cleanup(CURLM* handle) {
  return Curl() ? Curl()->multi_cleanup(handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  return Curl() ? Curl()->multi_add_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  return Curl() ? Curl()->multi_remove_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return Curl() ? Curl()->multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeout,
                          int* ready) {
  return Curl() ? Curl()->multi_poll(multi, extra, count, timeout, ready) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  return Curl() ? Curl()->multi_info_read(multi, queued) : nullptr;
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return Curl() ? Curl()->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (list != nullptr) Curl()->slist_free_all(list);
}

}  // extern "C"
