// Dispatch entries of the colour conversions.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

using fk::ipp::Ipp8u;

// Binds four colour conversions to their public names through the SIMD dispatch macro. The first
// two use one pointer and one step for each image. The 4:2:0 pair has a planar side, passed as
// three plane pointers with three steps: the source for ippiYUV420ToRGB_8u_P3C3R, the destination
// for ippiRGBToYCbCr420_8u_C3P3R.
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiYCbCr422ToBGR_8u_C2C3R, ippiYCbCr422ToBGR_8u_C2C3R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size),
                 (src, srcStep, dst, dstStep, size))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiBGRToYCbCr422_8u_C3C2R, ippiBGRToYCbCr422_8u_C3C2R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size),
                 (src, srcStep, dst, dstStep, size))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiYUV420ToRGB_8u_P3C3R, ippiYUV420ToRGB_8u_P3C3R,
                 (const Ipp8u* const src[3], const int32_t srcStep[3], Ipp8u* dst, int32_t dstStep,
                  IppiSize size),
                 (src, srcStep, dst, dstStep, size))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiRGBToYCbCr420_8u_C3P3R, ippiRGBToYCbCr420_8u_C3P3R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* const dst[3], const int32_t dstStep[3],
                  IppiSize size),
                 (src, srcStep, dst, dstStep, size))
