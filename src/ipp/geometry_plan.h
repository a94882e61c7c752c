// The resampling plan shared by the geometry entries and their per-target
// kernels: argument tests, the coefficient tables and the layout of the work
// buffer. Built without vector flags, so every level reads the same tables.
#pragma once

#include <cstdint>

#include "ipp/ipp.h"

namespace fk::ipp::geometry {

// Fixed-point scales: filter weights sum to 1 << kWeightBits; the horizontal
// pass keeps kInterBits fraction bits in its int16 rows.
inline constexpr int32_t kWeightBits = 14;
inline constexpr int32_t kInterBits = 6;
inline constexpr int32_t kHorizontalShift = kWeightBits - kInterBits;  // 8
inline constexpr int32_t kVerticalShift = kWeightBits + kInterBits;    // 20
// Spare int16 values after each intermediate row (the vector passes store
// whole groups).
inline constexpr int32_t kRowPadding = 16;

// Taps of an interpolation's filter: 1, 2, 4, 6, or 0 for an unknown code.
int32_t FilterTaps(int32_t interpolation);

// One axis: destination positions begin..end-1 (absolute) are written; entry
// i of the tables belongs to position begin + i. Filtered axes take `taps`
// source samples from index[i] on with weights weight[i * stride + k]
// (stride = the filter's full tap count, taps = fewer only for a source
// narrower than the filter).
struct Axis {
  int32_t begin = 0;
  int32_t end = 0;
  int32_t taps = 0;
  int32_t stride = 0;
  int32_t* index = nullptr;
  int16_t* weight = nullptr;
};

struct Plan {
  Axis x, y;
  int32_t channels = 0;
  bool nearest = false;
  IppiRect src{};  // the source region clipped to the image
  int16_t* ring = nullptr;  // `ringRows` intermediate rows of `ringStride` values
  int32_t ringRows = 0;
  int32_t ringStride = 0;
};

// Work-buffer size for a destination region of dw x dh, or -1 when it does
// not fit in int32.
int64_t BufferSize(int32_t dw, int32_t dh, int32_t channels, int32_t taps);

// Tests the arguments of the square-pixel resize in the documented order and
// builds the plan inside `buffer`. Returns the status to report; the caller
// resamples only when it is 0 and the plan's ranges are not empty.
IppStatus PrepareResize(const Ipp8u* src, IppiSize srcSize, IppiRect srcRoi, const Ipp8u* dst,
                        IppiRect dstRoi, double xFactor, double yFactor, double xShift,
                        double yShift, int32_t interpolation, Ipp8u* buffer, int32_t channels,
                        Plan* plan);

// Clips a region to an image of the given size; false when nothing is left.
bool ClipToImage(IppiRect roi, IppiSize size, IppiRect* out);

// Tests the rotation's arguments in the documented order and gives the
// regions its kernels work on: srcRoi clipped to the image, dstRoi without
// its part above or left of the image (the destination's extent is not
// known). Returns the status to report; the kernel runs only when it is 0.
IppStatus PrepareRotate(const Ipp8u* src, IppiSize srcSize, IppiRect srcRoi, const Ipp8u* dst,
                        IppiRect dstRoi, double angle, double xShift, double yShift, int32_t interpolation,
                        IppiRect* srcClipped, IppiRect* dstClipped);

// The entry of a rotation table for one target's kernel: the tests, shared
// by every level, then the kernel on the clipped regions.
template <sig::ippiRotate_8u_C3R* Kernel>
IppStatus RotateEntry(const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, Ipp8u* dst,
                      int32_t dstStep, IppiRect dstRoi, double angle, double xShift, double yShift,
                      int32_t interpolation) {
  IppiRect s, d;
  const IppStatus status =
      PrepareRotate(src, srcSize, srcRoi, dst, dstRoi, angle, xShift, yShift, interpolation, &s, &d);
  if (status != ippStsNoErr) return status;
  return Kernel(src, srcSize, srcStep, s, dst, dstStep, d, angle, xShift, yShift, interpolation);
}

}  // namespace fk::ipp::geometry
