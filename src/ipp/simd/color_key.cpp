// Colour-key composition of three-byte pixels, compiled once per target.
//
// The vector blocks split each group of 16 pixels into byte planes, compare
// the planes with the key, and spread the pixels' verdicts back over their
// three bytes to choose between the two sources.
#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

// Pixels x0..x1-1. Each pixel is read whole before it is written, so dst
// may be either source.
void ColorKeyPortable(const Ipp8u* src1, const Ipp8u* src2, Ipp8u* dst, int32_t x0, int32_t x1,
                      const Ipp8u key[3]) {
  for (int64_t x = x0; x < x1; ++x) {
    const Ipp8u* a = src1 + 3 * x;
    const Ipp8u* from = a[0] == key[0] && a[1] == key[1] && a[2] == key[2] ? src2 + 3 * x : a;
    const Ipp8u b0 = from[0], b1 = from[1], b2 = from[2];
    Ipp8u* d = dst + 3 * x;
    d[0] = b0;
    d[1] = b1;
    d[2] = b2;
  }
}

#if defined(__SSSE3__)
template <typename V>
void ColorKeyBlocks(const Ipp8u* src1, const Ipp8u* src2, Ipp8u* dst, int32_t x0, int32_t x1,
                    const Ipp8u key[3]) {
  constexpr int32_t kPixels = 16 * int32_t(sizeof(V) / 16);
  const V k0 = Splat8(V{}, key[0]), k1 = Splat8(V{}, key[1]), k2 = Splat8(V{}, key[2]);
  const Pixels3<V> px;
  for (int64_t x = x0; x < x1; x += kPixels) {
    V a[3], b[3], planes[3], hit[3];
    LoadGroups3(src1 + 3 * x, a);
    LoadGroups3(src2 + 3 * x, b);
    px.Split(a, planes);
    px.Spread(And(And(CmpEq8(planes[0], k0), CmpEq8(planes[1], k1)), CmpEq8(planes[2], k2)), hit);
    const V out[3] = {Select(hit[0], b[0], a[0]), Select(hit[1], b[1], a[1]), Select(hit[2], b[2], a[2])};
    StoreGroups3(dst + 3 * x, out);
  }
}
#endif

void ColorKeyRow(const Ipp8u* src1, const Ipp8u* src2, Ipp8u* dst, int32_t width, const Ipp8u key[3]) {
#if defined(__SSSE3__)
  fk::RowWithScalarTail<16 * kWideLanes>(
      width, [&](int32_t x0, int32_t x1) { ColorKeyBlocks<VWide>(src1, src2, dst, x0, x1, key); },
      [&](int32_t x0, int32_t x1) { ColorKeyPortable(src1, src2, dst, x0, x1, key); });
#else
  ColorKeyPortable(src1, src2, dst, 0, width, key);
#endif
}

}  // namespace

IppStatus ippiCompColorKey_8u_C3R(const Ipp8u* src1, int32_t src1Step, const Ipp8u* src2, int32_t src2Step,
                                  Ipp8u* dst, int32_t dstStep, IppiSize roi, const Ipp8u key[3]) {
  if (fk::AnyNull(src1, src2, dst, key)) return ippStsNullPtrErr;
  if (fk::EmptySize(roi)) return ippStsSizeErr;
  if (src1Step < 1 || src2Step < 1 || dstStep < 1) return ippStsStepErr;
  fk::ForEachRow(
      roi.height, [&](const Ipp8u* a, const Ipp8u* b, Ipp8u* d) { ColorKeyRow(a, b, d, roi.width, key); },
      fk::Rows<const Ipp8u>{src1, src1Step}, fk::Rows<const Ipp8u>{src2, src2Step},
      fk::Rows<Ipp8u>{dst, dstStep});
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
