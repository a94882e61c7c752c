// EffectDeinterlaceCAVT and the dispatch entry of its filter.
#include "deinterlace/deinterlace.h"
#include "common/plane_view.h"
#include "ipp/ipp.h"

// Levels 0 and 1 run the formula sample by sample, 2 and 3 share the SSSE3
// build, 4 SSE4.1, 5 AVX (128-bit), 6 AVX2.
FK_SIMD_TABLE(fk, ippiDeinterlaceFilterCAVT_8u_C1R);

extern "C" FK_API IppStatus EffectDeinterlaceCAVT(uint8_t* frame, int32_t width, int32_t height,
                                                  uint8_t* scratch, uint16_t threshold) {
  const fk::PlaneView src = fk::PackedPlane(frame, width, height);
  const fk::PlaneView dst = fk::PackedPlane(scratch, width, height);
  const IppStatus filtered =
      fk::ippiDeinterlaceFilterCAVT_8u_C1R(src.base, src.step, dst.base, dst.step, threshold, src.size);
  // A frame the filter refuses stays as it was.
  if (filtered != ippStsNoErr) return filtered;
  return fk::ipp::ippiCopy_8u_C3R(dst.base, dst.step, src.base, src.step, IppiSize{width, height});
}
