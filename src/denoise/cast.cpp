// Dispatch entries of the CAST denoiser and its exported front end.
#include "denoise/cast.h"

#include "denoise/scratch.h"
#include "dispatch/dispatch.h"
#include "frame/plane_view.h"
#include "ipp/ipp.h"

namespace fk {

IppStatus ippiFilterDenoiseCASTInit(IppiDenoiseCAST* pParams) {
  static constexpr CpuDispatchTable<IppStatus(IppiDenoiseCAST*)> table = FK_SIMD_TABLE(DenoiseCASTInit);
  return table(pParams);
}

// Level 0 the plain test; every higher level its own copy of the vector test.
IppStatus ippiEdgesDetect16x16_8u_C1R(const uint8_t* pSrc, uint32_t srcStep, uint8_t diffThreshold,
                                      uint8_t countThreshold, uint8_t* pResult) {
  static constexpr CpuDispatchTable<IppStatus(const uint8_t*, uint32_t, uint8_t, uint8_t, uint8_t*)>
      table{{simd::base::EdgesDetect16x16Baseline, simd::sse3::EdgesDetect16x16Vector,
             simd::ssse3::EdgesDetect16x16Vector, simd::ssse3::EdgesDetect16x16Vector,
             simd::sse41::EdgesDetect16x16Vector, simd::avx::EdgesDetect16x16Vector,
             simd::avx2::EdgesDetect16x16Vector}};
  return table(pSrc, srcStep, diffThreshold, countThreshold, pResult);
}

IppStatus ippiFilterDenoiseCAST_8u_C1R(const uint8_t* pSrc, const uint8_t* pPrev, int32_t srcStep,
                                       const uint8_t* pEdgeMap, int32_t edgeStep, IppiSize size,
                                       uint8_t* pDst, int32_t dstStep, uint8_t* pHistory,
                                       const IppiDenoiseCAST* pParams) {
  static constexpr CpuDispatchTable<IppStatus(const uint8_t*, const uint8_t*, int32_t, const uint8_t*,
                                              int32_t, IppiSize, uint8_t*, int32_t, uint8_t*,
                                              const IppiDenoiseCAST*)>
      table = FK_SIMD_TABLE(FilterDenoiseCAST);
  return table(pSrc, pPrev, srcStep, pEdgeMap, edgeStep, size, pDst, dstStep, pHistory, pParams);
}

}  // namespace fk

using namespace fk;

// The frame as one plane of 3*width samples, filtered with the defaults into
// a scratch image and copied back. The edge map is cleared and its first byte
// takes the 16x16 edge test of the frame's top-left corner when the frame
// holds one. When a scratch allocation fails the frame is left as it was.
extern "C" FK_API void EffectDenoiseCAST(uint8_t* current, const uint8_t* previous, int32_t width,
                                         int32_t height, int32_t step, DenoiseCASTReserved) {
  IppiDenoiseCAST params;
  ippiFilterDenoiseCASTInit(&params);
  const PlaneView plane = PlaneWithStep(current, width, height, step);
  int32_t scratchStep = 0, mapStep = 0;
  uint8_t* scratch = denoise::ScratchImageC3(width, height, &scratchStep);
  uint8_t* map = denoise::ScratchImageC1(plane.size.width, height, &mapStep);
  if (scratch != nullptr && map != nullptr) {
    ipp::ippiSet_8u_C1R(0, map, mapStep, plane.size);
    if (current != nullptr && plane.size.width >= 16 && height >= 16)
      ippiEdgesDetect16x16_8u_C1R(current, uint32_t(step), 64, 64, map);
    const IppStatus filtered = ippiFilterDenoiseCAST_8u_C1R(current, previous, step, map, mapStep,
                                                            plane.size, scratch, scratchStep, nullptr,
                                                            &params);
    if (filtered == ippStsNoErr)
      ipp::ippiCopy_8u_C3R(scratch, scratchStep, current, step, IppiSize{width, height});
  }
  ipp::ippiFree(scratch);
  ipp::ippiFree(map);
}
