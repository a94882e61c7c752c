// Dispatch entries of the CAST denoiser and its exported front end.
#include "denoise/denoise.h"

#include "denoise/scratch.h"
#include "dispatch/dispatch.h"
#include "common/plane_view.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk, ippiFilterDenoiseCASTInit);
// Level 0 the plain test; every higher level its own build of the vector test.
FK_SIMD_TABLE(fk, ippiEdgesDetect16x16_8u_C1R);
FK_SIMD_TABLE(fk, ippiFilterDenoiseCAST_8u_C1R);

using namespace fk;

// The frame as one plane of 3*width samples, filtered with the defaults into
// a scratch image and copied back. The edge map is cleared and its first byte
// takes the 16x16 edge test of the frame's top-left corner when the frame
// holds one. When a scratch allocation fails the frame is left as it was.
extern "C" FK_API void EffectDenoiseCAST(uint8_t* current, const uint8_t* previous, int32_t width,
                                         int32_t height, int32_t step, DenoiseCASTReserved) {
  const PlaneView plane = PlaneWithStep(current, width, height, step);
  // Rows that overlap (a negative step included) are refused as the image
  // layer refuses a bad step: nothing is read or written.
  if (step < plane.size.width) return;
  IppiDenoiseCAST params;
  ippiFilterDenoiseCASTInit(&params);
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
