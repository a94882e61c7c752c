// PlaneView: a packed 24-bit frame handed to a one-channel 8-bit algorithm as
// one plane of 3*width samples by height rows. Sample k of a plane row is
// channel k mod 3 (blue, green, red) of pixel k div 3. The view owns nothing.
#pragma once

#include <cstdint>

#include "framekit.h"

namespace fk {

template <typename Byte>
struct BasicPlaneView {
  Byte* base;     // first byte of row 0
  IppiSize size;  // {3*width, height}
  int32_t step;   // bytes between row starts
};
using PlaneView = BasicPlaneView<uint8_t>;
using ConstPlaneView = BasicPlaneView<const uint8_t>;

// 3*width samples per row; a width whose sample count does not fit in int32
// gives a plane width of -1, which every algorithm refuses as an empty size.
constexpr int32_t PlaneWidth(int32_t width) {
  const int64_t n = int64_t(width) * 3;
  return n > INT32_MAX ? -1 : int32_t(n);
}

// The frame with its rows packed (step 3*width).
template <typename Byte>
constexpr BasicPlaneView<Byte> PackedPlane(Byte* frame, int32_t width, int32_t height) {
  return {frame, IppiSize{PlaneWidth(width), height}, PlaneWidth(width)};
}

// The frame with a row step the caller gives.
template <typename Byte>
constexpr BasicPlaneView<Byte> PlaneWithStep(Byte* frame, int32_t width, int32_t height, int32_t step) {
  return {frame, IppiSize{PlaneWidth(width), height}, step};
}

}  // namespace fk
