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
//  - every operation is a CpuDispatchTable (FK_OPERATION), called like the
//    function it stands for; its per-target kernels carry the same name in
//    fk::simd::<target>.
//
// Everything here is internal to the library (namespace fk::ipp, hidden).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dispatch/dispatch.h"
#include "framekit.h"

namespace fk::ipp {

using Ipp8u = uint8_t;
using Ipp16u = uint16_t;
using Ipp32s = int32_t;

enum IppiAxis : int32_t { ippAxsHorizontal = 0, ippAxsVertical = 1 };

// Statuses used inside the layer only.
inline constexpr IppStatus ippStsMirrorFlipErr = -21;
inline constexpr IppStatus ippStsChannelOrderErr = -60;

enum IppiInterpolation : int32_t {
  ippNearest = 1,
  ippLinear = 2,
  ippCubic = 4,
  ippLanczos = 16,
};

inline constexpr IppStatus ippStsAngleErr = -11;
inline constexpr IppStatus ippStsInterpolationErr = -22;
inline constexpr IppStatus ippStsResizeFactorErr = -23;
inline constexpr IppStatus ippStsNumChannelsErr = -53;

// Mask codes.
inline constexpr int32_t ippMskSize3x3 = 33;
inline constexpr IppStatus ippStsMaskSizeErr = -33;

// Composition rules; only "over" is provided, every other type gives
// ippStsAlphaTypeErr.
enum IppiAlphaType : int32_t { ippAlphaOver = 0 };

// Exact sine and cosine of an angle in degrees for multiples of 90, the
// library's otherwise.
void RotationSinCos(double angle, double* sinA, double* cosA);

}  // namespace fk::ipp

// ---- allocation: 64-byte aligned, not cleared -----------------------------
// Image allocators: step = row bytes rounded up to a multiple of 64; null and
// step 0 when width or height is below 1, null with nothing written for a
// null step pointer.
FK_OPERATION(fk::ipp, ippiMalloc_8u_C1, Ipp8u*, (int32_t width, int32_t height, int32_t* step))
FK_OPERATION(fk::ipp, ippiMalloc_8u_C3, Ipp8u*, (int32_t width, int32_t height, int32_t* step))
// n elements; null for n below 1.
FK_OPERATION(fk::ipp, ippsMalloc_8u, Ipp8u*, (int32_t n))
FK_OPERATION(fk::ipp, ippsMalloc_16u, Ipp16u*, (int32_t n))
FK_OPERATION(fk::ipp, ippsMalloc_32s, Ipp32s*, (int32_t n))
// Release either kind; null ignored.
FK_OPERATION(fk::ipp, ippiFree, void, (void* p))
FK_OPERATION(fk::ipp, ippsFree, void, (void* p))

namespace fk::ipp {
// For tests: the blocks the allocators above have handed out and released
// since load, in every thread. Not exported.
struct AllocationCounts {
  int64_t allocated;
  int64_t released;
};
AllocationCounts AllocationCountsForTesting();
}  // namespace fk::ipp

// ---- copy -----------------------------------------------------------------
FK_OPERATION(fk::ipp, ippiCopy_8u_C1R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size))
FK_OPERATION(fk::ipp, ippiCopy_8u_C3R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size))
FK_OPERATION(fk::ipp, ippiCopy_8u_C4R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size))
// Bytes 0..2 of each four-byte pixel become a three-byte pixel.
FK_OPERATION(fk::ipp, ippiCopy_8u_AC4C3R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size))
// Each three-byte pixel becomes bytes 0..2 of a four-byte pixel; byte 3 kept.
FK_OPERATION(fk::ipp, ippiCopy_8u_C3AC4R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size))
// ippiCopy_8u_C3AC4R and then the saturating add of alpha to byte 3, in one
// pass: byte 3 = min(255, byte 3 as dst held it + alpha). The same statuses.
FK_OPERATION(fk::ipp, CopyC3AC4AddAlpha, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size, Ipp8u alpha))
// len bytes; -8 null, -6 len below 1. Regions may not overlap.
FK_OPERATION(fk::ipp, ippsCopy_8u, IppStatus, (const Ipp8u* src, Ipp8u* dst, int32_t len))

