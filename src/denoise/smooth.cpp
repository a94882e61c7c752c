// Dispatch entry of the edge-preserving smoothing and its exported front end.
#include "denoise/denoise.h"

#include <cstdlib>

#include "denoise/scratch.h"
#include "dispatch/dispatch.h"
#include "common/plane_view.h"
#include "ipp/ipp.h"

// Level 0 the generic body; every higher level a vector body of its own.
FK_SIMD_TABLE(fk, ippiFilterDenoiseSmooth_8u_C1R);

using namespace fk;

// The packed frame as one plane, smoothed into a scratch image and copied
// back when the smoothing succeeded; otherwise the frame stays as it was.
extern "C" FK_API void EffectDenoiseSNR(uint8_t* frame, int32_t width, int32_t height, uint8_t* /*spare*/,
                                        int32_t threshold) {
  const PlaneView plane = PackedPlane(frame, width, height);
  if (plane.size.width < 1 || height < 1) return;
  int32_t step = 0;
  uint8_t* scratch = denoise::ScratchImageC3(width, height, &step);
  const uint64_t bytes = DenoiseSmoothBufferSize(plane.size.width, height);
  uint8_t* work = bytes <= SIZE_MAX ? static_cast<uint8_t*>(denoise::ScratchMalloc(size_t(bytes))) : nullptr;
  const IppiRect whole{0, 0, plane.size.width, height};
  if (ippiFilterDenoiseSmooth_8u_C1R(frame, plane.step, scratch, step, plane.size, whole, threshold, work) ==
      ippStsNoErr)
    ipp::ippiCopy_8u_C3R(scratch, step, frame, plane.step, IppiSize{width, height});
  ipp::ippiFree(scratch);
  std::free(work);
}
