// Our image-operation layer: the common image operations the frame,
// deinterlacing and denoising code is built on, with the argument order,
// status conventions and arithmetic those callers rely on.
//
// Conventions shared by every operation:
//  - arguments are tested before anything is written: a null pointer gives
//    ippStsNullPtrErr (-8), then a width or height below 1 ippStsSizeErr (-6);
//  - steps are bytes between row starts (int32); sizes are {width, height} in
//    pixels; byte offsets are computed in 64 bits;
//  - 8u = 8-bit samples; C1/C3/C4 one, three, four interleaved channels; AC4
//    four-byte pixels whose byte 3 (alpha) copies and mirrors leave alone; P3
//    three planes; I in place; Sfs scale factor, results saturated to 0..255;
//  - every operation runs through its CpuDispatchTable.
//
// Everything here is internal to the library (namespace fk::ipp, hidden).
#pragma once

#include <cstddef>
#include <cstdint>

#include "framekit.h"

namespace fk::ipp {

using Ipp8u = uint8_t;
using Ipp16u = uint16_t;
using Ipp32s = int32_t;

enum IppiAxis : int32_t { ippAxsHorizontal = 0, ippAxsVertical = 1 };

// Statuses used inside the layer only.
inline constexpr IppStatus ippStsMirrorFlipErr = -21;
inline constexpr IppStatus ippStsChannelOrderErr = -60;

// ---- allocation: 64-byte aligned, not cleared -----------------------------
// Image allocators: step = row bytes rounded up to a multiple of 64; null and
// step 0 when width or height is below 1, null with nothing written for a
// null step pointer.
Ipp8u* ippiMalloc_8u_C1(int32_t width, int32_t height, int32_t* step);
Ipp8u* ippiMalloc_8u_C3(int32_t width, int32_t height, int32_t* step);
// n elements; null for n below 1.
Ipp8u* ippsMalloc_8u(int32_t n);
Ipp16u* ippsMalloc_16u(int32_t n);
Ipp32s* ippsMalloc_32s(int32_t n);
// Release either kind; null ignored.
void ippiFree(void* p);
void ippsFree(void* p);

// ---- copy -----------------------------------------------------------------
IppStatus ippiCopy_8u_C1R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                          IppiSize size);
IppStatus ippiCopy_8u_C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                          IppiSize size);
IppStatus ippiCopy_8u_C4R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                          IppiSize size);
// Bytes 0..2 of each four-byte pixel become a three-byte pixel.
IppStatus ippiCopy_8u_AC4C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                             IppiSize size);
// Each three-byte pixel becomes bytes 0..2 of a four-byte pixel; byte 3 kept.
IppStatus ippiCopy_8u_C3AC4R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                             IppiSize size);
// ippiCopy_8u_C3AC4R and then the saturating add of alpha to byte 3, in one
// pass: byte 3 = min(255, byte 3 as dst held it + alpha). The same statuses.
IppStatus CopyC3AC4AddAlpha(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                            IppiSize size, Ipp8u alpha);
// len bytes; -8 null, -6 len below 1. Regions may not overlap.
IppStatus ippsCopy_8u(const Ipp8u* src, Ipp8u* dst, int32_t len);

// ---- set ------------------------------------------------------------------
IppStatus ippiSet_8u_C1R(Ipp8u value, Ipp8u* dst, int32_t step, IppiSize size);
IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* dst, int32_t step, IppiSize size);
IppStatus ippsSet_8u(Ipp8u value, Ipp8u* dst, int32_t len);
IppStatus ippsZero_8u(Ipp8u* dst, int32_t len);

// ---- arithmetic -----------------------------------------------------------
// Adds value[k] to byte k of every pixel; results saturated, scaled by
// 2^-scale with rounding to nearest even (scale 0: plain saturating add).
IppStatus ippiAddC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* buf, int32_t step, IppiSize size,
                              int32_t scale);

// ---- mirror ---------------------------------------------------------------
// Axis 0 swaps row i with row height-1-i (height at least 2); axis 1 swaps
// pixel i with pixel width-1-i of every row (width at least 2). The
// two-buffer forms act as the in-place form when src == dst with one step.
IppStatus ippiMirror_8u_C1IR(Ipp8u* buf, int32_t step, IppiSize size, int32_t axis);
IppStatus ippiMirror_8u_C3IR(Ipp8u* buf, int32_t step, IppiSize size, int32_t axis);
IppStatus ippiMirror_8u_AC4IR(Ipp8u* buf, int32_t step, IppiSize size, int32_t axis);
IppStatus ippiMirror_8u_C1R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                            IppiSize size, int32_t axis);
IppStatus ippiMirror_8u_AC4R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                             IppiSize size, int32_t axis);

// ---- channels -------------------------------------------------------------
// dst channel c = src channel order[c]; src may equal dst; -14 for a zero
// step. Order entries must be 0..2.
IppStatus ippiSwapChannels_8u_C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst,
                                  int32_t dstStep, IppiSize size, const int32_t order[3]);

// ---- colour conversion ----------------------------------------------------
// 4:2:2 decoder / encoder (YUY2 <-> blue-green-red); width at least 2.
IppStatus ippiYCbCr422ToBGR_8u_C2C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst,
                                     int32_t dstStep, IppiSize size);
IppStatus ippiBGRToYCbCr422_8u_C3C2R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst,
                                     int32_t dstStep, IppiSize size);
// 4:2:0 decoder / encoder on 2x2 blocks; 35 for an odd width or height, the
// last column or row then untouched.
IppStatus ippiYUV420ToRGB_8u_P3C3R(const Ipp8u* const src[3], const int32_t srcStep[3],
                                   Ipp8u* dst, int32_t dstStep, IppiSize size);
IppStatus ippiRGBToYCbCr420_8u_C3P3R(const Ipp8u* src, int32_t srcStep, Ipp8u* const dst[3],
                                     const int32_t dstStep[3], IppiSize size);

}  // namespace fk::ipp

namespace fk::ipp {
// Processor detection: sets CpuLevel; 0 on an Intel processor, 20 otherwise.
IppStatus ippInit();
}  // namespace fk::ipp
