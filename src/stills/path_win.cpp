// Paths on Windows: wide strings straight to the runtime.
#include <cstdio>
#include <cwchar>

#include "stills/jpeg.h"

namespace fk::stills {

FILE* OpenPath(const fk_path_char* path, const char* mode) {
  if (path == nullptr) return nullptr;
  const wchar_t* wmode = mode[0] == 'r' ? L"rb" : L"wb";
  return _wfopen(path, wmode);
}

void RemovePath(const fk_path_char* path) {
  if (path != nullptr) _wremove(path);
}

void ReportCantOpen(const fk_path_char* path) {
  std::fwprintf(stderr, L"can't open %ls\n", path != nullptr ? path : L"(null)");
}

}  // namespace fk::stills
