// Dispatch entries of the adaptive denoiser and its exported front end.
#include "common/checks.h"
#include "common/plane_view.h"
#include "denoise/denoise.h"
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk, ippiFilterDenoiseAdaptiveInitAlloc_8u_C1);
FK_SIMD_TABLE(fk, ippiFilterDenoiseAdaptive_8u_C1R);
FK_SIMD_TABLE(fk, DenoiseAdaptiveWindow);
// Level 0 pixel by pixel; every higher level a register of pixels at a time.
FK_SIMD_TABLE(fk, DenoiseAdaptiveUnitMask);

namespace fk {
namespace {

// Free variants A and B release alike.
template <int Variant>
IppStatus FreeAdaptiveState(IppiDenoiseAdaptiveState_8u_C1* pState) {
  if (pState == nullptr) return ippStsNullPtrErr;
  if (pState->pTable != nullptr) {
    ipp::ippsFree(pState->pTable);
    pState->pTable = nullptr;
  }
  ipp::ippsFree(pState);
  return ippStsNoErr;
}

// The window of the front end: 3x3, the one mask that keeps its table and
// its work small.
constexpr IppiSize kFrontEndMask{1, 1};

}  // namespace
}  // namespace fk

// Free: variant A everywhere except levels 2 and 3.
FK_TABLE(fk, ippiFilterDenoiseAdaptiveFree_8u_C1, fk::FreeAdaptiveState<0>, fk::FreeAdaptiveState<0>,
         fk::FreeAdaptiveState<1>, fk::FreeAdaptiveState<1>, fk::FreeAdaptiveState<0>, fk::FreeAdaptiveState<0>,
         fk::FreeAdaptiveState<0>);

// The frames as planes of 3*width samples with the caller's steps, the
// whole plane filtered with a 3x3 window into the destination. A state that
// cannot be made, or a call the filter refuses, returns its status and
// leaves the destination untouched.
extern "C" FK_API IppStatus EffectDenoiseAdaptive(const uint8_t* next, const uint8_t* current,
                                                  const uint8_t* previous, uint8_t* destination, int32_t width,
                                                  int32_t height, int32_t srcStep, int32_t dstStep,
                                                  uint8_t threshold, uint8_t blurFlag) {
  using namespace fk;
  if (AnyNull(next, current, previous, destination)) return ippStsNullPtrErr;
  const IppiSize plane = PlaneWithStep(current, width, height, srcStep).size;
  IppiDenoiseAdaptiveState_8u_C1* state = nullptr;
  const IppStatus made = ippiFilterDenoiseAdaptiveInitAlloc_8u_C1(&state, plane, kFrontEndMask);
  if (made != ippStsNoErr) {
    // A state whose table could not be allocated still holds its block.
    if (state != nullptr) ippiFilterDenoiseAdaptiveFree_8u_C1(state);
    return made;
  }
  const uint8_t* frames[3] = {previous, current, next};
  const IppStatus filtered =
      ippiFilterDenoiseAdaptive_8u_C1R(frames, srcStep, destination, dstStep, plane, IppiRect{0, 0, plane.width, plane.height},
                                       kFrontEndMask, int32_t(threshold), int32_t(blurFlag), state);
  const IppStatus freed = ippiFilterDenoiseAdaptiveFree_8u_C1(state);
  return filtered != ippStsNoErr ? filtered : freed;
}
