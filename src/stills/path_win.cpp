// Paths on Windows: wide strings straight to the runtime.
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "stills/jpeg.h"

namespace fk::stills {

namespace {

// The volume and index of a file on a disk that is neither a folder nor a
// reparse point (a link), or false.
bool RegularFileId(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return false;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

FILE* OpenPath(const fk_path_char* path, const char* mode) {
  if (path == nullptr) return nullptr;
  const wchar_t* wmode = mode[0] == 'r' ? L"rb" : L"wb";
  return _wfopen(path, wmode);
}

void DiscardOutput(FILE* file, const fk_path_char* path) {
  BY_HANDLE_FILE_INFORMATION opened;
  const bool regular = RegularFileId(HANDLE(_get_osfhandle(_fileno(file))), opened);
  std::fclose(file);
  if (!regular) return;
  // The runtime's handle does not share deletion, so the file is opened again
  // (the name itself, not a link's target) and deleted through that handle
  // once it shows to be the file written.
  HANDLE named =
      CreateFileW(path, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION now;
  if (RegularFileId(named, now) && SameFile(opened, now)) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(named, FileDispositionInfo, &dispose, sizeof dispose);
  }
  CloseHandle(named);
}

void ReportCantOpen(const fk_path_char* path) {
  std::fwprintf(stderr, L"can't open %ls\n", path != nullptr ? path : L"(null)");
}

}  // namespace fk::stills
