// Dispatch entries of the copy, set, channel and arithmetic operations.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

using fk::ipp::Ipp8u;

// Binds the copies, fills, constant add and channel swap to their public names through the SIMD
// dispatch macro. Each entry gives the result type, the qualified public name, the implementation,
// the parameter list and the same parameters as bare arguments. The last two lists must agree in
// order: srcStep and dstStep share a type, so the compiler would accept them exchanged. The ippi
// operations take a step for each image and an IppiSize, the ipps ones a plain length. The fills
// take the value before the destination, and ippiAddC_8u_C4IRSfs has a single writable buffer,
// which is both input and output.
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiCopy_8u_C1R, ippiCopy_8u_C1R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size),
                 (src, srcStep, dst, dstStep, size))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiCopy_8u_C3R, ippiCopy_8u_C3R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size),
                 (src, srcStep, dst, dstStep, size))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiCopy_8u_C4R, ippiCopy_8u_C4R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size),
                 (src, srcStep, dst, dstStep, size))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiCopy_8u_AC4C3R, ippiCopy_8u_AC4C3R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size),
                 (src, srcStep, dst, dstStep, size))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiCopy_8u_C3AC4R, ippiCopy_8u_C3AC4R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size),
                 (src, srcStep, dst, dstStep, size))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::CopyC3AC4AddAlpha, CopyC3AC4AddAlpha,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size, Ipp8u alpha),
                 (src, srcStep, dst, dstStep, size, alpha))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippsCopy_8u, ippsCopy_8u,
                 (const Ipp8u* src, Ipp8u* dst, int32_t len), (src, dst, len))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiSet_8u_C1R, ippiSet_8u_C1R,
                 (Ipp8u value, Ipp8u* dst, int32_t step, IppiSize size), (value, dst, step, size))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiSet_8u_C3R, ippiSet_8u_C3R,
                 (const Ipp8u value[3], Ipp8u* dst, int32_t step, IppiSize size),
                 (value, dst, step, size))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippsSet_8u, ippsSet_8u, (Ipp8u value, Ipp8u* dst, int32_t len),
                 (value, dst, len))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippsZero_8u, ippsZero_8u, (Ipp8u* dst, int32_t len), (dst, len))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiAddC_8u_C4IRSfs, ippiAddC_8u_C4IRSfs,
                 (const Ipp8u value[4], Ipp8u* buf, int32_t step, IppiSize size, int32_t scale),
                 (value, buf, step, size, scale))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiSwapChannels_8u_C3R, ippiSwapChannels_8u_C3R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                  const int32_t order[3]),
                 (src, srcStep, dst, dstStep, size, order))
