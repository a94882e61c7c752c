#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/layout.h"
#include "framekit.h"
#include "stills/gdiplus.h"
#include "support/frames.h"
#include "support/stills.h"

namespace fk::test {
namespace {

using Bytes = std::vector<uint8_t>;
// Filler for destination buffers; a byte that still holds it counts as never written.
constexpr uint8_t kStale = 0xCD;

// GDI+ started once for the program, as a host starts it before the first
// call.
class GdiplusEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    // The token stored here is what TearDown hands back, so startup and shutdown stay paired.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

 private:
  ULONG_PTR token_ = 0;
};
// Registered during static initialization, before the tests run. googletest takes ownership of the
// environment and deletes it, so nothing here may.
const auto* const kGdiplus = testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

// Wine's ntdll exports wine_get_version and the Windows one does not, so finding the export is
// enough.
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Widens byte by byte, which is right for ASCII paths only; a UTF-8 sequence would become several
// wrong characters.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Assembles the value from its little-endian bytes, so 36 00 00 00 gives 54, with no alignment
// needed. The caller makes sure that four bytes exist at the offset.
uint32_t U32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// A BMP file as its header gives it: pixel rows top-down.
struct Bmp {
  // Stays false until ReadBmp has found the headers and seen that the rows fit in the file. Pixel
  // may be used only when it is true.
  bool ok = false;
  int32_t width = 0, height = 0;
  int bits = 0;
  uint32_t compression = 0;
  // Pixel (x, y) of the image, bits/8 bytes.
  const uint8_t* Pixel(int32_t x, int32_t y) const {
    // Bottom-up files store the last row first: with height 3, image row 0 is file row 2.
    const int32_t row = bottomUp ? height - 1 - y : y;
    return file.data() + offset + size_t(row) * step + size_t(x) * (bits / 8);
  }
  Bytes file;
  size_t offset = 0, step = 0;
  bool bottomUp = true;
};

Bmp ReadBmp(const std::string& path) {
  Bmp bmp;
  bmp.file = ReadBinary(path);
  const Bytes& f = bmp.file;
  // 54 bytes are the 14-byte file header plus the 40-byte info header. Every fixed offset read
  // below lies within them.
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return bmp;
  bmp.offset = U32(f, 10);
  bmp.width = int32_t(U32(f, 18));
  // The height is signed in the file: positive means bottom-up rows, negative top-down. The sign
  // goes into bottomUp and the height is kept positive.
  const int32_t h = int32_t(U32(f, 22));
  bmp.bottomUp = h > 0;
  bmp.height = h > 0 ? h : -h;
  bmp.bits = U16(f, 28);
  bmp.compression = U32(f, 30);
  // The file does not store its row size, so it is worked out from the bits in a row, including
  // the padding.
  bmp.step = size_t(DibStride(bmp.bits * bmp.width));
  // Requires the pixel data to end within the file, so Pixel cannot point past the bytes that were
  // read.
  bmp.ok = bmp.offset + bmp.step * size_t(bmp.height) <= f.size();
  return bmp;
}

struct Size {
  int32_t w, h;
};
// Widths whose rows of 3 bytes per pixel need 3, 2, 1 and no padding bytes.
const Size kSizes[] = {{1, 1}, {2, 3}, {3, 2}, {4, 2}, {5, 4}, {7, 3}, {64, 5}, {33, 17}};

// Saves frames of every size and reads the files back: each pixel must hold
// the frame's bytes. RGB24 frames have rows padded to 4 bytes.
void CheckSavedFrames(int bytesPerPixel, void (*save)(const uint8_t*, int32_t, int32_t, const wchar_t*)) {
  const std::string dir = TempDir("save" + std::to_string(8 * bytesPerPixel));
  for (Size s : kSizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    // A 5-pixel RGB24 row is 15 bytes and takes 16; rows of 4-byte pixels need no padding.
    const int32_t step = bytesPerPixel == 3 ? AlignedStride(3 * s.w) : 4 * s.w;
    const Bytes frame = RandomBytes(size_t(step) * s.h, uint32_t(s.w * 31 + s.h + bytesPerPixel));
    // The extension does not choose the format.
    const std::string path = dir + "/f" + std::to_string(s.w) + (bytesPerPixel == 3 ? ".png" : ".bmp");
    save(frame.data(), s.w, s.h, Wide(path).c_str());
    const Bmp bmp = ReadBmp(path);
    ASSERT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.width, s.w);
    EXPECT_EQ(bmp.height, s.h);
    // Zero is BI_RGB, uncompressed pixels, which the direct byte comparison below relies on.
    EXPECT_EQ(bmp.compression, 0u);
    // Windows' encoder writes 32-bit frames as 32-bit pixels with their
    // alpha; Wine's writes them as 24-bit pixels. Both must carry the
    // frame's colours.
    const bool wine24 = bytesPerPixel == 4 && bmp.bits == 24 && RunningUnderWine();
    ASSERT_TRUE(bmp.bits == 8 * bytesPerPixel || wine24) << bmp.bits;
    // Compares as many bytes as the file has per pixel. For a 24-bit file made from a 32-bit frame
    // that is three, which leaves the alpha out.
    const size_t compared = size_t(bmp.bits / 8);
    for (int32_t y = 0; y < s.h; ++y)
      for (int32_t x = 0; x < s.w; ++x)
        ASSERT_EQ(
            std::memcmp(bmp.Pixel(x, y), &frame[size_t(y) * step + size_t(x) * bytesPerPixel], compared), 0)
            << x << "," << y;
  }
}

