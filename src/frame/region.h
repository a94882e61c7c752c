// Addressing of regions inside caller frames: offsets in 64 bits, a null
// frame kept null (so the operation it is handed to reports it), and the
// row steps of widths too large for int32.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/layout.h"

namespace fk {

// p + offset, or null when p is null.
template <typename T>
constexpr T* At(T* p, int64_t offset) {
  return p == nullptr ? nullptr : p + offset;
}

// The status of an operation whose sizes cannot be addressed in int32: the
// null test still comes first.
constexpr IppStatus UnaddressableSize(const void* a, const void* b = "") {
  return a == nullptr || b == nullptr ? ippStsNullPtrErr : ippStsSizeErr;
}

// A rectangle's size, or nothing when its width or height does not fit in
// int32 (right - left taken in 64 bits).
struct RectExtent {
  bool fits;
  IppiSize size;
};
constexpr RectExtent ExtentOf(const RECT& r) {
  const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
  if (w < INT32_MIN || w > INT32_MAX || h < INT32_MIN || h > INT32_MAX) return {false, {0, 0}};
  return {true, {int32_t(w), int32_t(h)}};
}

// AlignedStride of `width` pixels of `bytesPerPixel` bytes when it fits in
// int32 (widths of either sign; a negative width gives a negative step).
constexpr std::optional<int32_t> CheckedAlignedStride(int64_t width, int32_t bytesPerPixel) {
  const int64_t n = width * bytesPerPixel;
  if (n < -int64_t(INT32_MAX) || n + 4 > INT32_MAX) return std::nullopt;
  return AlignedStride(int32_t(n));
}

}  // namespace fk
