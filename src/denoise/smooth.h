// Edge-preserving smoothing of one 8-bit plane. Internal to the library.
#pragma once

#include <cstdint>

#include "framekit.h"

namespace fk {

// Smooths the region roi of an image of srcSize into the same region of
// pDst: a 3x3 blur of the region with a margin, edges where the blurred
// plane changes by at least `threshold` along a diagonal, and for every
// non-edge sample the mean of its non-edge 3x3 neighbours; edge samples and
// the region's rows and columns on the image's border are copied. pBuffer:
// 2*(roi.height + 3)*(roi.width + 3) bytes of work space.
// -8 null pointer; -6 empty image, or a region outside the image or empty;
// -2 a region of fewer than 3 rows. Nothing is written after an error.
IppStatus ippiFilterDenoiseSmooth_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                         int32_t dstStep, IppiSize srcSize, IppiRect roi,
                                         int32_t threshold, uint8_t* pBuffer);

// Bytes of work space a region needs (64-bit, so that no size overflows).
constexpr uint64_t DenoiseSmoothBufferSize(int32_t roiWidth, int32_t roiHeight) {
  return 2 * (uint64_t(int64_t(roiWidth) + 3) * uint64_t(int64_t(roiHeight) + 3));
}

}  // namespace fk

#define FK_SMOOTH_BODIES(ns)                                                                     \
  namespace fk::simd::ns {                                                                       \
  IppStatus DenoiseSmoothGeneric(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,            \
                                 int32_t dstStep, IppiSize srcSize, IppiRect roi,                \
                                 int32_t threshold, uint8_t* pBuffer);                           \
  IppStatus DenoiseSmoothVector(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,             \
                                int32_t dstStep, IppiSize srcSize, IppiRect roi,                 \
                                int32_t threshold, uint8_t* pBuffer);                            \
  }
FK_SMOOTH_BODIES(base)
FK_SMOOTH_BODIES(sse3)
FK_SMOOTH_BODIES(ssse3)
FK_SMOOTH_BODIES(sse41)
FK_SMOOTH_BODIES(avx)
FK_SMOOTH_BODIES(avx2)
#undef FK_SMOOTH_BODIES
