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

// ---- adaptive denoiser ----------------------------------------------------------
namespace fk {

// One heap block; the table is a block of its own, owned by the state.
struct IppiDenoiseAdaptiveState_8u_C1 {
  int32_t maskWidth;   // window 2*maskWidth + 1 pixels wide
  int32_t maskHeight;  // window 2*maskHeight + 1 rows high
  int32_t roiWidth;    // the region the state was made for
  int32_t roiHeight;
  uint16_t* pTable;  // entry 0 = 1, entry i = floor(65535 / i + 0.5)
};

// Entries of the reciprocal table for a mask whose larger half-size is m:
// 3 * (2m + 1)^2 + 1, which covers one window of each of the three frames.
// 64-bit, so that no mask size overflows; m is at least 1.
constexpr int64_t DenoiseAdaptiveTableLength(int32_t m) {
  const int64_t side = 2 * int64_t(m) + 1;
  // Any side beyond this gives a table far above every byte count we allocate.
  return side > (int64_t(1) << 20) ? INT64_MAX : 3 * side * side + 1;
}

}  // namespace fk

// Makes a state for one region size and one mask size (half-sizes). -8 for a
// null ppState; -6 for a size below 1 or a mask larger than the region,
// *ppState then untouched; -9 when the state cannot be allocated (*ppState
// null) or its table cannot (*ppState holds the state with a null table, for
// Free alone).
FK_OPERATION(fk, ippiFilterDenoiseAdaptiveInitAlloc_8u_C1, IppStatus,
             (IppiDenoiseAdaptiveState_8u_C1 * *ppState, IppiSize roiSize, IppiSize maskSize))
// Releases the table (if any) and the state. -8 for null.
FK_OPERATION(fk, ippiFilterDenoiseAdaptiveFree_8u_C1, IppStatus, (IppiDenoiseAdaptiveState_8u_C1 * pState))

// Each pixel of the region roi of the current frame (pSrc[1]) becomes the
// mean of its window of the current frame and of what the previous (pSrc[0])
// and next (pSrc[2]) frames add by blurFlag (bit 0: the previous frame's
// window pixels within `threshold` of the pixel, else its co-located pixel;
// bit 1 the same for the next frame), when any temporal window pixel lies
// within the threshold; the region's rows and columns on the image border
// are copied from the current frame. -8 null pointer (a state without table
// included), -6 sizes below 1, a region outside the image, or a mask or
// region other than the state's; 1 for a blurFlag outside 0..3. Nothing is
// written then.
FK_OPERATION(fk, ippiFilterDenoiseAdaptive_8u_C1R, IppStatus,
             (const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize srcSize,
              IppiRect roi, IppiSize maskSize, int32_t threshold, int32_t blurFlag,
              const IppiDenoiseAdaptiveState_8u_C1* pState))

// The two ways of computing the filtered pixels in `filtered` (image
// coordinates, inside the image border where the region touches it), for
// arguments the filter has checked: the window of any mask, clipped at the
// image's edges, and the fixed 3x3 window of the 1x1 mask, which no filtered
// pixel's window takes past the image. Both give the same bytes for a 1x1
// mask.
FK_OPERATION(fk, DenoiseAdaptiveWindow, void,
             (const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize srcSize,
              IppiRect filtered, IppiSize maskSize, int32_t threshold, int32_t blurFlag, const uint16_t* pTable))
FK_OPERATION(fk, DenoiseAdaptiveUnitMask, void,
             (const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize srcSize,
              IppiRect filtered, int32_t threshold, int32_t blurFlag, const uint16_t* pTable))

