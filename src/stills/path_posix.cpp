// Paths outside Windows: the UTF-16 path of the interface in UTF-8.
#include <cstdio>
#include <string>

#include "stills/jpeg.h"
#include "stills/utf8.h"

namespace fk::stills {

FILE* OpenPath(const fk_path_char* path, const char* mode) {
  if (path == nullptr) return nullptr;
  return std::fopen(Utf16ToUtf8(path).c_str(), mode);
}

void RemovePath(const fk_path_char* path) {
  if (path != nullptr) std::remove(Utf16ToUtf8(path).c_str());
}

void ReportCantOpen(const fk_path_char* path) {
  std::fprintf(stderr, "can't open %s\n", path != nullptr ? Utf16ToUtf8(path).c_str() : "(null)");
}

}  // namespace fk::stills
