// Dispatch entries of the mirror operations.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

using fk::ipp::Ipp8u;

// Each entry gives the return type, the public name, the per-target name, the parameter list and
// then the same parameters as call arguments. Keep the two lists in the same order: srcStep and
// dstStep are both int32_t, so swapping them would still compile. No argument is tested here, so
// the statuses come from the function called.
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiMirror_8u_C1IR, ippiMirror_8u_C1IR,
                 (Ipp8u* buf, int32_t step, IppiSize size, int32_t axis), (buf, step, size, axis))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiMirror_8u_C3IR, ippiMirror_8u_C3IR,
                 (Ipp8u* buf, int32_t step, IppiSize size, int32_t axis), (buf, step, size, axis))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiMirror_8u_AC4IR, ippiMirror_8u_AC4IR,
                 (Ipp8u* buf, int32_t step, IppiSize size, int32_t axis), (buf, step, size, axis))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiMirror_8u_C1R, ippiMirror_8u_C1R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                  int32_t axis),
                 (src, srcStep, dst, dstStep, size, axis))
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiMirror_8u_AC4R, ippiMirror_8u_AC4R,
                 (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                  int32_t axis),
                 (src, srcStep, dst, dstStep, size, axis))
