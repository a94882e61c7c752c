// The deinterlacing algorithms on one 8-bit plane: the content-adaptive
// vertical-temporal filter, the centre-weighted triangle filter and the
// three-frame motion-adaptive blend deinterlacer with its state. The front
// ends hand packed 24-bit frames to them as PlaneViews.
//
// Every algorithm is an operation of dispatch/dispatch.h: a table named as
// the algorithm, with a kernel of that name per target under simd/.
// Internal to the library (namespace fk, hidden).
#pragma once

#include <cstdint>

#include "dispatch/dispatch.h"
#include "framekit.h"

namespace fk {

// Slice layouts of the triangle filter; any other value filters a whole image.
inline constexpr uint32_t IPP_UPPER = 1;
inline constexpr uint32_t IPP_CENTER = 4;
inline constexpr uint32_t IPP_LOWER = 16;

inline constexpr int32_t kBlendContextId = 2;

struct IppiDeinterlaceBlendState_8u_C1 {
  uint16_t* pTable;    // w[0..255] spatial weights, w[256..511] = 256 - w[m]
  int32_t slope;       // weight units (1/256) per motion step
  int32_t offset;      // weight line at motion 0
  int32_t upperBound;  // largest blended motion value
  int32_t lowerBound;  // smallest blended motion value
  int32_t contextId;   // kBlendContextId
};

// The work of EffectDeinterlaceTriangle on a frame and a scratch with their
// own row steps.
IppStatus EffectDeinterlaceTriangleBody(uint8_t* frame, IppiSize size, int32_t frameStep, uint8_t* scratch,
                                        int32_t scratchStep, uint32_t centreWeight);

// The InitAlloc steps shared by every level. lineAtZero(hi, s, t1) gives the
// weight line's value at motion 0, hi - s * t1, the one place where levels
// differ; the allocators are parameters so that a failing one can be tried.
using LineAtZeroFn = double(double hi, double s, double t1);
using StateAllocFn = uint8_t*(int32_t bytes);
using TableAllocFn = uint16_t*(int32_t count);
IppStatus BlendInitAllocWith(IppiSize roiSize, int32_t thresholds[2], double constants[2],
                             IppiDeinterlaceBlendState_8u_C1** ppState, LineAtZeroFn* lineAtZero,
                             StateAllocFn* allocState, TableAllocFn* allocTable);

}  // namespace fk

// ---- CAVT -------------------------------------------------------------------
// Keeps the even rows and rebuilds every odd row from the rows i-3..i+3
// around it. Region height even and at least 8; not in place.
FK_OPERATION(fk, ippiDeinterlaceFilterCAVT_8u_C1R, IppStatus,
             (const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, uint16_t threshold,
              IppiSize roiSize))

// ---- triangle ---------------------------------------------------------------
// Every filtered row becomes ((above + below) * w + row * c) >> 8 with
// c = min(centreWeight, 256) and w = (256 - c) >> 1. Region height at least 3;
// not in place.
FK_OPERATION(fk, ippiDeinterlaceFilterTriangle_8u_C1R, IppStatus,
             (const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize roiSize,
              uint32_t centreWeight, uint32_t layout))

// ---- blend deinterlacer -----------------------------------------------------
// Sorts and clamps thresholds and constants in the caller's arrays and builds
// the weight line. *ppState is written as soon as the block exists; on a
// failed table allocation the block is released and *ppState is null again.
FK_OPERATION(fk, ippiDeinterlaceBlendInitAlloc_8u_C1, IppStatus,
             (IppiSize roiSize, int32_t thresholds[2], double constants[2],
              IppiDeinterlaceBlendState_8u_C1** ppState))
FK_OPERATION(fk, ippiDeinterlaceBlendFree_8u_C1, IppStatus, (IppiDeinterlaceBlendState_8u_C1 * pState))
FK_OPERATION(fk, ippiDeinterlaceBlend_8u_C1, IppStatus,
             (const uint8_t* pSrc[3], int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize roiSize,
              int32_t refParity, int32_t keepOddRows, int32_t copyKeptRows,
              const IppiDeinterlaceBlendState_8u_C1* pState))
// The vector blend's whole-field shortcuts: the spatial interpolation of
// every rebuilt row (fieldNum 0 rebuilds the rows below the kept ones) and
// the median of three rows. Kernels of the vector builds only, each called
// by the vector blend of its own build: no table, no base build.
FK_KERNEL(fk, ippiDeinterlaceEdgeDetect_8u_C1R, IppStatus,
          (const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize roiSize,
           int32_t fieldNum, int32_t bCopyBorder))
FK_KERNEL(fk, BlendMedianOfThree, IppStatus,
          (const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize roiSize))
