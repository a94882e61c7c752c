// Centre-weighted triangle deinterlacing, compiled once per target.
//
// A filtered row r becomes ((s(r-1) + s(r+1)) * w + s(r) * c) >> 8. Every
// build widens the samples to 32-bit products (pairs of 16-bit lanes
// multiplied and added), computes 16 samples per step and the rest of a row
// one by one.
#include <immintrin.h>

#include <algorithm>

#include "deinterlace/deinterlace.h"
#include "ipp/checks.h"

namespace FK_SIMD_NS {

namespace {

inline uint8_t TriangleSample(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t x,
                              uint32_t w, uint32_t c) {
  return uint8_t(((uint32_t(up[x]) + down[x]) * w + uint32_t(mid[x]) * c) >> 8);
}

#if defined(__AVX2__)
inline __m256i Widen16(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

inline void TriangleStep(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* dst,
                         int32_t x, __m256i weights) {
  const __m256i sum = _mm256_add_epi16(Widen16(up + x), Widen16(down + x));
  const __m256i centre = Widen16(mid + x);
  // (sum, centre) pairs times (w, c): one exact 32-bit result per sample.
  const __m256i lo = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(sum, centre), weights), 8);
  const __m256i hi = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(sum, centre), weights), 8);
  const __m256i words = _mm256_packs_epi32(lo, hi);  // samples in order within each half
  const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), bytes);
}

inline __m256i TriangleWeights(uint32_t w, uint32_t c) { return _mm256_set1_epi32(int32_t((c << 16) | w)); }
#else
inline void Widen16(const uint8_t* p, __m128i& lo, __m128i& hi) {
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
#if defined(__SSE4_1__)
  lo = _mm_cvtepu8_epi16(b);
  hi = _mm_cvtepu8_epi16(_mm_srli_si128(b, 8));
#else
  lo = _mm_unpacklo_epi8(b, _mm_setzero_si128());
  hi = _mm_unpackhi_epi8(b, _mm_setzero_si128());
#endif
}

inline __m128i TriangleWords(__m128i sum, __m128i centre, __m128i weights) {
  const __m128i lo = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(sum, centre), weights), 8);
  const __m128i hi = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(sum, centre), weights), 8);
  return _mm_packs_epi32(lo, hi);
}

inline void TriangleStep(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* dst,
                         int32_t x, __m128i weights) {
  __m128i u0, u1, m0, m1, d0, d1;
  Widen16(up + x, u0, u1);
  Widen16(mid + x, m0, m1);
  Widen16(down + x, d0, d1);
  const __m128i w0 = TriangleWords(_mm_add_epi16(u0, d0), m0, weights);
  const __m128i w1 = TriangleWords(_mm_add_epi16(u1, d1), m1, weights);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(w0, w1));
}

inline __m128i TriangleWeights(uint32_t w, uint32_t c) { return _mm_set1_epi32(int32_t((c << 16) | w)); }
#endif

void TriangleRow(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* dst, int32_t width,
                 uint32_t w, uint32_t c) {
  const auto weights = TriangleWeights(w, c);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) TriangleStep(up, mid, down, dst, x, weights);
  for (; x < width; ++x) dst[x] = TriangleSample(up, mid, down, x, w, c);
}

}  // namespace

IppStatus DeinterlaceFilterTriangle(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                    IppiSize roi, uint32_t centreWeight, uint32_t layout) {
  using fk::ipp::Row;
  if (fk::ipp::AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (roi.height < 3 || roi.width < 1) return ippStsSizeErr;
  const uint32_t c = std::min<uint32_t>(centreWeight, 256);
  const uint32_t w = (256 - c) >> 1;
  const int32_t h = roi.height;
  const auto copy = [&](int32_t y) {
    ippiCopy_8u_C1R(Row(pSrc, srcStep, y), srcStep, Row(pDst, dstStep, y), dstStep, IppiSize{roi.width, 1});
  };
  const auto filter = [&](int32_t y) {
    TriangleRow(Row(pSrc, srcStep, y - 1), Row(pSrc, srcStep, y), Row(pSrc, srcStep, y + 1),
                Row(pDst, dstStep, y), roi.width, w, c);
  };

  // A slice below the first finishes the last row of the slice above it and
  // leaves its own last row to the slice below.
  const bool first = layout != fk::IPP_CENTER && layout != fk::IPP_LOWER;
  const bool last = layout != fk::IPP_UPPER && layout != fk::IPP_CENTER;
  if (first) copy(0);
  for (int32_t y = first ? 1 : -1; y <= h - 2; ++y) filter(y);
  if (last) copy(h - 1);
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
