// Dispatch entries of the fixed-kernel filters.
#include "ipp/filters.h"

#include "dispatch/dispatch.h"

// Binds the 3x3 mean filter to its public name through the SIMD dispatch macro, with the mask code
// last.
FK_DISPATCH_SIMD(IppStatus, fk::ipp::ippiFilterLowpass_8u_C1R, ippiFilterLowpass_8u_C1R,
                 (const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize size,
                  int32_t mask),
                 (pSrc, srcStep, pDst, dstStep, size, mask))
