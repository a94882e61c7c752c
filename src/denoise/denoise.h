// The denoising algorithms on one 8-bit plane: the CAST spatio-temporal
// denoiser with its parameter block and 16x16 edge test, and the
// edge-preserving smoothing. The front ends hand packed 24-bit frames to them
// as PlaneViews.
//
// Every algorithm is an operation of dispatch/dispatch.h: a table named as
// the algorithm, with a kernel of that name per target under simd/.
// Internal to the library (namespace fk, hidden).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dispatch/dispatch.h"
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

// Bytes of work space a smoothing region needs (64-bit, so that no size
// overflows).
constexpr uint64_t DenoiseSmoothBufferSize(int32_t roiWidth, int32_t roiHeight) {
  return 2 * (uint64_t(int64_t(roiWidth) + 3) * uint64_t(int64_t(roiHeight) + 3));
}

}  // namespace fk

// ---- CAST -------------------------------------------------------------------
// Writes the ten defaults (16, 0, 8, 4, 4, 128, 16, 12, 6, 192). -8 for null.
FK_OPERATION(fk, ippiFilterDenoiseCASTInit, IppStatus, (IppiDenoiseCAST * pParams))

// Does the 16x16 block at pSrc hold edges? Writes 1 or 0 into *pResult.
// The caller guarantees 16 readable rows of 16 bytes at srcStep. -8 for a
// null pointer. Levels above 0 compare differences limited to 127 as signed
// bytes, so difference thresholds of 127 and above give other results there.
FK_OPERATION(fk, ippiEdgesDetect16x16_8u_C1R, IppStatus,
             (const uint8_t* pSrc, uint32_t srcStep, uint8_t diffThreshold, uint8_t countThreshold,
              uint8_t* pResult))

// Block-wise temporal blend of static blocks and edge-preserving 3x3 mean of
// moving blocks. pPrev, pHistory and pParams may be null. -8 for a null
// current plane, edge map or destination, then -6 for an empty size or a
// block width or height of 0.
FK_OPERATION(fk, ippiFilterDenoiseCAST_8u_C1R, IppStatus,
             (const uint8_t* pSrc, const uint8_t* pPrev, int32_t srcStep, const uint8_t* pEdgeMap,
              int32_t edgeStep, IppiSize size, uint8_t* pDst, int32_t dstStep, uint8_t* pHistory,
              const IppiDenoiseCAST* pParams))

// ---- edge-preserving smoothing ------------------------------------------------
// Smooths the region roi of an image of srcSize into the same region of
// pDst: a 3x3 blur of the region with a margin, edges where the blurred
// plane changes by at least `threshold` along a diagonal, and for every
// non-edge sample the mean of its non-edge 3x3 neighbours; edge samples and
// the region's rows and columns on the image's border are copied. pBuffer:
// DenoiseSmoothBufferSize(roi.width, roi.height) bytes of work space.
// -8 null pointer; -6 empty image, or a region outside the image or empty;
// -2 a region of fewer than 3 rows. Nothing is written after an error.
FK_OPERATION(fk, ippiFilterDenoiseSmooth_8u_C1R, IppStatus,
             (const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize srcSize,
              IppiRect roi, int32_t threshold, uint8_t* pBuffer))
