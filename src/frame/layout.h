// Frame layouts shared by every frame function: row steps, rectangles and the
// YV12 plane arrangement. All arithmetic is int32 with division truncating
// toward zero, as the callers' byte offsets require.
#pragma once

#include <cstdint>

#include "framekit.h"

namespace fk {

inline constexpr int32_t kRgb24Bytes = 3;
inline constexpr int32_t kRgb32Bytes = 4;
inline constexpr int32_t kYuy2Bytes = 2;

// Row of n pixel bytes padded to a multiple of 4: ((n - 1) div 4)*4 + 4.
// Gives 4 for n = 0.
constexpr int32_t AlignedStride(int32_t n) { return ((n - 1) / 4) * 4 + 4; }

// The same padding from a row length in bits: ((b + 31) div 32)*4. Gives 0
// for b = 0 and AlignedStride(b / 8) for every b of at least 8.
constexpr int32_t DibStride(int32_t bits) { return ((bits + 31) / 32) * 4; }

// Rows without gaps.
constexpr int32_t PackedStride(int32_t n) { return n; }

// True when the aligned row step of `width` pixels of `bytesPerPixel` bytes
// is representable, for widths of either sign: the int32 formulas above are
// only used then, so that no product overflows for absurd widths.
constexpr bool RowStepFits(int32_t width, int32_t bytesPerPixel) {
  const int64_t n = int64_t(width) * bytesPerPixel;
  return n >= -int64_t(INT32_MAX) && n + 4 <= int64_t(INT32_MAX);
}

// A RECT names columns left..right-1 and rows top..bottom-1; nothing clips or
// orders it, so right < left gives a negative width.
constexpr IppiRect ToIppiRect(const RECT& r) {
  return IppiRect{static_cast<int32_t>(r.left), static_cast<int32_t>(r.top),
                  static_cast<int32_t>(r.right - r.left), static_cast<int32_t>(r.bottom - r.top)};
}
constexpr IppiSize RectSize(const RECT& r) {
  return IppiSize{static_cast<int32_t>(r.right - r.left), static_cast<int32_t>(r.bottom - r.top)};
}

// Byte offset of a rectangle's first pixel in a frame of row step `step` and
// `bytesPerPixel`-byte pixels: top*step + left*bytesPerPixel. Computed in 64
// bits so that a large frame cannot overflow the product.
constexpr int64_t RectOffset(const RECT& r, int32_t step, int32_t bytesPerPixel) {
  return int64_t(r.top) * step + int64_t(r.left) * bytesPerPixel;
}

// YV12 in one buffer: Y (width*height, step width), then V, then U, each
// (width div 2) x (height div 2) with step width div 2.
struct Yv12Planes {
  int64_t vOffset;
  int64_t uOffset;
  int32_t yStep;
  int32_t chromaStep;
};
constexpr Yv12Planes Yv12Layout(int32_t width, int32_t height) {
  const int64_t luma = int64_t(width) * height;
  return Yv12Planes{luma, luma + luma / 4, width, width / 2};
}

}  // namespace fk
