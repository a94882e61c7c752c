// Alpha composition, compiled once per target.
#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "dispatch/dispatch.h"
#include "ipp/alpha_comp.h"
#include "ipp/checks.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

// n / 255 rounded, for 0 <= n <= 255 * 255.
inline uint32_t Div255(uint32_t n) { return (n + (n >> 8) + 1) >> 8; }

// The same on eight uint16 lanes (every intermediate fits 16 bits).
inline __m128i Div255(__m128i n) {
  const __m128i t = _mm_add_epi16(_mm_add_epi16(n, _mm_srli_epi16(n, 8)), _mm_set1_epi16(1));
  return _mm_srli_epi16(t, 8);
}

// Each pixel's lane 3 copied to its four lanes (two pixels of 16-bit lanes).
inline __m128i SpreadAlpha(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Two pixels as 16-bit lanes. With the alpha bytes of both sources set to
// 255 in their own lanes, the colour formula gives the alpha formula in
// lane 3: div255(255 * a1) = a1 and div255(div255(255 * a2) * (255 - a1))
// = div255(a2 * (255 - a1)).
inline __m128i Over2(__m128i s1, __m128i s2, __m128i a1, __m128i a2) {
  const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), a1);
  const __m128i top = Div255(_mm_mullo_epi16(s1, a1));
  const __m128i under = Div255(_mm_mullo_epi16(Div255(_mm_mullo_epi16(s2, a2)), rest));
  return _mm_add_epi16(top, under);
}

#if defined(__AVX2__)
// The same on 256-bit registers: every step works within 128-bit lanes, so
// each lane does what the 16-byte form does to its four pixels.
inline __m256i Div255(__m256i n) {
  const __m256i t = _mm256_add_epi16(_mm256_add_epi16(n, _mm256_srli_epi16(n, 8)), _mm256_set1_epi16(1));
  return _mm256_srli_epi16(t, 8);
}
inline __m256i SpreadAlpha(__m256i v) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
inline __m256i Over2(__m256i s1, __m256i s2, __m256i a1, __m256i a2) {
  const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), a1);
  const __m256i top = Div255(_mm256_mullo_epi16(s1, a1));
  const __m256i under = Div255(_mm256_mullo_epi16(Div255(_mm256_mullo_epi16(s2, a2)), rest));
  return _mm256_add_epi16(top, under);
}
// Eight pixels a step from the start of the row; returns the first pixel
// not done.
int32_t OverBlocks8(const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d, int32_t width) {
  const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
  int32_t i = 0;
  for (; i + 8 <= width; i += 8) {
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s1 + 4 * i));
    const __m256i p2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s2 + 4 * i));
    const __m256i q1 = _mm256_or_si256(p1, opaque), q2 = _mm256_or_si256(p2, opaque);
    const __m256i lo1 = _mm256_unpacklo_epi8(p1, zero), hi1 = _mm256_unpackhi_epi8(p1, zero);
    const __m256i lo2 = _mm256_unpacklo_epi8(p2, zero), hi2 = _mm256_unpackhi_epi8(p2, zero);
    const __m256i lo = Over2(_mm256_unpacklo_epi8(q1, zero), _mm256_unpacklo_epi8(q2, zero), SpreadAlpha(lo1),
                             SpreadAlpha(lo2));
    const __m256i hi = Over2(_mm256_unpackhi_epi8(q1, zero), _mm256_unpackhi_epi8(q2, zero), SpreadAlpha(hi1),
                             SpreadAlpha(hi2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}
#endif

// One row of src1 over src2. Every pixel is read whole before it is
// written, so dst may be either source.
void OverRow(const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d, int32_t width) {
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int32_t(0xFF000000u));
  int32_t i = 0;
#if defined(__AVX2__)
  i = OverBlocks8(s1, s2, d, width);
#endif
  for (; i + 4 <= width; i += 4) {
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + 4 * i));
    const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + 4 * i));
    const __m128i q1 = _mm_or_si128(p1, opaque), q2 = _mm_or_si128(p2, opaque);
    const __m128i lo1 = _mm_unpacklo_epi8(p1, zero), hi1 = _mm_unpackhi_epi8(p1, zero);
    const __m128i lo2 = _mm_unpacklo_epi8(p2, zero), hi2 = _mm_unpackhi_epi8(p2, zero);
    const __m128i lo = Over2(_mm_unpacklo_epi8(q1, zero), _mm_unpacklo_epi8(q2, zero), SpreadAlpha(lo1),
                             SpreadAlpha(lo2));
    const __m128i hi = Over2(_mm_unpackhi_epi8(q1, zero), _mm_unpackhi_epi8(q2, zero), SpreadAlpha(hi1),
                             SpreadAlpha(hi2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
  }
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
