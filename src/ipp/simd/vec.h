// A thin layer over the x86 integer vector instructions for the kernels of
// the image layer: one vector type V per target, 128 bits up to AVX and 256
// bits with AVX2, where every operation works on each 128-bit lane by itself.
// Kernels written with it process sizeof(V)/16 groups of one 128-bit lane per
// step. Only for files under simd/ (compiled once per target).
#pragma once

#if defined(__SSSE3__)
#include <immintrin.h>

#include <cstdint>

#define FK_HAVE_VEC 1

namespace FK_SIMD_NS {
namespace vec {

#if defined(__AVX2__)
using V = __m256i;
inline constexpr int kLanes = 2;
inline V Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void Store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
// Lane i from 16 bytes at p[i].
inline V LoadLanes(const void* p0, const void* p1) {
  return _mm256_loadu2_m128i(static_cast<const __m128i*>(p1), static_cast<const __m128i*>(p0));
}
// Lane i from 8 bytes at p[i] (in the low half of the lane).
inline V LoadLanes64(const void* p0, const void* p1) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(static_cast<const __m128i*>(p0))),
                                 _mm_loadl_epi64(static_cast<const __m128i*>(p1)), 1);
}
inline __m128i Lane(V v, int i) { return i == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1); }
inline V Set1x32(int32_t k) { return _mm256_set1_epi32(k); }
inline V Set1x16(int16_t k) { return _mm256_set1_epi16(k); }
inline V Zero() { return _mm256_setzero_si256(); }
inline V Pattern(const int8_t (&b)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
}
inline V Shuffle8(V v, V pattern) { return _mm256_shuffle_epi8(v, pattern); }
inline V Unpacklo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
inline V Unpackhi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
inline V Unpacklo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
inline V Unpackhi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
inline V Unpacklo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
inline V Unpackhi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
inline V Madd16(V a, V b) { return _mm256_madd_epi16(a, b); }
inline V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
inline V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
inline V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
template <int N> V Srai32(V a) { return _mm256_srai_epi32(a, N); }
template <int N> V Slli32(V a) { return _mm256_slli_epi32(a, N); }
template <int N> V Srli16(V a) { return _mm256_srli_epi16(a, N); }
template <int N> V Slli16(V a) { return _mm256_slli_epi16(a, N); }
inline V Packs32(V a, V b) { return _mm256_packs_epi32(a, b); }
inline V Packus16(V a, V b) { return _mm256_packus_epi16(a, b); }
inline V And(V a, V b) { return _mm256_and_si256(a, b); }
inline V Or(V a, V b) { return _mm256_or_si256(a, b); }
#else
using V = __m128i;
inline constexpr int kLanes = 1;
inline V Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline V LoadLanes(const void* p0, const void*) { return Load(p0); }
inline V LoadLanes64(const void* p0, const void*) { return _mm_loadl_epi64(static_cast<const __m128i*>(p0)); }
inline __m128i Lane(V v, int) { return v; }
inline V Set1x32(int32_t k) { return _mm_set1_epi32(k); }
inline V Set1x16(int16_t k) { return _mm_set1_epi16(k); }
inline V Zero() { return _mm_setzero_si128(); }
inline V Pattern(const int8_t (&b)[16]) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)); }
inline V Shuffle8(V v, V pattern) { return _mm_shuffle_epi8(v, pattern); }
inline V Unpacklo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
inline V Unpackhi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
inline V Unpacklo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
inline V Unpackhi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
inline V Unpacklo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
inline V Unpackhi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
inline V Madd16(V a, V b) { return _mm_madd_epi16(a, b); }
inline V Add32(V a, V b) { return _mm_add_epi32(a, b); }
inline V Add16(V a, V b) { return _mm_add_epi16(a, b); }
inline V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
template <int N> V Srai32(V a) { return _mm_srai_epi32(a, N); }
template <int N> V Slli32(V a) { return _mm_slli_epi32(a, N); }
template <int N> V Srli16(V a) { return _mm_srli_epi16(a, N); }
template <int N> V Slli16(V a) { return _mm_slli_epi16(a, N); }
inline V Packs32(V a, V b) { return _mm_packs_epi32(a, b); }
inline V Packus16(V a, V b) { return _mm_packus_epi16(a, b); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
#endif

// Bytes of one step: 16 per lane.
inline constexpr int kBytes = 16 * kLanes;

// A pair of 16-bit factors (a, b) in every 32-bit element, for Madd16.
inline V Pair16(int16_t a, int16_t b) { return Set1x32(int32_t(uint16_t(a)) | (int32_t(b) << 16)); }

}  // namespace vec
}  // namespace FK_SIMD_NS
#endif
