// Address ranges of images, to tell whether a destination overlaps an input.
#pragma once

#include <algorithm>
#include <cstdint>

namespace fk::denoise {

struct Span {
  uintptr_t lo, hi;  // [lo, hi)
};

// The bytes that `rows` rows of `width` bytes at `step` from `base` cover.
inline Span SpanOf(const void* base, int32_t step, int32_t width, int32_t rows) {
  const int64_t last = int64_t(step) * (rows - 1);
  const uintptr_t b = reinterpret_cast<uintptr_t>(base);
  return Span{b + uintptr_t(std::min<int64_t>(last, 0)), b + uintptr_t(std::max<int64_t>(last, 0)) + uintptr_t(width)};
}

inline bool Meet(Span a, Span b) { return a.lo < b.hi && b.lo < a.hi; }

}  // namespace fk::denoise
