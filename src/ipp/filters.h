// Fixed-kernel filters of our image layer. Internal (namespace fk::ipp).
#pragma once

#include <cstdint>

#include "framekit.h"

namespace fk::ipp {

// Mask codes.
inline constexpr int32_t ippMskSize3x3 = 33;
inline constexpr IppStatus ippStsMaskSizeErr = -33;

// 3x3 mean: out = (sum of the 3x3 source samples around the position + 5)
// * 455 >> 12, for each position of `size`, pSrc pointing at the first. It
// reads one sample beyond the size on every side, which must lie in the
// image. -8 null, -6 empty size, -33 a mask other than 3x3.
IppStatus ippiFilterLowpass_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                   int32_t dstStep, IppiSize size, int32_t mask);

}  // namespace fk::ipp
