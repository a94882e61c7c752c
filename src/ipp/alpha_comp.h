// Alpha composition of four-byte pixels (alpha in byte 3).
#pragma once

#include "ipp/ipp.h"

namespace fk::ipp {

// Composition rules; only "over" is provided, every other type gives
// ippStsAlphaTypeErr.
enum IppiAlphaType : int32_t { ippAlphaOver = 0 };

// src1 over src2 into dst, premultiplied: with a1, a2 the alpha bytes and
// div255(n) = (n + (n >> 8) + 1) >> 8,
//   colour = div255(s1*a1) + div255(div255(s2*a2) * (255 - a1)),
//   alpha  = a1 + div255(a2 * (255 - a1)).
// -8 for a null pointer, -6 for an empty size, -50 for another alpha type.
// dst may equal src1 or src2 with the same step.
IppStatus ippiAlphaComp_8u_AC4R(const Ipp8u* src1, int32_t src1Step, const Ipp8u* src2,
                                int32_t src2Step, Ipp8u* dst, int32_t dstStep, IppiSize size,
                                int32_t alphaType);

}  // namespace fk::ipp
