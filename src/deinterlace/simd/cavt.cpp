// Content-adaptive vertical-temporal deinterlacing, compiled once per target.
//
// Every odd row i is rebuilt from the seven rows i-3..i+3 of the source:
//   d = 8*a(0) - 4*a(-2) - 4*a(+2)
//   v = (7*(a(-1) + a(+1)) + a(-3) + a(+3) + d + 8) >> 4
// confined to the range of a(-1) and a(+1) when |d| < threshold, then clamped
// to 0..255. The first, second-last and last odd rows use the same formula
// with the rows outside the region replaced by rows inside it. The even rows
// are copied.
//
// The base and SSE3 builds run the formula sample by sample; the SSSE3, SSE4.1
// and AVX builds evaluate 8 samples per step in 16-bit lanes and the AVX2
// build 32. Every intermediate value lies in -2040..6128, so the lanes are
// exact and the narrowing saturation is the final clamp.
#include <algorithm>
#include <cstdlib>

#if defined(__SSSE3__)
#include <immintrin.h>
#endif

#include "deinterlace/deinterlace.h"
#include "ipp/checks.h"

namespace FK_SIMD_NS {

namespace {

// The seven source rows of one rebuilt row, top to bottom.
struct CavtRows {
  const uint8_t* r[7];
};

inline uint8_t CavtSample(const CavtRows& k, int32_t x, int32_t threshold) {
  const int32_t m3 = k.r[0][x], m2 = k.r[1][x], m1 = k.r[2][x], z = k.r[3][x];
  const int32_t p1 = k.r[4][x], p2 = k.r[5][x], p3 = k.r[6][x];
  const int32_t d = 8 * z - 4 * m2 - 4 * p2;
  int32_t v = (7 * (m1 + p1) + m3 + p3 + d + 8) >> 4;
  if (std::abs(d) < threshold) v = std::min(std::max(v, std::min(m1, p1)), std::max(m1, p1));
  return uint8_t(std::min(std::max(v, 0), 255));
}

#if defined(__AVX2__)
constexpr int32_t kCavtStep = 32;

inline __m256i Widen16(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// 16 samples in 16-bit lanes.
inline __m256i CavtLanes(const CavtRows& k, int32_t x, __m256i threshold) {
  const __m256i m3 = Widen16(k.r[0] + x), m2 = Widen16(k.r[1] + x), m1 = Widen16(k.r[2] + x);
  const __m256i z = Widen16(k.r[3] + x), p1 = Widen16(k.r[4] + x), p2 = Widen16(k.r[5] + x);
  const __m256i p3 = Widen16(k.r[6] + x);
  const __m256i d = _mm256_sub_epi16(_mm256_slli_epi16(z, 3), _mm256_slli_epi16(_mm256_add_epi16(m2, p2), 2));
  __m256i sum = _mm256_mullo_epi16(_mm256_add_epi16(m1, p1), _mm256_set1_epi16(7));
  sum = _mm256_add_epi16(sum, _mm256_add_epi16(m3, p3));
  sum = _mm256_add_epi16(sum, _mm256_add_epi16(d, _mm256_set1_epi16(8)));
  const __m256i v = _mm256_srai_epi16(sum, 4);
  const __m256i confined =
      _mm256_min_epi16(_mm256_max_epi16(v, _mm256_min_epi16(m1, p1)), _mm256_max_epi16(m1, p1));
  const __m256i confine = _mm256_cmpgt_epi16(threshold, _mm256_abs_epi16(d));
  return _mm256_blendv_epi8(v, confined, confine);
}

inline void CavtVectorStep(const CavtRows& k, int32_t x, __m256i threshold, uint8_t* dst) {
  const __m256i packed = _mm256_packus_epi16(CavtLanes(k, x, threshold), CavtLanes(k, x + 16, threshold));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_permute4x64_epi64(packed, 0xD8));
}

inline __m256i CavtThreshold(int32_t t) { return _mm256_set1_epi16(int16_t(t)); }

#elif defined(__SSSE3__)
constexpr int32_t kCavtStep = 8;

inline __m128i Widen16(const uint8_t* p) {
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
#if defined(__SSE4_1__)
  return _mm_cvtepu8_epi16(b);
#else
  return _mm_unpacklo_epi8(b, _mm_setzero_si128());
#endif
}

inline __m128i Choose(__m128i mask, __m128i yes, __m128i no) {
#if defined(__SSE4_1__)
  return _mm_blendv_epi8(no, yes, mask);
#else
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
#endif
}

inline void CavtVectorStep(const CavtRows& k, int32_t x, __m128i threshold, uint8_t* dst) {
  const __m128i m3 = Widen16(k.r[0] + x), m2 = Widen16(k.r[1] + x), m1 = Widen16(k.r[2] + x);
  const __m128i z = Widen16(k.r[3] + x), p1 = Widen16(k.r[4] + x), p2 = Widen16(k.r[5] + x);
  const __m128i p3 = Widen16(k.r[6] + x);
  const __m128i d = _mm_sub_epi16(_mm_slli_epi16(z, 3), _mm_slli_epi16(_mm_add_epi16(m2, p2), 2));
  __m128i sum = _mm_mullo_epi16(_mm_add_epi16(m1, p1), _mm_set1_epi16(7));
  sum = _mm_add_epi16(sum, _mm_add_epi16(m3, p3));
  sum = _mm_add_epi16(sum, _mm_add_epi16(d, _mm_set1_epi16(8)));
  const __m128i v = _mm_srai_epi16(sum, 4);
  const __m128i confined = _mm_min_epi16(_mm_max_epi16(v, _mm_min_epi16(m1, p1)), _mm_max_epi16(m1, p1));
  const __m128i confine = _mm_cmpgt_epi16(threshold, _mm_abs_epi16(d));
  const __m128i out = Choose(confine, confined, v);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(out, out));
}

inline __m128i CavtThreshold(int32_t t) { return _mm_set1_epi16(int16_t(t)); }
#endif

// One rebuilt row: vector steps where the build has them, then the samples
// that remain one by one.
void CavtRow(const CavtRows& k, uint8_t* dst, uint16_t threshold, int32_t width) {
  // |d| never exceeds 2040, so every threshold above 2041 acts as 2041 and
  // fits a signed 16-bit lane.
  const int32_t t = std::min<int32_t>(threshold, 2041);
  int32_t x = 0;
#if defined(__SSSE3__)
  const auto lanes = CavtThreshold(t);
  for (; x + kCavtStep <= width; x += kCavtStep) CavtVectorStep(k, x, lanes, dst);
#endif
  for (; x < width; ++x) dst[x] = CavtSample(k, x, t);
}

// The four kinds of odd row. Rows outside the region are replaced: above the
// first odd row, row 0 stands for row -2 and row 1 for row -1; below the
// second-last, row h-2 stands for row h; below the last, row h-2 stands for
// rows h and h+2 and row h-1 for row h+1.
void CavtInterpolateRow(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, const uint8_t* r3,
                        const uint8_t* r4, const uint8_t* r5, const uint8_t* r6, uint8_t* dst,
                        uint16_t threshold, int32_t width) {
  CavtRow(CavtRows{{r0, r1, r2, r3, r4, r5, r6}}, dst, threshold, width);
}

void CavtInterpolateFirstRow(const uint8_t* s0, const uint8_t* s1, const uint8_t* s2, const uint8_t* s3,
                             const uint8_t* s4, uint8_t* dst, uint16_t threshold, int32_t width) {
  CavtRow(CavtRows{{s0, s1, s0, s1, s2, s3, s4}}, dst, threshold, width);
}

// Rows h-6 .. h-1.
void CavtInterpolateSecondLastRow(const uint8_t* s6, const uint8_t* s5, const uint8_t* s4,
                                  const uint8_t* s3, const uint8_t* s2, const uint8_t* s1,
                                  uint8_t* dst, uint16_t threshold, int32_t width) {
  CavtRow(CavtRows{{s6, s5, s4, s3, s2, s1, s2}}, dst, threshold, width);
}

// Rows h-4 .. h-1.
void CavtInterpolateLastRow(const uint8_t* s4, const uint8_t* s3, const uint8_t* s2, const uint8_t* s1,
                            uint8_t* dst, uint16_t threshold, int32_t width) {
  CavtRow(CavtRows{{s4, s3, s2, s1, s2, s1, s2}}, dst, threshold, width);
}

}  // namespace

