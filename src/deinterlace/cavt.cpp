// EffectDeinterlaceCAVT and the dispatch entry of its filter.
#include "deinterlace/deinterlace.h"
#include "common/plane_view.h"
#include "ipp/ipp.h"

// Every level its own build (2 and 3 share the SSSE3 one), 16 samples a
// step, 32 in the AVX2 build.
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
