// The deinterlacing algorithms on one 8-bit plane: the content-adaptive
// vertical-temporal filter, the centre-weighted triangle filter and the
// three-frame motion-adaptive blend deinterlacer with its state. The front
// ends hand packed 24-bit frames to them as PlaneViews.
//
// Internal to the library (namespace fk, hidden).
#pragma once

#include <cstdint>

#include "dispatch/dispatch.h"
#include "framekit.h"

namespace fk {

// ---- CAVT -------------------------------------------------------------------
// Keeps the even rows and rebuilds every odd row from the rows i-3..i+3
// around it. Region height even and at least 8; not in place.
IppStatus ippiDeinterlaceFilterCAVT_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                           int32_t dstStep, uint16_t threshold, IppiSize roiSize);
using CavtFilterFn = IppStatus(const uint8_t*, int32_t, uint8_t*, int32_t, uint16_t, IppiSize);
extern const CpuDispatchTable<CavtFilterFn> kCavtFilterTable;

// ---- triangle ---------------------------------------------------------------
// Slice layouts; any other value filters a whole image.
inline constexpr uint32_t IPP_UPPER = 1;
inline constexpr uint32_t IPP_CENTER = 4;
inline constexpr uint32_t IPP_LOWER = 16;

// Every filtered row becomes ((above + below) * w + row * c) >> 8 with
// c = min(centreWeight, 256) and w = (256 - c) >> 1. Region height at least 3;
// not in place.
IppStatus ippiDeinterlaceFilterTriangle_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, IppiSize roiSize,
                                               uint32_t centreWeight, uint32_t layout);
using TriangleFilterFn = IppStatus(const uint8_t*, int32_t, uint8_t*, int32_t, IppiSize, uint32_t,
                                   uint32_t);
extern const CpuDispatchTable<TriangleFilterFn> kTriangleFilterTable;

// The work of EffectDeinterlaceTriangle on a frame and a scratch with their
// own row steps.
IppStatus EffectDeinterlaceTriangleBody(uint8_t* frame, IppiSize size, int32_t frameStep,
                                        uint8_t* scratch, int32_t scratchStep,
                                        uint32_t centreWeight);

// ---- blend deinterlacer -----------------------------------------------------
inline constexpr int32_t kBlendContextId = 2;

struct IppiDeinterlaceBlendState_8u_C1 {
  uint16_t* pTable;    // w[0..255] spatial weights, w[256..511] = 256 - w[m]
  int32_t slope;       // weight units (1/256) per motion step
  int32_t offset;      // weight line at motion 0
  int32_t upperBound;  // largest blended motion value
  int32_t lowerBound;  // smallest blended motion value
  int32_t contextId;   // kBlendContextId
};

// Sorts and clamps thresholds and constants in the caller's arrays and builds
// the weight line. *ppState is written as soon as the block exists; on a
// failed table allocation the block is released and *ppState is null again.
IppStatus ippiDeinterlaceBlendInitAlloc_8u_C1(IppiSize roiSize, int32_t thresholds[2],
                                              double constants[2],
                                              IppiDeinterlaceBlendState_8u_C1** ppState);
IppStatus ippiDeinterlaceBlendFree_8u_C1(IppiDeinterlaceBlendState_8u_C1* pState);
IppStatus ippiDeinterlaceBlend_8u_C1(const uint8_t* pSrc[3], int32_t srcStep, uint8_t* pDst,
                                     int32_t dstStep, IppiSize roiSize, int32_t refParity,
                                     int32_t keepOddRows, int32_t copyKeptRows,
                                     const IppiDeinterlaceBlendState_8u_C1* pState);

using BlendInitAllocFn = IppStatus(IppiSize, int32_t*, double*, IppiDeinterlaceBlendState_8u_C1**);
using BlendFreeFn = IppStatus(IppiDeinterlaceBlendState_8u_C1*);
using BlendFn = IppStatus(const uint8_t**, int32_t, uint8_t*, int32_t, IppiSize, int32_t, int32_t,
                          int32_t, const IppiDeinterlaceBlendState_8u_C1*);
extern const CpuDispatchTable<BlendInitAllocFn> kBlendInitAllocTable;
extern const CpuDispatchTable<BlendFreeFn> kBlendFreeTable;
extern const CpuDispatchTable<BlendFn> kBlendTable;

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

// Per-target bodies behind the tables above, and the image-layer bodies they
// call at their own level.
FK_SIMD_DECLARE(IppStatus, DeinterlaceFilterCAVT, (const uint8_t*, int32_t, uint8_t*, int32_t, uint16_t, IppiSize))
FK_SIMD_DECLARE(IppStatus, DeinterlaceFilterTriangle,
                (const uint8_t*, int32_t, uint8_t*, int32_t, IppiSize, uint32_t, uint32_t))
FK_SIMD_DECLARE(IppStatus, DeinterlaceBlendInitAlloc,
                (IppiSize, int32_t*, double*, fk::IppiDeinterlaceBlendState_8u_C1**))
FK_SIMD_DECLARE(IppStatus, DeinterlaceBlendBaseline,
                (const uint8_t**, int32_t, uint8_t*, int32_t, IppiSize, int32_t, int32_t, int32_t,
                 const fk::IppiDeinterlaceBlendState_8u_C1*))
FK_SIMD_DECLARE(IppStatus, DeinterlaceBlendVector,
                (const uint8_t**, int32_t, uint8_t*, int32_t, IppiSize, int32_t, int32_t, int32_t,
                 const fk::IppiDeinterlaceBlendState_8u_C1*))
// Row routines of the vector blend variants (one copy per level).
FK_SIMD_DECLARE(IppStatus, ippiDeinterlaceEdgeDetect_8u_C1R,
                (const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                 IppiSize roiSize, int32_t fieldNum, int32_t bCopyBorder))
FK_SIMD_DECLARE(IppStatus, BlendMedianOfThree,
                (const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                 IppiSize roiSize))
FK_SIMD_DECLARE(IppStatus, ippsCopy_8u, (const uint8_t*, uint8_t*, int32_t))
FK_SIMD_DECLARE(IppStatus, ippiCopy_8u_C1R, (const uint8_t*, int32_t, uint8_t*, int32_t, IppiSize))