// ---- set ------------------------------------------------------------------
FK_OPERATION(fk::ipp, ippiSet_8u_C1R, IppStatus, (Ipp8u value, Ipp8u* dst, int32_t step, IppiSize size))
FK_OPERATION(fk::ipp, ippiSet_8u_C3R, IppStatus,
             (const Ipp8u value[3], Ipp8u* dst, int32_t step, IppiSize size))
FK_OPERATION(fk::ipp, ippsSet_8u, IppStatus, (Ipp8u value, Ipp8u* dst, int32_t len))
FK_OPERATION(fk::ipp, ippsZero_8u, IppStatus, (Ipp8u * dst, int32_t len))

// ---- arithmetic -----------------------------------------------------------
// Adds value[k] to byte k of every pixel; results saturated, scaled by
// 2^-scale with rounding to nearest even (scale 0: plain saturating add).
FK_OPERATION(fk::ipp, ippiAddC_8u_C4IRSfs, IppStatus,
             (const Ipp8u value[4], Ipp8u* buf, int32_t step, IppiSize size, int32_t scale))

// ---- mirror ---------------------------------------------------------------
// Axis 0 swaps row i with row height-1-i (height at least 2); axis 1 swaps
// pixel i with pixel width-1-i of every row (width at least 2). The
// two-buffer forms act as the in-place form when src == dst with one step.
FK_OPERATION(fk::ipp, ippiMirror_8u_C1IR, IppStatus, (Ipp8u * buf, int32_t step, IppiSize size, int32_t axis))
FK_OPERATION(fk::ipp, ippiMirror_8u_C3IR, IppStatus, (Ipp8u * buf, int32_t step, IppiSize size, int32_t axis))
FK_OPERATION(fk::ipp, ippiMirror_8u_AC4IR, IppStatus,
             (Ipp8u * buf, int32_t step, IppiSize size, int32_t axis))
FK_OPERATION(fk::ipp, ippiMirror_8u_C1R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size, int32_t axis))
FK_OPERATION(fk::ipp, ippiMirror_8u_AC4R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size, int32_t axis))

// The kinds of operation that callers pick from by pixel format.
namespace fk::ipp {
using ImageCopy = CpuDispatchTable<sig::ippiCopy_8u_C1R>;
using MirrorInPlace = CpuDispatchTable<sig::ippiMirror_8u_C1IR>;
using MirrorInto = CpuDispatchTable<sig::ippiMirror_8u_C1R>;
}  // namespace fk::ipp

// ---- channels -------------------------------------------------------------
// dst channel c = src channel order[c]; src may equal dst; -14 for a zero
// step. Order entries must be 0..2.
FK_OPERATION(fk::ipp, ippiSwapChannels_8u_C3R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
              const int32_t order[3]))

// ---- colour conversion ----------------------------------------------------
// 4:2:2 decoder / encoder (YUY2 <-> blue-green-red); width at least 2.
FK_OPERATION(fk::ipp, ippiYCbCr422ToBGR_8u_C2C3R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size))
FK_OPERATION(fk::ipp, ippiBGRToYCbCr422_8u_C3C2R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size))
// ippiMirror_8u_C3IR of src about axis 0 and then ippiBGRToYCbCr422_8u_C3C2R
// of the mirrored src, in one pass over src: the same bytes in src and dst
// and the encoder's status (the mirror's is not looked at).
FK_OPERATION(fk::ipp, MirrorAndBGRToYCbCr422, IppStatus,
             (Ipp8u * src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size))
// 4:2:0 decoder / encoder on 2x2 blocks; 35 for an odd width or height, the
// last column or row then untouched.
FK_OPERATION(fk::ipp, ippiYUV420ToRGB_8u_P3C3R, IppStatus,
             (const Ipp8u* const src[3], const int32_t srcStep[3], Ipp8u* dst, int32_t dstStep,
              IppiSize size))
FK_OPERATION(fk::ipp, ippiRGBToYCbCr420_8u_C3P3R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* const dst[3], const int32_t dstStep[3],
              IppiSize size))