TEST(SaveImage, Rgb24FramesReadBackPixelForPixel) { CheckSavedFrames(3, SaveImageRGB24); }
TEST(SaveImage, Rgb32FramesReadBackWithTheirAlpha) { CheckSavedFrames(4, SaveImageRGB32); }

// A null frame, or a size that makes no bitmap (refused before a row size
// is formed), writes no file.
TEST(SaveImage, NoFileForANullOrEmptyFrame) {
  const std::string dir = TempDir("save_empty");
  const Bytes frame(64, 1);
  struct Case {
    bool nullSrc;
    int32_t w, h;
  };
  const Case cases[] = {{true, 4, 4},          {false, 0, 4},         {false, 4, 0},
                        {false, -1, 4},        {false, 4, -1},        {false, INT32_MIN, 1},
                        {false, 1, INT32_MIN}, {false, INT32_MAX, 1}, {false, INT32_MAX / 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.nullSrc ? " null" : ""));
    const uint8_t* src = c.nullSrc ? nullptr : frame.data();
    SaveImageRGB24(src, c.w, c.h, Wide(dir + "/a.bmp").c_str());
    SaveImageRGB32(src, c.w, c.h, Wide(dir + "/b.bmp").c_str());
    EXPECT_FALSE(FileExists(dir + "/a.bmp"));
    EXPECT_FALSE(FileExists(dir + "/b.bmp"));
  }
}

