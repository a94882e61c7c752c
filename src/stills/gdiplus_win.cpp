// SaveImageRGB24/32 and GDIPDumpBitmapToArray over the GDI+ flat interface,
// through the Gdiplus::Bitmap wrapper of its headers, whose methods keep the
// last failing status in the object as the host expects.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "frame/layout.h"
#include "framekit.h"
#include "stills/gdiplus.h"

namespace fk::stills {

namespace {

using Gdiplus::Bitmap;
using Gdiplus::BitmapData;
using Gdiplus::PixelFormat;

// Copies height rows of rowBytes between a locked bitmap and a frame.
void CopyRows(uint8_t* dst, ptrdiff_t dstStep, const uint8_t* src, ptrdiff_t srcStep, size_t rowBytes,
              uint32_t height) {
  // Both steps are signed and independent, so one side may be packed while the other is padded,
  // and only rowBytes of each row are touched.
  for (uint32_t y = 0; y < height; ++y) std::memcpy(dst + dstStep * y, src + srcStep * y, rowBytes);
}

// Locks the whole bitmap for writing in the given format and fills it row by row from src. If the
// lock fails, the pixels stay as they were and nothing is returned to the caller.
void CopyFrameToBitmap(const uint8_t* src, int32_t width, int32_t height, Bitmap* bitmap, PixelFormat format,
                       int32_t bytesPerPixel, int32_t srcStep) {
  BitmapData data{};
  const Gdiplus::Rect rect(0, 0, width, height);
  if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeWrite, format, &data) != Gdiplus::Ok) return;
  // data.Stride is the step GDI+ chose for the locked area and need not equal srcStep, so one
  // block copy would shear the image.
  CopyRows(static_cast<uint8_t*>(data.Scan0), data.Stride, src, srcStep,
           size_t(bytesPerPixel) * size_t(uint32_t(width)), uint32_t(height));
  // The lock must end before the caller saves the bitmap, since unlocking is what hands the
  // written pixels back to it.
  bitmap->UnlockBits(&data);
}

void SaveImage(const uint8_t* src, int32_t width, int32_t height, const wchar_t* path, PixelFormat format,
               void (*copy)(const uint8_t*, int32_t, int32_t, Bitmap*)) {
  // GDI+ makes no bitmap of an empty size, and a row of RGB32 pixels must
  // have an int32 step: anything else writes no file, and is refused before
  // a row size is formed.
  if (src == nullptr || width < 1 || height < 1 || !RowStepFits(width, kRgb32Bytes)) return;
  // The wrapper lives in GDI+'s memory, as its own operator new would put
  // it; an allocation failure ends the call.
  void* memory = Gdiplus::DllExports::GdipAlloc(sizeof(Bitmap));
  if (memory == nullptr) return;
  Bitmap* bitmap = ::new (memory) Bitmap(width, height, format);
  copy(src, width, height, bitmap);
  CLSID clsid;
  if (GetEncoderClsidForMime(L"image/bmp", &clsid) >= 0) bitmap->Save(path, &clsid, nullptr);
  delete bitmap;
}

}  // namespace

// Asks for the size of the encoder list, fetches it and returns the index of the first entry whose
// MIME type matches exactly, or -1. *clsid is written only on a match.
int32_t GetEncoderClsidForMime(const wchar_t* mimeType, CLSID* clsid) {
  UINT count = 0;
  UINT bytes = 0;
  Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &bytes);
  if (bytes == 0) return -1;
  // bytes also covers the strings that the entries point to, so count * sizeof(ImageCodecInfo)
  // would be too small, and the block must outlive the comparisons.
  auto* codecs = static_cast<Gdiplus::ImageCodecInfo*>(std::malloc(bytes));
  if (codecs == nullptr) return -1;
  Gdiplus::DllExports::GdipGetImageEncoders(count, bytes, codecs);
  for (UINT j = 0; j < count; ++j) {
    if (codecs[j].MimeType != nullptr && std::wcscmp(codecs[j].MimeType, mimeType) == 0) {
      *clsid = codecs[j].Clsid;
      std::free(codecs);
      return int32_t(j);
    }
  }
  std::free(codecs);
  return -1;
}

// Source rows start AlignedStride(kRgb24Bytes * width) apart, but only the pixel bytes of each are
// copied.
void CopyRGB24ToBitmap(const uint8_t* src, int32_t width, int32_t height, Bitmap* bitmap) {
  CopyFrameToBitmap(src, width, height, bitmap, PixelFormat24bppRGB, kRgb24Bytes,
                    AlignedStride(kRgb24Bytes * width));
}

// Rows are taken as packed here, with no padding between them.
void CopyRGB32ToBitmap(const uint8_t* src, int32_t width, int32_t height, Bitmap* bitmap) {
  CopyFrameToBitmap(src, width, height, bitmap, PixelFormat32bppARGB, kRgb32Bytes, kRgb32Bytes * width);
}

}  // namespace fk::stills

using namespace fk::stills;

extern "C" FK_API void SaveImageRGB24(const uint8_t* src, int32_t width, int32_t height,
                                      const wchar_t* path) {
  SaveImage(src, width, height, path, PixelFormat24bppRGB, CopyRGB24ToBitmap);
}

extern "C" FK_API void SaveImageRGB32(const uint8_t* src, int32_t width, int32_t height,
                                      const wchar_t* path) {
  SaveImage(src, width, height, path, PixelFormat32bppARGB, CopyRGB32ToBitmap);
}

extern "C" FK_API void GDIPDumpBitmapToArray(Gdiplus::Bitmap* bitmap, uint8_t* dst) {
  if (bitmap == nullptr || dst == nullptr) return;
  const UINT height = bitmap->GetHeight();
  const UINT width = bitmap->GetWidth();
  const Gdiplus::PixelFormat format = bitmap->GetPixelFormat();
  int32_t bytesPerPixel;
  if (format == PixelFormat24bppRGB)
    bytesPerPixel = fk::kRgb24Bytes;
  else if (format == PixelFormat32bppARGB)
    bytesPerPixel = fk::kRgb32Bytes;
  else
    return;
  Gdiplus::BitmapData data{};
  const Gdiplus::Rect rect(0, 0, INT(width), INT(height));
  if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead, format, &data) != Gdiplus::Ok) return;
  const int32_t rowBytes = bytesPerPixel * int32_t(data.Width);
  CopyRows(dst, fk::AlignedStride(rowBytes), static_cast<const uint8_t*>(data.Scan0), data.Stride,
           size_t(rowBytes), data.Height);
  bitmap->UnlockBits(&data);
}
