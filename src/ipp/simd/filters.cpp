// Fixed-kernel filters, compiled once per target.
#include <algorithm>

#include "common/vec.h"
#include "dispatch/dispatch.h"
#include "common/checks.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

inline uint8_t Lowpass3x3(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t x) {
  const int sum = up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + mid[x] + mid[x + 1] + down[x - 1] +
                  down[x] + down[x + 1];
  return uint8_t(((sum + 5) * 455) >> 12);
}

#if defined(__SSE3__)
// (s + 5) * 455 >> 12 as the high half of (s + 5) * 7280.
template <typename V>
inline V ScaleHalf(V sum) {
  return MulhiU16(Add16(sum, Splat16(sum, 5)), Splat16(sum, 455 * 16));
}

template <typename V>
inline void LowpassV(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* d) {
  V lo = Zero(V{}), hi = Zero(V{});
  const uint8_t* rows[3] = {up, mid, down};
  for (const uint8_t* r : rows) {
    for (int dx = -1; dx <= 1; ++dx) {
      const V v = Load(r + dx, V{});
      lo = Add16(lo, WidenLo(v));
      hi = Add16(hi, WidenHi(v));
    }
  }
  Store(d, PackUs16(ScaleHalf(lo), ScaleHalf(hi)));
}
#endif

}  // namespace

IppStatus ippiFilterLowpass_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                   IppiSize size, int32_t mask) {
  if (AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  if (mask != ippMskSize3x3) return ippStsMaskSizeErr;
  for (int32_t y = 0; y < size.height; ++y) {
    const uint8_t* mid = Row(pSrc, srcStep, y);
    const uint8_t* up = mid - int64_t(srcStep);
    const uint8_t* down = mid + int64_t(srcStep);
    uint8_t* d = Row(pDst, dstStep, y);
    int32_t x = 0;
#if defined(__SSE3__)
    for (; x + kWideBytes <= size.width; x += kWideBytes) LowpassV<VWide>(up + x, mid + x, down + x, d + x);
    if (x + 16 <= size.width) {
      LowpassV<V128>(up + x, mid + x, down + x, d + x);
      x += 16;
    }
#endif
    for (; x < size.width; ++x) d[x] = Lowpass3x3(up, mid, down, x);
  }
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