// The returned number is an index into the list that GetImageEncoders fills, so the test fetches
// that list itself and compares the entry's class id and MIME type.
TEST(EncoderLookup, ExactMimeTypeOnly) {
  CLSID clsid{};
  const int32_t bmp = stills::GetEncoderClsidForMime(L"image/bmp", &clsid);
  ASSERT_GE(bmp, 0);
  UINT count = 0, bytes = 0;
  ASSERT_EQ(Gdiplus::GetImageEncodersSize(&count, &bytes), Gdiplus::Ok);
  // Sized by the byte count and not by the number of entries, because the strings the entries
  // point to lie in the same block. The block must outlive codecs for that reason.
  std::vector<uint8_t> block(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  ASSERT_EQ(Gdiplus::GetImageEncoders(count, bytes, codecs), Gdiplus::Ok);
  EXPECT_EQ(std::memcmp(&codecs[bmp].Clsid, &clsid, sizeof clsid), 0);
  EXPECT_STREQ(codecs[bmp].MimeType, L"image/bmp");
  // Different case, a cut name, a longer name, an empty one and an unknown one: a match that
  // ignored case or compared a prefix would accept some of these.
  for (const wchar_t* other : {L"image/BMP", L"image/bm", L"image/bmpx", L"", L"image/x-none"}) {
    CLSID untouched{};
    EXPECT_EQ(stills::GetEncoderClsidForMime(other, &untouched), -1) << other;
  }
}

// A host's bitmap filled with known bytes through its own lock.
Bytes FillBitmap(Gdiplus::Bitmap& bitmap, Gdiplus::PixelFormat format, int bytesPerPixel, uint32_t seed) {
  const Gdiplus::Rect rect(0, 0, INT(bitmap.GetWidth()), INT(bitmap.GetHeight()));
  Gdiplus::BitmapData data{};
  EXPECT_EQ(bitmap.LockBits(&rect, Gdiplus::ImageLockModeWrite, format, &data), Gdiplus::Ok);
  // Rows are packed in the returned bytes, while the locked bitmap has its own stride. The two may
  // differ, so rows are copied singly.
  const size_t rowBytes = size_t(bytesPerPixel) * data.Width;
  Bytes pixels = RandomBytes(rowBytes * data.Height, seed);
  // The stride is signed and may be negative for a bottom-up bitmap, so the row offset is computed
  // in ptrdiff_t.
  for (UINT y = 0; y < data.Height; ++y)
    std::memcpy(static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(data.Stride) * y, &pixels[rowBytes * y],
                rowBytes);
  // Ends the write lock, without which the function under test could not lock the bitmap itself.
  bitmap.UnlockBits(&data);
  return pixels;
}

// The reverse of FillBitmap: it returns the pixels packed, without stride padding, so its result
// compares directly with what FillBitmap returned.
Bytes ReadBitmap(Gdiplus::Bitmap& bitmap, Gdiplus::PixelFormat format, int bytesPerPixel) {
  const Gdiplus::Rect rect(0, 0, INT(bitmap.GetWidth()), INT(bitmap.GetHeight()));
  Gdiplus::BitmapData data{};
  EXPECT_EQ(bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead, format, &data), Gdiplus::Ok);
  const size_t rowBytes = size_t(bytesPerPixel) * data.Width;
  Bytes pixels(rowBytes * data.Height);
  for (UINT y = 0; y < data.Height; ++y)
    std::memcpy(&pixels[rowBytes * y], static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(data.Stride) * y,
                rowBytes);
  bitmap.UnlockBits(&data);
  return pixels;
}

TEST(DumpBitmap, TwentyFourBitRowsArePaddedAndThePaddingKept) {
  for (Size s : kSizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    Gdiplus::Bitmap bitmap(s.w, s.h, PixelFormat24bppRGB);
    ASSERT_EQ(bitmap.GetLastStatus(), Gdiplus::Ok);
    const Bytes pixels = FillBitmap(bitmap, PixelFormat24bppRGB, 3, uint32_t(s.w + 100 * s.h));
    const int32_t step = AlignedStride(3 * s.w);
    // Exactly the padded rows, with guards around them. At width 5 a row is 15 pixel bytes and one
    // padding byte, which must still be stale after the dump.
    GuardedBuffer dst(size_t(step) * s.h, kStale);
    GDIPDumpBitmapToArray(&bitmap, dst.data());
    EXPECT_EQ(bitmap.GetLastStatus(), Gdiplus::Ok);
    for (int32_t y = 0; y < s.h; ++y) {
      ASSERT_EQ(std::memcmp(&dst[size_t(y) * step], &pixels[size_t(y) * 3 * s.w], size_t(3) * s.w), 0) << y;
      for (int32_t i = 3 * s.w; i < step; ++i) ASSERT_EQ(dst[size_t(y) * step + i], kStale) << y;
    }
    EXPECT_TRUE(dst.Intact());
    // The bitmap is unlocked again: the host can lock it.
    EXPECT_TRUE(ReadBitmap(bitmap, PixelFormat24bppRGB, 3) == pixels);
  }
}

TEST(DumpBitmap, ThirtyTwoBitArgb) {
  for (Size s : kSizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    Gdiplus::Bitmap bitmap(s.w, s.h, PixelFormat32bppARGB);
    const Bytes pixels = FillBitmap(bitmap, PixelFormat32bppARGB, 4, uint32_t(s.w * 7 + s.h));
    GuardedBuffer dst(size_t(4) * s.w * s.h, kStale);
    GDIPDumpBitmapToArray(&bitmap, dst.data());
    // Four-byte pixels leave no padding, so the complete buffer can be compared at once, alpha
    // included.
    EXPECT_TRUE(dst.bytes() == pixels);
    EXPECT_TRUE(dst.Intact());
    EXPECT_EQ(bitmap.GetLastStatus(), Gdiplus::Ok);
  }
}

