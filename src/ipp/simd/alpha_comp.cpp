// Alpha composition, compiled once per target.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"
#include "common/checks.h"

#include "common/vec.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

// n / 255 rounded, for 0 <= n <= 255 * 255.
inline uint32_t Div255(uint32_t n) { return (n + (n >> 8) + 1) >> 8; }

#if defined(__SSE3__)
// Each pixel's lane 3 copied to its four lanes (two pixels of 16-bit lanes
// in each 128-bit lane).
inline V128 SpreadAlpha(V128 v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
#if defined(__AVX2__)
inline V256 SpreadAlpha(V256 v) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
#endif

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

// Whole registers of pixels from pixel i on; returns the first pixel not
// done. Every step works within 128-bit lanes, four pixels each.
template <typename V>
int32_t OverBlocks(const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d, int32_t width, int32_t i) {
  constexpr int32_t kPixels = int32_t(sizeof(V)) / 4;
  const V zero = Zero(V{}), opaque = Splat32(V{}, int32_t(0xFF000000u));
  for (; i + kPixels <= width; i += kPixels) {
    const V p1 = Load(s1 + 4 * i, V{}), p2 = Load(s2 + 4 * i, V{});
    const V q1 = Or(p1, opaque), q2 = Or(p2, opaque);
    const V lo = Over2(UnpackLo8(q1, zero), UnpackLo8(q2, zero), SpreadAlpha(UnpackLo8(p1, zero)),
                       SpreadAlpha(UnpackLo8(p2, zero)));
    const V hi = Over2(UnpackHi8(q1, zero), UnpackHi8(q2, zero), SpreadAlpha(UnpackHi8(p1, zero)),
                       SpreadAlpha(UnpackHi8(p2, zero)));
    Store(d + 4 * i, PackUs16(lo, hi));
  }
  return i;
}
#endif

// One row of src1 over src2. Every pixel is read whole before it is
// written, so dst may be either source.
void OverRow(const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d, int32_t width) {
  int32_t i = 0;
#if defined(__AVX2__)
  i = OverBlocks<V256>(s1, s2, d, width, i);
#endif
#if defined(__SSE3__)
  i = OverBlocks<V128>(s1, s2, d, width, i);
#endif
  for (; i < width; ++i) {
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
