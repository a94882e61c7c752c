// Alpha composition, compiled once per target.
#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

// n / 255 rounded, for 0 <= n <= 255 * 255.
inline uint32_t Div255(uint32_t n) { return (n + (n >> 8) + 1) >> 8; }

// Pixels [x0, x1) of src1 over src2.
void OverPortable(const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d, int32_t x0, int32_t x1) {
  for (int32_t i = x0; i < x1; ++i) {
    const uint32_t a1 = s1[4 * i + 3], a2 = s2[4 * i + 3], rest = 255 - a1;
    uint32_t out[4];
    for (int k = 0; k < 3; ++k)
      out[k] = Div255(uint32_t(s1[4 * i + k]) * a1) + Div255(Div255(uint32_t(s2[4 * i + k]) * a2) * rest);
    out[3] = a1 + Div255(a2 * rest);
    for (int k = 0; k < 4; ++k) d[4 * i + k] = Ipp8u(out[k]);
  }
}

// Div255 on uint16 lanes (every intermediate fits 16 bits).
template <typename V>
inline V Div255(V n) {
  return Srli16<8>(Add16(Add16(n, Srli16<8>(n)), Splat16(n, 1)));
}

// Pixels as 16-bit lanes. With the alpha bytes of both sources set to 255
// in their own lanes, the colour formula gives the alpha formula in lane 3:
// div255(255 * a1) = a1 and div255(div255(255 * a2) * (255 - a1)) =
// div255(a2 * (255 - a1)).
template <typename V>
inline V Over2(V s1, V s2, V a1, V a2) {
  const V rest = Sub16(Splat16(a1, 255), a1);
  return Add16(Div255(Mullo16(s1, a1)), Div255(Mullo16(Div255(Mullo16(s2, a2)), rest)));
}

// Whole registers of pixels [x0, x1). Every step works within 128-bit lanes,
// four pixels each, with each pixel's alpha spread over its four lanes.
template <typename V>
void OverBlocks(const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d, int32_t x0, int32_t x1) {
  const V opaque = Splat32(V{}, int32_t(0xFF000000u));
  for (int32_t i = x0; i < x1; i += int32_t(sizeof(V)) / 4) {
    const V p1 = Load(s1 + 4 * i, V{}), p2 = Load(s2 + 4 * i, V{});
    const V q1 = Or(p1, opaque), q2 = Or(p2, opaque);
    const V lo = Over2(WidenLo(q1), WidenLo(q2), SpreadWord<3>(WidenLo(p1)), SpreadWord<3>(WidenLo(p2)));
    const V hi = Over2(WidenHi(q1), WidenHi(q2), SpreadWord<3>(WidenHi(p1)), SpreadWord<3>(WidenHi(p2)));
    Store(d + 4 * i, PackUs16(lo, hi));
  }
}

// One row of src1 over src2. Every pixel is read whole before it is
// written, so dst may be either source; the tail therefore follows the
// blocks.
void OverRow(const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d, int32_t width) {
  fk::RowWithScalarTail<kWideBytes / 4>(
      width, [&](int32_t x0, int32_t x1) { OverBlocks<VWide>(s1, s2, d, x0, x1); },
      [&](int32_t x0, int32_t x1) { OverPortable(s1, s2, d, x0, x1); });
}

}  // namespace

IppStatus ippiAlphaComp_8u_AC4R(const Ipp8u* src1, int32_t src1Step, const Ipp8u* src2, int32_t src2Step,
                                Ipp8u* dst, int32_t dstStep, IppiSize size, int32_t alphaType) {
  if (AnyNull(src1, src2, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  if (alphaType != ippAlphaOver) return ippStsAlphaTypeErr;
  fk::ForEachRow(
      size.height, [&](const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d) { OverRow(s1, s2, d, size.width); },
      fk::Rows{src1, src1Step}, fk::Rows{src2, src2Step}, fk::Rows{dst, dstStep});
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
