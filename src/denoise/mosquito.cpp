// Dispatch entries of the mosquito-noise filter and its exported front end.
#include "common/checks.h"
#include "common/plane_view.h"
#include "denoise/denoise.h"
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk, ippiFilterDenoiseMosquitoInitAlloc_8u_C1);
// Level 0 block by block; every higher level a register of blocks at a time
// where the destination lies apart from the sources.
FK_SIMD_TABLE(fk, ippiFilterDenoiseMosquito_8u_C1R);
FK_SIMD_TABLE(fk, MosquitoFilterBlocks);
FK_SIMD_TABLE(fk, MosquitoSmoothPixel);
FK_SIMD_TABLE(fk, MosquitoSpatialMedian);
FK_SIMD_TABLE(fk, MosquitoSpatioTemporalMedian);
FK_SIMD_TABLE(fk, MosquitoMeanMedian);

namespace fk {
namespace {

// Free variants A and B release alike.
template <int Variant>
IppStatus FreeMosquitoState(IppiDenoiseMosquitoState_8u_C1* pState) {
  if (pState == nullptr || pState->pAlloc == nullptr) return ippStsNullPtrErr;
  ipp::ippsFree(pState->pAlloc);
  return ippStsNoErr;
}

}  // namespace
}  // namespace fk

// Free: variant A everywhere except levels 2 and 3.
FK_TABLE(fk, ippiFilterDenoiseMosquitoFree_8u_C1, fk::FreeMosquitoState<0>, fk::FreeMosquitoState<0>,
         fk::FreeMosquitoState<1>, fk::FreeMosquitoState<1>, fk::FreeMosquitoState<0>, fk::FreeMosquitoState<0>,
         fk::FreeMosquitoState<0>);

// The frames as planes of 3*width samples with the caller's steps, the
// whole plane filtered into the destination through a state made for the
// call. A state that cannot be made, or a frame the filter refuses, returns
// its status and leaves the destination untouched.
extern "C" FK_API IppStatus EffectDenoiseMosquito(const uint8_t* pCur, const uint8_t* pPrev, const uint8_t* /*pSpare*/,
                                                  uint8_t* pDst, int32_t width, int32_t height, int32_t srcStep,
                                                  int32_t dstStep) {
  using namespace fk;
  if (AnyNull(pCur, pPrev, pDst)) return ippStsNullPtrErr;
  const IppiSize plane = PlaneWithStep(pCur, width, height, srcStep).size;
  IppiDenoiseMosquitoState_8u_C1* state = nullptr;
  const IppStatus made = ippiFilterDenoiseMosquitoInitAlloc_8u_C1(&state, plane);
  if (made != ippStsNoErr) return made;
  const uint8_t* frames[2] = {pPrev, pCur};
  const IppStatus filtered = ippiFilterDenoiseMosquito_8u_C1R(frames, srcStep, pDst, dstStep, plane,
                                                              IppiRect{0, 0, plane.width, plane.height}, state);
  const IppStatus freed = ippiFilterDenoiseMosquitoFree_8u_C1(state);
  return filtered != ippStsNoErr ? filtered : freed;
}
