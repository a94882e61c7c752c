// BMP saving and bitmap copy over GDI+ (Windows only). The helpers behind
// the exports are reachable here for the tests.
#pragma once

// The GDI+ headers need the Windows types declared first.
// clang-format off
#include <windows.h>
#include <gdiplus.h>
// clang-format on

#include <cstdint>

namespace fk::stills {

// Index of the installed image encoder whose MIME type equals mimeType
// exactly, its class id in *clsid; -1 when there is none.
int32_t GetEncoderClsidForMime(const wchar_t* mimeType, CLSID* clsid);

// Write a frame into a bitmap of the same size: RGB24 rows of
// AlignedStride(3*width) bytes, or RGB32 rows of 4*width bytes.
void CopyRGB24ToBitmap(const uint8_t* src, int32_t width, int32_t height, Gdiplus::Bitmap* bitmap);
void CopyRGB32ToBitmap(const uint8_t* src, int32_t width, int32_t height, Gdiplus::Bitmap* bitmap);

}  // namespace fk::stills
