#pragma once

#include <dlfcn.h>

namespace qm {

// Points `function` at the symbol `name` of a library opened with dlopen; false when the
// library has no such symbol. The caller names the type through `function` itself, so
// each binding states its signature once, where the pointer is declared.
template <typename Fn>
bool BindSymbol(void* library, Fn& function, const char* name) {
  function = reinterpret_cast<Fn>(dlsym(library, name));
  return function != nullptr;
}

}  // namespace qm
