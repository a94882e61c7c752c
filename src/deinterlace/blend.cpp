// EffectDeinterlaceBlend and the dispatch entry of the blend deinterlacer.
#include <cstddef>

#include "deinterlace/deinterlace.h"
#include "common/plane_view.h"

static_assert(sizeof(BlendParams) == 24 && offsetof(BlendParams, constants) == 8,
              "BlendParams is the host's 24-byte block");

// Level 0 the byte-by-byte baseline; levels 1 to 6 the vector variant built
// for SSE3, SSSE3 (levels 2 and 3), SSE4.1, AVX and AVX2.
FK_SIMD_TABLE(fk, ippiDeinterlaceBlend_8u_C1);

extern "C" FK_API int32_t EffectDeinterlaceBlend(uint8_t* pNext, uint8_t* pCur, uint8_t* pPrev, uint8_t* pDst,
                                                 int32_t width, int32_t height, int32_t srcStep, int32_t dstStep,
                                                 const BlendParams* pParams) {
  using namespace fk;
  if (pParams == nullptr) return ippStsNullPtrErr;
  // InitAlloc sorts and clamps these; the host's block is never written.
  int32_t thresholds[2] = {pParams->thresholds[0], pParams->thresholds[1]};
  double constants[2] = {pParams->constants[0], pParams->constants[1]};
  // The frames as one plane of bytes with the host's steps.
  const IppiSize plane = PlaneWithStep(pCur, width, height, srcStep).size;

  IppiDeinterlaceBlendState_8u_C1* state = nullptr;
  const IppStatus made = ippiDeinterlaceBlendInitAlloc_8u_C1(plane, thresholds, constants, &state);
  // A failed InitAlloc has released whatever it allocated and left no state.
  if (made != ippStsNoErr) return made;
  const uint8_t* frames[3] = {pPrev, pCur, pNext};
  const IppStatus blended = ippiDeinterlaceBlend_8u_C1(frames, srcStep, pDst, dstStep, plane, 1, 0, 1, state);
  const IppStatus freed = ippiDeinterlaceBlendFree_8u_C1(state);
  return blended != ippStsNoErr ? blended : freed;
}
