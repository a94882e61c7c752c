// The resize cores shared by the resize, letterbox, rotation, zoom and pan
// exports, the letterbox geometry and the work-buffer helpers.
#pragma once

#include <cmath>
#include <cstdint>

#include "framekit.h"

namespace fk {

// Double to int32 by truncation toward zero; NaN, infinities and values
// outside the int32 range give INT32_MIN.
inline int32_t TruncToInt32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// int32 sums and differences that wrap instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
inline int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }

// Resizes the crop of an RGB24 frame (rows AlignedStride(3 * width)) into
// dstRect of dst (rows AlignedStride(3 * dstRect.width)). The factors are
// dstRect size over crop size; the crop origin enters as the shift
// -trunc(origin / factor), so a caller that wants the crop's origin at the
// destination's origin passes an origin multiplied by the square of the
// factor. The whole source is the sampled region. The work buffer *workBuffer
// of *workSize bytes is used when it is not null and its size is the size
// needed; otherwise it is released and replaced by a new one of that size,
// pointer and size being stored back. Returns the resize's status.
IppStatus ResizeRGB24Cached(const uint8_t* src, IppiSize srcSize, const IppiRect* crop,
                            uint8_t* dst, const IppiRect* dstRect, int32_t interpolation,
                            void** workBuffer, int32_t* workSize);
// The same for RGB32 frames (rows 4 * width), always linear.
IppStatus ResizeRGB32Cached(const uint8_t* src, IppiSize srcSize, const IppiRect* crop,
                            uint8_t* dst, const IppiRect* dstRect, int32_t interpolation,
                            void** workBuffer, int32_t* workSize);

// Runs the resize core of the pixel format (bytesPerPixel 3: RGB24, 4:
// RGB32) with a work buffer the caller holds by value: the caller's buffer
// when it is not null and *workSize is the size needed, otherwise a buffer of
// the function's own, released before returning. The caller's buffer is
// never released or replaced; a null pointer gets the size needed stored in
// *workSize.
IppStatus ResizeWithCallerBuffer(int32_t bytesPerPixel, const uint8_t* src, IppiSize srcSize,
                                 const IppiRect& crop, uint8_t* dst, const IppiRect& dstRect,
                                 int32_t interpolation, void* workBuffer, int32_t* workSize);

// The rectangle of dstSize that a picture of srcSize's aspect fills, centred,
// with even width and height; always inside the destination (an even
// round-up that would leave an odd destination is a round-down instead).
void ComputeLetterboxRect(IppiSize srcSize, IppiSize dstSize, IppiRect* out);

}  // namespace fk
