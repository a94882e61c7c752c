// The CAST spatio-temporal denoiser: its parameter block, the 16x16 edge
// test and the block filter. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framekit.h"

namespace fk {

// Ten one-byte fields, in this order, without gaps.
struct IppiDenoiseCAST {
  uint8_t TemporalDifferenceThreshold;    // |cur - prev| above this: a motion sample
  uint8_t NumberOfMotionPixelsThreshold;  // more motion samples than this: a moving block
  uint8_t StrongEdgeThreshold;            // edge-map value above this: an edge sample
  uint8_t BlockWidth;                     // samples, at least 1
  uint8_t BlockHeight;                    // rows, at least 1
  uint8_t EdgePixelWeight;                // centre weight /256 of edge samples in moving blocks
  uint8_t NonEdgePixelWeight;             // centre weight /256 of the other moving samples
  uint8_t GaussianThresholdY;             // neighbours closer than this enter the mean
  uint8_t GaussianThresholdUV;            // not read by the one-channel filter
  uint8_t HistoryWeight;                  // static blend weight without history; history reset value
};
static_assert(sizeof(IppiDenoiseCAST) == 10);

// Writes the ten defaults (16, 0, 8, 4, 4, 128, 16, 12, 6, 192). -8 for null.
IppStatus ippiFilterDenoiseCASTInit(IppiDenoiseCAST* pParams);

// Does the 16x16 block at pSrc hold edges? Writes 1 or 0 into *pResult.
// The caller guarantees 16 readable rows of 16 bytes at srcStep. -8 for a
// null pointer. Levels above 0 compare differences limited to 127 as signed
// bytes, so difference thresholds of 127 and above give other results there.
IppStatus ippiEdgesDetect16x16_8u_C1R(const uint8_t* pSrc, uint32_t srcStep,
                                      uint8_t diffThreshold, uint8_t countThreshold,
                                      uint8_t* pResult);

// Block-wise temporal blend of static blocks and edge-preserving 3x3 mean of
// moving blocks. pPrev, pHistory and pParams may be null. -8 for a null
// current plane, edge map or destination, then -6 for an empty size or a
// block width or height of 0.
IppStatus ippiFilterDenoiseCAST_8u_C1R(const uint8_t* pSrc, const uint8_t* pPrev, int32_t srcStep,
                                       const uint8_t* pEdgeMap, int32_t edgeStep, IppiSize size,
                                       uint8_t* pDst, int32_t dstStep, uint8_t* pHistory,
                                       const IppiDenoiseCAST* pParams);

}  // namespace fk

// The per-target bodies.
#define FK_CAST_BODIES(ns)                                                                      \
  namespace fk::simd::ns {                                                                      \
  IppStatus DenoiseCASTInit(::fk::IppiDenoiseCAST* pParams);                                    \
  IppStatus EdgesDetect16x16Baseline(const uint8_t* pSrc, uint32_t srcStep, uint8_t t,          \
                                     uint8_t k, uint8_t* pResult);                              \
  IppStatus EdgesDetect16x16Vector(const uint8_t* pSrc, uint32_t srcStep, uint8_t t, uint8_t k, \
                                   uint8_t* pResult);                                           \
  IppStatus FilterDenoiseCAST(const uint8_t* pSrc, const uint8_t* pPrev, int32_t srcStep,       \
                              const uint8_t* pEdgeMap, int32_t edgeStep, IppiSize size,         \
                              uint8_t* pDst, int32_t dstStep, uint8_t* pHistory,                \
                              const ::fk::IppiDenoiseCAST* pParams);                            \
  }
FK_CAST_BODIES(base)
FK_CAST_BODIES(sse3)
FK_CAST_BODIES(ssse3)
FK_CAST_BODIES(sse41)
FK_CAST_BODIES(avx)
FK_CAST_BODIES(avx2)
#undef FK_CAST_BODIES
