// The library's own DLL loaded for the length of a scope (a fresh instance
// with its own globals when nothing else holds it), for tests of what only
// the DLL shows: its export table, and what happens as it loads and unloads.
#pragma once

#if defined(_WIN32)

#include <windows.h>

namespace fk::test {

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const wchar_t* name = L"framekit.dll") : module_(LoadLibraryW(name)) {}
  ~LoadedLibrary() { Unload(); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool loaded() const { return module_ != nullptr; }
  void Unload() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
  }
  // The address the export table gives for name, null when it has none.
  void* Address(const char* name) const { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }
  // The export name with the type of the declaration F.
  template <class F>
  F* Function(const char* name) const {
    return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

}  // namespace fk::test

#endif  // _WIN32
