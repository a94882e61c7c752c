// Argument tests and row addressing shared by every operation: the image
// layer, the deinterlacing and denoising algorithms and the frame functions.
#pragma once

#include <cstdint>

#include "framekit.h"

namespace fk {

// Null pointers first, then sizes: the order every operation reports in.
template <typename... P>
constexpr bool AnyNull(const P*... p) {
  return ((p == nullptr) || ...);
}

constexpr bool EmptySize(IppiSize s) { return s.width < 1 || s.height < 1; }

// Start of row y of an image with the given step, in 64-bit arithmetic.
template <typename T>
constexpr T* Row(T* base, int32_t step, int32_t y) {
  return base + int64_t(step) * y;
}

}  // namespace fk