// ippiMirror_8u_C3IR of src about axis 0 and then ippiRGBToYCbCr420_8u_C3P3R
// of the mirrored src, in one pass over src for an even height: the same
// bytes and the encoder's status.
FK_OPERATION(fk::ipp, MirrorAndRGBToYCbCr420, IppStatus,
             (Ipp8u * src, int32_t srcStep, Ipp8u* const dst[3], const int32_t dstStep[3], IppiSize size))

// ---- geometry -------------------------------------------------------------
// Coordinates are continuous with pixel (i, j) covering [i, i+1) x [j, j+1);
// its centre is (i + 0.5, j + 0.5). Both image pointers address the image
// origin; a region is an IppiRect of that image.
//
// Interpolations: nearest (1), linear (2), cubic (4: Keys' cubic convolution
// with a = -0.5, the Catmull-Rom spline), Lanczos (16: three lobes). The
// filters are separable with a fixed support (2, 4 and 6 taps), evaluated at
// the mapped pixel centre; samples outside the source region repeat its edge
// pixels. Weights are 14-bit integers normalised to an exact sum, so a uniform
// image stays uniform and a factor of 1 without shift reproduces the source.

// Size in bytes of the work buffer the square-pixel resize needs for these
// regions, channel count (1, 3 or 4) and interpolation: the coefficient
// tables and the intermediate rows. -8 for a null size, -6 for an empty
// region, -53 for another channel count, -22 for an unknown interpolation;
// *size is written only on success.
FK_OPERATION(fk::ipp, ippiResizeGetBufSize, IppStatus,
             (IppiRect srcRoi, IppiRect dstRoi, int32_t nChannel, int32_t interpolation, int32_t* size))

// Destination pixel (x, y) of dstRoi takes the source interpolated at
// ((x + 0.5 - xShift) / xFactor, (y + 0.5 - yShift) / yFactor) when that
// point lies within srcRoi (clipped to the image); the other pixels of
// dstRoi are left alone. -8 null image or buffer, -6 empty image or region or
// a region at a negative position, -23 a factor that is not a finite value
// above 0, -22 unknown interpolation, 29 srcRoi outside the image; nothing is
// written then. The buffer must hold the size ippiResizeGetBufSize reports
// for srcRoi, dstRoi, the channel count and the interpolation.
FK_OPERATION(fk::ipp, ippiResizeSqrPixel_8u_C3R, IppStatus,
             (const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, Ipp8u* dst,
              int32_t dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift,
              int32_t interpolation, Ipp8u* buffer))
FK_OPERATION(fk::ipp, ippiResizeSqrPixel_8u_C4R, IppStatus,
             (const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, Ipp8u* dst,
              int32_t dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift,
              int32_t interpolation, Ipp8u* buffer))

// Scales YUY2 (Y0 U Y1 V) by nearest neighbour (the only interpolation):
// every luma sample from the nearest source pixel, each U, V pair from the
// source pair nearest to the destination pair's centre. srcRoi is clipped to
// the image; widths must be even. -8, -6 (also odd or too small widths), -23,
// -22, 29 as the square-pixel resize.
FK_OPERATION(fk::ipp, ippiResizeYUV422_8u_C2R, IppStatus,
             (const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, Ipp8u* dst,
              int32_t dstStep, IppiSize dstSize, double xFactor, double yFactor, int32_t interpolation))

// Rotation: a source point (x, y) goes to (x cos a + y sin a + xShift,
// -x sin a + y cos a + yShift), a in degrees, y in rows from the buffer start.
// Only destination pixels of dstRoi whose source position lies within srcRoi
// are written, srcRoi clipped to the image and the part of dstRoi above or
// left of its image cut off. Multiples of 90 degrees use exact sines and
// cosines, so a quarter turn moves whole pixels. Interpolation 1, 2 or 4. -8
// null, -6 empty size or region, -11 non-finite angle or shift, -22 unknown
// interpolation, 29 srcRoi that does not meet the image (on any side) or
// dstRoi wholly above or left of it; nothing is written then.
FK_OPERATION(fk::ipp, ippiRotate_8u_C3R, IppStatus,
             (const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, Ipp8u* dst,
              int32_t dstStep, IppiRect dstRoi, double angle, double xShift, double yShift,
              int32_t interpolation))