// ---- mosquito-noise filter --------------------------------------------------------
namespace fk {

// What the two passes learn of one 8x8 block.
struct MosquitoBlockRecord {
  int32_t moving;              // more than motionCountThreshold samples changed
  int32_t flat;                // mostly flat samples
  int32_t edgeBlock;           // more than edgeBlockThreshold edge samples
  int32_t textured;            // its largest gradient above textureThreshold
  int32_t texturedNeighbours;  // textured blocks left, right, above-left, above, above-right
};
static_assert(sizeof(MosquitoBlockRecord) == 20);

// The work areas inside the state's block.
struct MosquitoBuffers {
  uint8_t* pRefWindow;  // 12x12, step windowStep: the reference frame around a block
  uint8_t* pCurWindow;  // 12x12: the current frame around a block
  uint8_t* pPixelClass;  // 8x8, step 8: temporal class 0, 1 or 2 of a filtered block's samples
  MosquitoBlockRecord* pRecords;
  uint8_t* pEdgeMap;  // class of region sample (x, y) at column x + 2, row y + 2
  int32_t edgeMapStep;  // roi width + 8
  int32_t windowStep;   // 12
};

struct IppiDenoiseMosquitoState_8u_C1 {
  IppiSize roiSize;
  int32_t blockWidth, blockHeight;  // 8, 8
  int32_t edgeBlockThreshold;       // 4
  int32_t edgeThreshold;            // 12
  int32_t textureThreshold;         // 16
  int32_t flatThreshold;            // 4
  int32_t flatRatio;                // 1
  int32_t flatCountThreshold;       // 32
  int32_t strongTemporalThreshold;  // 20
  int32_t motionCountThreshold;     // 2
  int32_t motionThreshold;          // 16
  int32_t weakTemporalThreshold;    // 6
  MosquitoBuffers* pBuffers;
  uint8_t* pAlloc;  // the block to release
};

inline constexpr int32_t kMosquitoWindow = 12;  // an 8x8 core with two samples on each side

// Records per row of the record array: one per block column that a region
// of this width (12 or more) can have.
constexpr int32_t MosquitoRecordColumns(int32_t roiWidth) { return roiWidth / 8 + 1; }
// The record of the block whose core starts at region position (coreX,
// coreY): block row coreY div 8, block column coreX div 8 (a core starts 0
// to 2 samples after a multiple of 8).
constexpr int32_t MosquitoRecordIndex(int32_t coreX, int32_t coreY, IppiSize roiSize) {
  return coreY / 8 * MosquitoRecordColumns(roiSize.width) + coreX / 8;
}

// Bytes of the state's one block for a region, in 64 bits: the state and its
// descriptor, the records and the edge map (each rounded up to 16), the two
// windows, the pixel classes and 15 bytes to align the state to 16.
constexpr int64_t MosquitoStateBytes(IppiSize roiSize) {
  const auto round16 = [](int64_t n) { return (n + 15) / 16 * 16; };
  const int64_t records =
      int64_t(MosquitoRecordColumns(roiSize.width)) * int64_t(MosquitoRecordColumns(roiSize.height));
  const int64_t map = (int64_t(roiSize.width) + 8) * (int64_t(roiSize.height) + 8);
  return int64_t(sizeof(IppiDenoiseMosquitoState_8u_C1) + sizeof(MosquitoBuffers)) +
         round16(records * int64_t(sizeof(MosquitoBlockRecord))) + round16(map) + 144 + 144 + 64 + 15;
}

}  // namespace fk

// One cleared block for a region of roiSize. -8 null ppState, -6 a side below
// 1, -9 a block that cannot be allocated or whose size exceeds INT32_MAX;
// *ppState is written on success only.
FK_OPERATION(fk, ippiFilterDenoiseMosquitoInitAlloc_8u_C1, IppStatus,
             (IppiDenoiseMosquitoState_8u_C1 * *ppState, IppiSize roiSize))
// -8 for a null state or one without its block.
FK_OPERATION(fk, ippiFilterDenoiseMosquitoFree_8u_C1, IppStatus, (IppiDenoiseMosquitoState_8u_C1 * pState))

// Mosquito-noise reduction of the region roi of the current frame (pSrc[1])
// into pDst, with pSrc[0] as the reference frame, in 8x8 blocks: blocks
// with edges, or beside textured blocks, have their samples away from edges
// smoothed or replaced by medians; every other sample of the region is a copy
// of the current frame. -8 null state, buffers or image; -6 a state of an
// empty size, a region outside the image or of another size than the
// state's; -2 a region of fewer than two block columns or rows, or narrower
// or lower than one window (12), whose windows the state's edge map and
// records would not hold. Nothing is written then.
FK_OPERATION(fk, ippiFilterDenoiseMosquito_8u_C1R, IppStatus,
             (const uint8_t* const pSrc[2], int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize srcSize,
              IppiRect roi, IppiDenoiseMosquitoState_8u_C1* pState))

// The block filter: new values for the core samples of the block whose core
// starts at region position (coreX, coreY), from the state's windows (raw
// copies around the block), its record and the edge map, written at window
// positions 2..9 of pDstWindow (the window's origin in the destination).
FK_OPERATION(fk, MosquitoFilterBlocks, void,
             (uint8_t * pDstWindow, int32_t dstStep, int32_t coreX, int32_t coreY,
              IppiDenoiseMosquitoState_8u_C1* pState, IppiSize roiSize))
// Its kernels, each the new value of one sample: p points at the sample in
// the current window; pair at the same position in the reference window,
// then in the current window.
FK_OPERATION(fk, MosquitoSmoothPixel, uint8_t, (const uint8_t* p, const IppiDenoiseMosquitoState_8u_C1* pState))
FK_OPERATION(fk, MosquitoSpatialMedian, uint8_t,
             (const uint8_t* p, const IppiDenoiseMosquitoState_8u_C1* pState))
FK_OPERATION(fk, MosquitoSpatioTemporalMedian, uint8_t,
             (const uint8_t* const pair[2], const IppiDenoiseMosquitoState_8u_C1* pState))
FK_OPERATION(fk, MosquitoMeanMedian, uint8_t,
             (const uint8_t* const pair[2], const IppiDenoiseMosquitoState_8u_C1* pState))
