// Alpha composition, compiled once per target.
#include "dispatch/dispatch.h"
#include "ipp/alpha_comp.h"
#include "ipp/checks.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

// n / 255 rounded, for 0 <= n <= 255 * 255.
inline uint32_t Div255(uint32_t n) { return (n + (n >> 8) + 1) >> 8; }

// One row of src1 over src2. Every pixel is read whole before it is
// written, so dst may be either source.
void OverRow(const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d, int32_t width) {
  for (int32_t i = 0; i < width; ++i) {
    const uint32_t a1 = s1[4 * i + 3], a2 = s2[4 * i + 3], rest = 255 - a1;
    uint32_t out[4];
    for (int k = 0; k < 3; ++k)
      out[k] = Div255(uint32_t(s1[4 * i + k]) * a1) + Div255(Div255(uint32_t(s2[4 * i + k]) * a2) * rest);
    out[3] = a1 + Div255(a2 * rest);
    for (int k = 0; k < 4; ++k) d[4 * i + k] = Ipp8u(out[k]);
  }
}

}  // namespace

IppStatus ippiAlphaComp_8u_AC4R(const Ipp8u* src1, int32_t src1Step, const Ipp8u* src2,
                                int32_t src2Step, Ipp8u* dst, int32_t dstStep, IppiSize size,
                                int32_t alphaType) {
  if (AnyNull(src1, src2, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  if (alphaType != ippAlphaOver) return ippStsAlphaTypeErr;
  for (int32_t y = 0; y < size.height; ++y)
    OverRow(Row(src1, src1Step, y), Row(src2, src2Step, y), Row(dst, dstStep, y), size.width);
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
