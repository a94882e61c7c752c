// Paths outside Windows: the UTF-16 path of the interface in UTF-8.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "stills/jpeg.h"
#include "stills/utf8.h"

namespace fk::stills {

FILE* OpenPath(const fk_path_char* path, const char* mode) {
  if (path == nullptr) return nullptr;
  return std::fopen(Utf16ToUtf8(path).c_str(), mode);
}

void DiscardOutput(FILE* file, const fk_path_char* path) {
  struct stat opened;
  const bool regular = fstat(fileno(file), &opened) == 0 && S_ISREG(opened.st_mode);
  std::fclose(file);
  if (!regular) return;
  // The path is looked at again, without following a link: only a name that
  // still stands for the file written goes.
  const std::string name = Utf16ToUtf8(path);
  struct stat named;
  if (lstat(name.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino)
    unlink(name.c_str());
}

void ReportCantOpen(const fk_path_char* path) {
  std::fprintf(stderr, "can't open %s\n", path != nullptr ? Utf16ToUtf8(path).c_str() : "(null)");
}

}  // namespace fk::stills