IppStatus DeinterlaceFilterCAVT(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                uint16_t threshold, IppiSize roi) {
  using fk::ipp::Row;
  if (fk::ipp::AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (roi.width < 1 || (roi.height & 1) != 0 || roi.height < 8) return ippStsSizeErr;
  const int32_t w = roi.width, h = roi.height;
  const auto s = [&](int32_t y) { return Row(pSrc, srcStep, y); };
  const auto d = [&](int32_t y) { return Row(pDst, dstStep, y); };

  ippsCopy_8u(s(0), d(0), w);
  CavtInterpolateFirstRow(s(0), s(1), s(2), s(3), s(4), d(1), threshold, w);
  ippsCopy_8u(s(2), d(2), w);
  for (int32_t i = 3; i < h - 4; i += 2) {
    CavtInterpolateRow(s(i - 3), s(i - 2), s(i - 1), s(i), s(i + 1), s(i + 2), s(i + 3), d(i), threshold, w);
    ippsCopy_8u(s(i + 1), d(i + 1), w);
  }
  CavtInterpolateSecondLastRow(s(h - 6), s(h - 5), s(h - 4), s(h - 3), s(h - 2), s(h - 1), d(h - 3),
                               threshold, w);
  ippsCopy_8u(s(h - 2), d(h - 2), w);
  CavtInterpolateLastRow(s(h - 4), s(h - 3), s(h - 2), s(h - 1), d(h - 1), threshold, w);
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
