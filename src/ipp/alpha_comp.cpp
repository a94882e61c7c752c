// Dispatch entry of the alpha composition.
#include "dispatch/dispatch.h"
#include "ipp/alpha_comp.h"

using fk::ipp::Ipp8u;

// Ties the public composition name to its implementation through the SIMD dispatch macro, passing
// the alpha type last, as a plain int32_t.
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiAlphaComp_8u_AC4R, ippiAlphaComp_8u_AC4R,
                 (const Ipp8u* src1, int32_t src1Step, const Ipp8u* src2, int32_t src2Step,
                  Ipp8u* dst, int32_t dstStep, IppiSize size, int32_t alphaType),
                 (src1, src1Step, src2, src2Step, dst, dstStep, size, alphaType))
