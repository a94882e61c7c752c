// Geometry operations of our image layer: square-pixel resampling, the
// 4:2:2 resize and rotation.
//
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
#pragma once

#include <cstdint>

#include "ipp/ipp.h"

namespace fk::ipp {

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

// Size in bytes of the work buffer the square-pixel resize needs for these
// regions, channel count (1, 3 or 4) and interpolation: the coefficient
// tables and the intermediate rows. -8 for a null size, -6 for an empty
// region, -53 for another channel count, -22 for an unknown interpolation;
// *size is written only on success.
IppStatus ippiResizeGetBufSize(IppiRect srcRoi, IppiRect dstRoi, int32_t nChannel,
                               int32_t interpolation, int32_t* size);

// Destination pixel (x, y) of dstRoi takes the source interpolated at
// ((x + 0.5 - xShift) / xFactor, (y + 0.5 - yShift) / yFactor) when that
// point lies within srcRoi (clipped to the image); the other pixels of
// dstRoi are left alone. -8 null image or buffer, -6 empty image or region or
// a region at a negative position, -23 a factor that is not a finite value
// above 0, -22 unknown interpolation, 29 srcRoi outside the image; nothing is
// written then. The buffer must hold the size ippiResizeGetBufSize reports
// for srcRoi, dstRoi, the channel count and the interpolation.
IppStatus ippiResizeSqrPixel_8u_C3R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep,
                                    IppiRect srcRoi, Ipp8u* dst, int32_t dstStep, IppiRect dstRoi,
                                    double xFactor, double yFactor, double xShift, double yShift,
                                    int32_t interpolation, Ipp8u* buffer);
IppStatus ippiResizeSqrPixel_8u_C4R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep,
                                    IppiRect srcRoi, Ipp8u* dst, int32_t dstStep, IppiRect dstRoi,
                                    double xFactor, double yFactor, double xShift, double yShift,
                                    int32_t interpolation, Ipp8u* buffer);

// Scales YUY2 (Y0 U Y1 V) by nearest neighbour (the only interpolation):
// every luma sample from the nearest source pixel, each U, V pair from the
// source pair nearest to the destination pair's centre. srcRoi is clipped to
// the image; widths must be even. -8, -6 (also odd or too small widths), -23,
// -22, 29 as the square-pixel resize.
IppStatus ippiResizeYUV422_8u_C2R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep,
                                  IppiRect srcRoi, Ipp8u* dst, int32_t dstStep, IppiSize dstSize,
                                  double xFactor, double yFactor, int32_t interpolation);

// Rotation: a source point (x, y) goes to (x cos a + y sin a + xShift,
// -x sin a + y cos a + yShift), a in degrees, y in rows from the buffer start.
// Only destination pixels of dstRoi whose source position lies within srcRoi
// are written. Multiples of 90 degrees use exact sines and cosines, so a
// quarter turn moves whole pixels. Interpolation 1, 2 or 4. -8 null, -6 empty
// size or region, -11 non-finite angle or shift, -22 unknown interpolation,
// 29 srcRoi outside the image.
IppStatus ippiRotate_8u_C3R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                            Ipp8u* dst, int32_t dstStep, IppiRect dstRoi, double angle,
                            double xShift, double yShift, int32_t interpolation);
IppStatus ippiRotate_8u_C4R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                            Ipp8u* dst, int32_t dstStep, IppiRect dstRoi, double angle,
                            double xShift, double yShift, int32_t interpolation);

// Adds to *xShift and *yShift the shifts that make a rotation by angle turn
// about (xCenter, yCenter). -8 for a null pointer, -11 for a non-finite angle.
IppStatus ippiAddRotateShift(double xCenter, double yCenter, double angle, double* xShift,
                             double* yShift);

// Exact sine and cosine of an angle in degrees for multiples of 90, the
// library's otherwise.
void RotationSinCos(double angle, double* sinA, double* cosA);

}  // namespace fk::ipp
