// JPEG decoding and encoding over libjpeg-turbo's libjpeg API: the error
// manager with its return point, the memory encoder step and the file
// helpers of the two platforms.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include "framekit.h"
#include "stills/libjpeg.h"

namespace fk::stills {

// The library's standard error manager with a return point: JpegErrorExit
// prints the library's message through output_message and resumes at
// returnPoint with the value 1.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf returnPoint;
};

// The decoders refuse a stream with more scans than this: no encoder writes
// that many (a progressive image has about ten).
inline constexpr int kJpegMaxScans = 500;

// The replacement error_exit; never returns into the library.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo);

// Encodes height rows of 3*width bytes into a buffer that the library
// allocates; on success *outBuffer (to be released with free) and *outSize
// describe the complete stream and the result is 0. On a library error the
// buffer is released, *outBuffer is null, *outSize 0 and the result -1.
int JpegMemoryEncode(const uint8_t* src, int32_t width, int32_t height, uint8_t** outBuffer,
                     unsigned long* outSize, bool bgr);

// Opens path ("rb" or "wb"): _wfopen on Windows, the UTF-8 form elsewhere.
FILE* OpenPath(const fk_path_char* path, const char* mode);
// Closes a file that OpenPath opened for writing and that holds a failed
// encode, and removes it when it is a regular file (one that the open created
// or truncated) and path still names that file itself, not through a link.
// A device, a link or whatever else the path names is left as it is.
void DiscardOutput(FILE* file, const fk_path_char* path);
// "can't open <path>\n" on the standard error stream.
void ReportCantOpen(const fk_path_char* path);

}  // namespace fk::stills
