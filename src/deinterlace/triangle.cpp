// EffectDeinterlaceTriangle and the dispatch entry of its filter.
#include "deinterlace/deinterlace.h"
#include "common/plane_view.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk, ippiDeinterlaceFilterTriangle_8u_C1R);

namespace fk {

// Filters into scratch and then copies back, because each output row needs the unfiltered rows
// above and below it; filtering in place would feed row r-1's result into row r. Scratch must
// therefore not overlap the frame.
IppStatus EffectDeinterlaceTriangleBody(uint8_t* frame, IppiSize size, int32_t frameStep,
                                        uint8_t* scratch, int32_t scratchStep,
                                        uint32_t centreWeight) {
  const PlaneView src = PlaneWithStep(frame, size.width, size.height, frameStep);
  const PlaneView dst = PlaneWithStep(scratch, size.width, size.height, scratchStep);
  // The combined layout equals no single slice value, so the filter copies rows 0 and height-1 and
  // filters those between. A centreWeight of 128 gives each neighbour 64.
  const IppStatus filtered = ippiDeinterlaceFilterTriangle_8u_C1R(
      src.base, src.step, dst.base, dst.step, src.size, centreWeight, IPP_UPPER | IPP_CENTER | IPP_LOWER);
  // A frame the filter refuses stays as it was.
  if (filtered != ippStsNoErr) return filtered;
  return ipp::ippiCopy_8u_C3R(dst.base, dst.step, src.base, src.step, size);
}

}  // namespace fk

extern "C" FK_API IppStatus EffectDeinterlaceTriangle(uint8_t* frame, int32_t width, int32_t height,
                                                      uint8_t* scratch, uint32_t centreWeight) {
  // One step serves both buffers, so scratch needs the frame's row spacing.
  const int32_t step = fk::PlaneWidth(width);
  return fk::EffectDeinterlaceTriangleBody(frame, IppiSize{width, height}, step, scratch, step,
                                           centreWeight);
}