TEST(DumpBitmap, OtherFormatsLeaveDstUntouched) {
  // 32bppRGB and 32bppPARGB have pixels as large as the accepted ARGB, so the format itself must
  // decide and not the pixel size.
  for (Gdiplus::PixelFormat format : {PixelFormat32bppRGB, PixelFormat8bppIndexed, PixelFormat32bppPARGB,
                                      PixelFormat16bppRGB565, PixelFormat48bppRGB}) {
    SCOPED_TRACE(format);
    Gdiplus::Bitmap bitmap(5, 3, format);
    ASSERT_EQ(bitmap.GetLastStatus(), Gdiplus::Ok);
    // Large enough for 5x3 pixels of the widest format here, 6 bytes each, so a wrongly made copy
    // would show up as changed bytes.
    GuardedBuffer dst(256, kStale);
    GDIPDumpBitmapToArray(&bitmap, dst.data());
    EXPECT_TRUE(dst.bytes() == Bytes(256, kStale));
    EXPECT_TRUE(dst.Intact());
  }
}

TEST(DumpBitmap, NullBitmapOrDstDoesNothing) {
  GuardedBuffer dst(256, kStale);
  GDIPDumpBitmapToArray(nullptr, dst.data());
  EXPECT_TRUE(dst.bytes() == Bytes(256, kStale));
  EXPECT_TRUE(dst.Intact());
  Gdiplus::Bitmap bitmap(5, 3, PixelFormat24bppRGB);
  const Bytes pixels = FillBitmap(bitmap, PixelFormat24bppRGB, 3, 9);
  GDIPDumpBitmapToArray(&bitmap, nullptr);
  EXPECT_EQ(bitmap.GetLastStatus(), Gdiplus::Ok);
  EXPECT_TRUE(ReadBitmap(bitmap, PixelFormat24bppRGB, 3) == pixels);
}

TEST(CopyToBitmap, FramesGoToTheBitmapsPixels) {
  for (Size s : kSizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    const int32_t step = AlignedStride(3 * s.w);
    // The padding bytes are random too. If they were copied as pixels, rows after the first would
    // be displaced.
    const Bytes frame24 = RandomBytes(size_t(step) * s.h, 5);
    Gdiplus::Bitmap b24(s.w, s.h, PixelFormat24bppRGB);
    stills::CopyRGB24ToBitmap(frame24.data(), s.w, s.h, &b24);
    EXPECT_EQ(b24.GetLastStatus(), Gdiplus::Ok);
    const Bytes got24 = ReadBitmap(b24, PixelFormat24bppRGB, 3);
    // The two sides have different row sizes: at width 5, row 1 starts at byte 15 of the packed
    // bitmap bytes and at byte 16 of the frame.
    for (int32_t y = 0; y < s.h; ++y)
      ASSERT_EQ(std::memcmp(&got24[size_t(y) * 3 * s.w], &frame24[size_t(y) * step], size_t(3) * s.w), 0)
          << y;

    const Bytes frame32 = RandomBytes(size_t(4) * s.w * s.h, 6);
    Gdiplus::Bitmap b32(s.w, s.h, PixelFormat32bppARGB);
    stills::CopyRGB32ToBitmap(frame32.data(), s.w, s.h, &b32);
    EXPECT_TRUE(ReadBitmap(b32, PixelFormat32bppARGB, 4) == frame32);
  }
}

TEST(CopyToBitmap, AFailedLockCopiesNothingAndKeepsItsStatus) {
  Gdiplus::Bitmap bitmap(4, 4, PixelFormat24bppRGB);
  const Bytes before = FillBitmap(bitmap, PixelFormat24bppRGB, 3, 77);
  // A full 8x8 frame, so the bitmap's smaller size is what makes the call fail and not a short
  // source.
  const Bytes frame(size_t(AlignedStride(3 * 8)) * 8, 0x11);
  stills::CopyRGB24ToBitmap(frame.data(), 8, 8, &bitmap);  // larger than the bitmap
  EXPECT_NE(bitmap.GetLastStatus(), Gdiplus::Ok);
  EXPECT_TRUE(ReadBitmap(bitmap, PixelFormat24bppRGB, 3) == before);
}

}  // namespace
}  // namespace fk::test
