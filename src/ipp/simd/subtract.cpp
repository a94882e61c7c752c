// Saturating subtraction of three-byte images, compiled once per target.
// With scale 0 (the case the frame effects use) every build subtracts whole
// registers with unsigned saturation; other scales take the portable rule.
// The destination is also a source, so a row's tail is finished by the
// portable rule rather than by an overlapping block.
#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

// max(0, d - s) scaled by 2^-scale, rounding half to even, saturated.
Ipp8u ScaledDifference(Ipp8u d, Ipp8u s, int32_t scale) {
  int32_t v = d > s ? d - s : 0;
  if (scale > 0) {
    if (scale > 9) return 0;  // v / 2^scale < 1/2
    const int32_t half = 1 << (scale - 1);
    const int32_t q = v >> scale, r = v & ((1 << scale) - 1);
    v = q + ((r > half || (r == half && (q & 1))) ? 1 : 0);
  } else if (scale < 0) {
    v = scale <= -8 ? (v ? 255 : 0) : v << -scale;
  }
  return Ipp8u(v > 255 ? 255 : v);
}

void SubRowPortable(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1, int32_t scale) {
  for (int32_t x = x0; x < x1; ++x) d[x] = ScaledDifference(d[x], s[x], scale);
}

template <typename V>
void SubBlocks(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1) {
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V)))
    Store(d + x, SubsU8(Load(d + x, V{}), Load(s + x, V{})));
}

}  // namespace

IppStatus ippiSub_8u_C3IRSfs(const Ipp8u* src, int32_t srcStep, Ipp8u* srcDst, int32_t srcDstStep,
                             IppiSize size, int32_t scale) {
  if (AnyNull(src, srcDst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  const int64_t rowBytes = int64_t(size.width) * 3;
  if (rowBytes > INT32_MAX) return ippStsSizeErr;
  const int32_t n = int32_t(rowBytes);
  fk::ForEachRow(
      size.height,
      [&](const Ipp8u* s, Ipp8u* d) {
        if (scale != 0) return SubRowPortable(s, d, 0, n, scale);
        fk::RowWithScalarTail<kWideBytes>(
            n, [&](int32_t x0, int32_t x1) { SubBlocks<VWide>(s, d, x0, x1); },
            [&](int32_t x0, int32_t x1) { SubRowPortable(s, d, x0, x1, 0); });
      },
      fk::Rows{src, srcStep}, fk::Rows{srcDst, srcDstStep});
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
