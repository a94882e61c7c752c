// Chroma key and colour key. The chroma key blends the pixels of an RGB24
// frame in which one channel dominates toward a background, by a weight the
// host's table gives for how strongly it dominates; the colour key replaces
// the pixels of one fixed colour.
#include <algorithm>

#include "framekit.h"
#include "frame/frame.h"
#include "frame/layout.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk, ChromaKeyBlendRGB24);

namespace fk {
namespace {

constexpr int32_t kFirstDistance = 2, kLastDistance = 510;

double& Weight(ChromaAlphaMap& map, int32_t d) { return map.alpha[d - kFirstDistance]; }
double Weight(const ChromaAlphaMap& map, int32_t d) { return map.alpha[d - kFirstDistance]; }

// 1.0 up to low, falling linearly to 0.0 at high. The differences are taken
// in double, where no threshold overflows them.
void ChromaKeyBuildAlphaTable(ChromaAlphaMap& map, int32_t low, int32_t high) {
  map.low = low;
  map.high = high;
  for (int32_t d = kFirstDistance; d <= kLastDistance; ++d)
    Weight(map, d) = d <= low ? 1.0 : d >= high ? 0.0 : (double(high) - d) / (double(high) - double(low));
}

// The key byte of a channel code (1 green, 2 blue, anything else red) and
// the runs of weights 1.0 from the first distance and 0.0 to the last.
ChromaKeyPlan PlanChromaKey(const ChromaAlphaMap& map, int32_t keyChannel) {
  ChromaKeyPlan plan{&map, keyChannel == 1 ? 1 : keyChannel == 2 ? 0 : 2, kFirstDistance - 1, kLastDistance + 1};
  while (plan.keepUpTo < kLastDistance && Weight(map, plan.keepUpTo + 1) == 1.0) ++plan.keepUpTo;
  while (plan.backgroundFrom - 1 > plan.keepUpTo && Weight(map, plan.backgroundFrom - 1) == 0.0)
    --plan.backgroundFrom;
  return plan;
}

// Pixels a kernel call takes: a count that fits in int32, of whole blocks.
constexpr int64_t kPiece = int64_t(1) << 24;

void ChromaKeyBlendRGB24Body(uint8_t* frame, int32_t width, int32_t height, const uint8_t* background,
                             int32_t keyChannel, const ChromaAlphaMap& map) {
  const ChromaKeyPlan plan = PlanChromaKey(map, keyChannel);
  const int64_t pixels = int64_t(width) * height;
  for (int64_t at = 0; at < pixels; at += kPiece)
    ChromaKeyBlendRGB24(frame + kRgb24Bytes * at, background + kRgb24Bytes * at,
                        int32_t(std::min(kPiece, pixels - at)), plan);
}

}  // namespace
}  // namespace fk

using namespace fk;

extern "C" {

FK_API void ChromaKeyLoadAlphaMap(ChromaAlphaMap* map, int32_t low, int32_t high) {
  if (map != nullptr) ChromaKeyBuildAlphaTable(*map, low, high);
}

FK_API void ChromaKey(uint8_t* frame, int32_t width, int32_t height, const uint8_t* background,
                      const ChromaAlphaMap* map, void* /*spare1*/, void* /*spare2*/, int32_t keyChannel) {
  if (frame == nullptr || background == nullptr || map == nullptr || width < 1 || height < 1) return;
  ChromaKeyBlendRGB24Body(frame, width, height, background, keyChannel, *map);
}

FK_API IppStatus ColorKeyRGB24(const uint8_t* src1, int32_t src1Step, const uint8_t* src2, int32_t src2Step,
                               uint8_t* dst, int32_t dstStep, int32_t width, int32_t height) {
  static constexpr uint8_t kKey[3] = {0x21, 0x97, 0x36};
  return ipp::ippiCompColorKey_8u_C3R(src1, src1Step, src2, src2Step, dst, dstStep, IppiSize{width, height}, kKey);
}

}  // extern "C"