FK_OPERATION(fk::ipp, ippiRotate_8u_C4R, IppStatus,
             (const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, Ipp8u* dst,
              int32_t dstStep, IppiRect dstRoi, double angle, double xShift, double yShift,
              int32_t interpolation))

// Adds to *xShift and *yShift the shifts that make a rotation by angle turn
// about (xCenter, yCenter). -8 for a null pointer, -11 for a non-finite angle.
FK_OPERATION(fk::ipp, ippiAddRotateShift, IppStatus,
             (double xCenter, double yCenter, double angle, double* xShift, double* yShift))

// ---- filters --------------------------------------------------------------
// 3x3 mean: out = (sum of the 3x3 source samples around the position + 5)
// * 455 >> 12, for each position of `size`, pSrc pointing at the first. It
// reads one sample beyond the size on every side, which must lie in the
// image; the destination does not overlap the source. -8 null, -6 empty
// size, -33 a mask other than 3x3.
FK_OPERATION(fk::ipp, ippiFilterLowpass_8u_C1R, IppStatus,
             (const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize size,
              int32_t mask))

// ---- composition ----------------------------------------------------------
// src1 over src2 into dst, premultiplied: with a1, a2 the alpha bytes and
// div255(n) = (n + (n >> 8) + 1) >> 8,
//   colour = div255(s1*a1) + div255(div255(s2*a2) * (255 - a1)),
//   alpha  = a1 + div255(a2 * (255 - a1)).
// -8 for a null pointer, -6 for an empty size, -50 for another alpha type.
// dst may equal src1 or src2 with the same step.
FK_OPERATION(fk::ipp, ippiAlphaComp_8u_AC4R, IppStatus,
             (const Ipp8u* src1, int32_t src1Step, const Ipp8u* src2, int32_t src2Step, Ipp8u* dst,
              int32_t dstStep, IppiSize size, int32_t alphaType))

// ---- sharpen, colour key and the three-byte two-image mirror ----------------
// 3x3 sharpen of three-byte pixels: each sample of `roi` becomes
// (16 * centre - its eight neighbours of the same channel) / 8, rounded to
// nearest with ties to even and clamped to 0..255. Reads one pixel beyond
// the roi on every side (which must lie in the image), writes the roi only.
// -8 null, -6 empty roi, -14 a step below 1.
FK_OPERATION(fk::ipp, ippiFilterSharpen_8u_C3R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize roi))
// dst pixel = src2 pixel where all three bytes of the src1 pixel equal key,
// the src1 pixel elsewhere. -8 a null image or key, -6 empty roi, -14 a step
// below 1, tested in that order before anything is written. dst may be src1
// or src2 with the same step.
FK_OPERATION(fk::ipp, ippiCompColorKey_8u_C3R, IppStatus,
             (const Ipp8u* src1, int32_t src1Step, const Ipp8u* src2, int32_t src2Step, Ipp8u* dst,
              int32_t dstStep, IppiSize roi, const Ipp8u key[3]))
// Two-image mirror of three-byte pixels, as the in-place form (axis 0 needs
// at least 2 rows, axis 1 at least 2 pixels a row); src and dst must not
// overlap.
FK_OPERATION(fk::ipp, ippiMirror_8u_C3R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size, int32_t axis))
// ---- grey conversion, channel duplication, subtraction ---------------------
// One grey byte per pixel, (k0*p0 + k1*p1 + k2*p2 + 16384) >> 15 saturated to
// 0..255, p0..p2 being the pixel's bytes 0..2 and each k = trunc(coeff *
// 32768 + 0.5). -8 for a null pointer (coefficients included), -6 for an
// empty size.
FK_OPERATION(fk::ipp, ippiColorToGray_8u_C3C1R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
              const float coeffs[3]))
// Each one-byte source pixel into all three bytes of its destination pixel.
FK_OPERATION(fk::ipp, ippiDup_8u_C1C3R, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size))
// srcDst - src for every byte, saturated to 0..255 after scaling by
// 2^-scale with rounding half to even (scale 0: max(0, srcDst - src)).
FK_OPERATION(fk::ipp, ippiSub_8u_C3IRSfs, IppStatus,
             (const Ipp8u* src, int32_t srcStep, Ipp8u* srcDst, int32_t srcDstStep, IppiSize size,
              int32_t scale))
