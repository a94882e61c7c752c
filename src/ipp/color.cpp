// Dispatch entries of the colour conversions.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

using fk::ipp::Ipp8u;

// Defines the dispatch tables through which the 4:2:2 and 4:2:0 colour conversions are reached,
// the two mirroring variants included.
FK_SIMD_TABLE(fk::ipp, ippiYCbCr422ToBGR_8u_C2C3R);
FK_SIMD_TABLE(fk::ipp, ippiBGRToYCbCr422_8u_C3C2R);
FK_SIMD_TABLE(fk::ipp, MirrorAndBGRToYCbCr422);
FK_SIMD_TABLE(fk::ipp, ippiYUV420ToRGB_8u_P3C3R);
FK_SIMD_TABLE(fk::ipp, ippiRGBToYCbCr420_8u_C3P3R);
FK_SIMD_TABLE(fk::ipp, MirrorAndRGBToYCbCr420);
