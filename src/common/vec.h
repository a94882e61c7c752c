// The vector vocabulary of every kernel: one set of overloads on 16-byte
// registers (V128) and, in the AVX2 build, on 32-byte ones (V256), so that a
// kernel written as a template over the register type serves both widths.
// The register type is passed as a tag argument (Load(p, V{})). Included by
// simd sources only, so every copy carries its target's flags. Every build
// has it, the SSE2 base build included; the few operations that need a
// later instruction set say so and exist only where it is there.
#pragma once

#include <cstdint>

#include "dispatch/dispatch.h"

#if defined(__SSE2__)
#include <immintrin.h>

// The register types serve as template arguments; their alignment attributes
// do not matter there.
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace FK_SIMD_NS {
namespace {

using V128 = __m128i;

inline V128 Load(const uint8_t* p, V128) { return _mm_loadu_si128(reinterpret_cast<const V128*>(p)); }
inline void Store(uint8_t* p, V128 v) { _mm_storeu_si128(reinterpret_cast<V128*>(p), v); }
inline V128 Splat8(V128, int v) { return _mm_set1_epi8(char(v)); }
inline V128 Splat16(V128, int v) { return _mm_set1_epi16(short(v)); }
inline V128 Zero(V128) { return _mm_setzero_si128(); }
inline V128 SubsU8(V128 a, V128 b) { return _mm_subs_epu8(a, b); }
inline V128 Add8(V128 a, V128 b) { return _mm_add_epi8(a, b); }
inline V128 Sub8(V128 a, V128 b) { return _mm_sub_epi8(a, b); }
inline V128 Add16(V128 a, V128 b) { return _mm_add_epi16(a, b); }
inline V128 Sub16(V128 a, V128 b) { return _mm_sub_epi16(a, b); }
inline V128 Mullo16(V128 a, V128 b) { return _mm_mullo_epi16(a, b); }
template <int N>
inline V128 Srai16(V128 a) {
  return _mm_srai_epi16(a, N);
}
inline V128 Min16(V128 a, V128 b) { return _mm_min_epi16(a, b); }
inline V128 Max16(V128 a, V128 b) { return _mm_max_epi16(a, b); }
inline V128 CmpGt16(V128 a, V128 b) { return _mm_cmpgt_epi16(a, b); }
inline V128 Abs16(V128 a) {
#if defined(__SSSE3__)
  return _mm_abs_epi16(a);
#else
  return _mm_max_epi16(a, _mm_sub_epi16(_mm_setzero_si128(), a));
#endif
}
inline V128 MulhiU16(V128 a, V128 b) { return _mm_mulhi_epu16(a, b); }
template <int N>
inline V128 Srli16(V128 a) {
  return _mm_srli_epi16(a, N);
}
template <int N>
inline V128 Slli16(V128 a) {
  return _mm_slli_epi16(a, N);
}
inline V128 And(V128 a, V128 b) { return _mm_and_si128(a, b); }
inline V128 AndNot(V128 a, V128 b) { return _mm_andnot_si128(a, b); }  // ~a & b
inline V128 Or(V128 a, V128 b) { return _mm_or_si128(a, b); }
inline V128 Xor(V128 a, V128 b) { return _mm_xor_si128(a, b); }
inline V128 CmpEq8(V128 a, V128 b) { return _mm_cmpeq_epi8(a, b); }
inline V128 UnpackLo8(V128 a, V128 b) { return _mm_unpacklo_epi8(a, b); }
inline V128 UnpackHi8(V128 a, V128 b) { return _mm_unpackhi_epi8(a, b); }
inline V128 PackUs16(V128 a, V128 b) { return _mm_packus_epi16(a, b); }
inline V128 AbsDiffU8(V128 a, V128 b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); }
// mask ? a : b, the mask holding whole 0x00 or 0xFF bytes.
inline V128 Select(V128 mask, V128 a, V128 b) {
#if defined(__SSE4_1__)
  return _mm_blendv_epi8(b, a, mask);
#else
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
#endif
}
inline V128 Splat32(V128, int v) { return _mm_set1_epi32(v); }
template <int N>
inline V128 Srli32(V128 a) {
  return _mm_srli_epi32(a, N);
}
inline V128 CmpGt32(V128 a, V128 b) { return _mm_cmpgt_epi32(a, b); }
inline uint32_t MoveMask32(V128 a) { return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(a))); }
inline bool AllZero(V128 a) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) == 0xFFFF; }
inline bool AllOnes(V128 a) { return _mm_movemask_epi8(a) == 0xFFFF; }

// Byte lookup of the indices 0..15 of idx in a 16-entry table.
inline V128 Lookup8(const uint8_t (&table)[16], V128 idx) {
#if defined(__SSSE3__)
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const V128*>(table)), idx);
#else
  V128 r = _mm_setzero_si128();
  for (int k = 0; k < 16; ++k)
    if (table[k] != 0)
      r = _mm_or_si128(
          r, _mm_and_si128(_mm_cmpeq_epi8(idx, _mm_set1_epi8(char(k))), _mm_set1_epi8(char(table[k]))));
  return r;
#endif
}

// Wider arithmetic and shuffles of the colour kernels.
inline V128 UnpackLo16(V128 a, V128 b) { return _mm_unpacklo_epi16(a, b); }
inline V128 UnpackHi16(V128 a, V128 b) { return _mm_unpackhi_epi16(a, b); }
inline V128 UnpackLo32(V128 a, V128 b) { return _mm_unpacklo_epi32(a, b); }
inline V128 UnpackHi32(V128 a, V128 b) { return _mm_unpackhi_epi32(a, b); }
inline V128 Madd16(V128 a, V128 b) { return _mm_madd_epi16(a, b); }
inline V128 Add32(V128 a, V128 b) { return _mm_add_epi32(a, b); }
template <int N>
inline V128 Srai32(V128 a) {
  return _mm_srai_epi32(a, N);
}
template <int N>
inline V128 Slli32(V128 a) {
  return _mm_slli_epi32(a, N);
}
inline V128 Packs32(V128 a, V128 b) { return _mm_packs_epi32(a, b); }
// Lane i (of one, here) from 16 bytes, or from 8 bytes into its low half, at
// p[i].
inline V128 LoadLanes(const uint8_t* p0, const uint8_t*, V128) {
  return _mm_loadu_si128(reinterpret_cast<const V128*>(p0));
}
inline V128 LoadLanes64(const uint8_t* p0, const uint8_t*, V128) {
  return _mm_loadl_epi64(reinterpret_cast<const V128*>(p0));
}
inline V128 Lane(V128 v, int) { return v; }
#if defined(__SSSE3__)
inline V128 Shuffle8(V128 v, V128 pattern) { return _mm_shuffle_epi8(v, pattern); }
#endif
// The same 16 bytes in every 128-bit lane.
inline V128 Pattern(V128, const int8_t (&b)[16]) { return _mm_loadu_si128(reinterpret_cast<const V128*>(b)); }

// Unsigned saturating byte add, and whole-byte shifts within each 128-bit
// lane (zeros shifted in).
inline V128 AddsU8(V128 a, V128 b) { return _mm_adds_epu8(a, b); }
template <int N>
inline V128 ShiftBytesRight(V128 a) {
  return _mm_srli_si128(a, N);
}
template <int N>
inline V128 ShiftBytesLeft(V128 a) {
  return _mm_slli_si128(a, N);
}
#if defined(__SSSE3__)
// Bytes N..N+15 of hi:lo within each 128-bit lane.
template <int N>
inline V128 AlignBytes(V128 hi, V128 lo) {
  return _mm_alignr_epi8(hi, lo, N);
}
#endif

// Packed pixels in groups of three or four 16-byte blocks per 128-bit lane:
// register k of a group holds, in lane l, block k of the l-th group, the
// groups following each other in memory. With one lane that is plain
// memory order.
inline void LoadGroups3(const uint8_t* p, V128 (&g)[3]) {
  for (int k = 0; k < 3; ++k) g[k] = Load(p + 16 * k, V128{});
}
inline void StoreGroups3(uint8_t* p, const V128 (&g)[3]) {
  for (int k = 0; k < 3; ++k) Store(p + 16 * k, g[k]);
}
inline void LoadGroups4(const uint8_t* p, V128 (&g)[4]) {
  for (int k = 0; k < 4; ++k) g[k] = Load(p + 16 * k, V128{});
}
// Four group registers rearranged into memory order (register k then holds
// bytes 16·lanes·k onwards).
inline void GroupsToMemory4(V128 (&)[4]) {}
// Lane l of a and of b at p + 32l and p + 32l + 16: the order of two
// registers that each hold the first and the second half of every 32 bytes.
inline void StoreLanePairs(uint8_t* p, V128 a, V128 b) {
  Store(p, a);
  Store(p + 16, b);
}
// The first half of the bytes of v at lo, the second at hi.
inline void StoreHalves(uint8_t* lo, uint8_t* hi, V128 v) {
  _mm_storel_epi64(reinterpret_cast<V128*>(lo), v);
  _mm_storel_epi64(reinterpret_cast<V128*>(hi), _mm_unpackhi_epi64(v, v));
}

// Unsigned byte averages (rounding halves up), minimum and maximum, and the
// signed byte comparison.
inline V128 AvgU8(V128 a, V128 b) { return _mm_avg_epu8(a, b); }
inline V128 MinU8(V128 a, V128 b) { return _mm_min_epu8(a, b); }
inline V128 MaxU8(V128 a, V128 b) { return _mm_max_epu8(a, b); }
inline V128 CmpGt8(V128 a, V128 b) { return _mm_cmpgt_epi8(a, b); }
// The top bit of every byte, byte i in bit i.
inline uint32_t MoveMask8(V128 a) { return uint32_t(_mm_movemask_epi8(a)); }
// The sum of the 16 bytes.
inline uint32_t SumBytes(V128 a) {
  const V128 s = _mm_sad_epu8(a, _mm_setzero_si128());
  return uint32_t(_mm_cvtsi128_si32(s) + _mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
}
// Signed 16-bit lanes: saturating add, equality, the high half of the
// product and, from SSSE3 on, the product's high half rounded,
// (a * b + 0x4000) >> 15.
inline V128 AddsI16(V128 a, V128 b) { return _mm_adds_epi16(a, b); }
inline V128 CmpEq16(V128 a, V128 b) { return _mm_cmpeq_epi16(a, b); }
inline V128 MulhiI16(V128 a, V128 b) { return _mm_mulhi_epi16(a, b); }
#if defined(__SSSE3__)
inline V128 MulhrsI16(V128 a, V128 b) { return _mm_mulhrs_epi16(a, b); }
#endif
#if defined(__SSE4_1__)
// Signed 32-bit lanes narrowed to unsigned 16 bits with saturation.
inline V128 PackUs32(V128 a, V128 b) { return _mm_packus_epi32(a, b); }
#endif
// The four 32-bit elements in reverse order.
inline V128 Reverse32(V128 a) { return _mm_shuffle_epi32(a, _MM_SHUFFLE(0, 1, 2, 3)); }
// In every group of four 16-bit lanes, lane I in all four.
template <int I>
inline V128 SpreadWord(V128 a) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(I, I, I, I)), _MM_SHUFFLE(I, I, I, I));
}
// a in every 32-bit element of lane 0, b in those of lane 1 (with one lane,
// a alone).
inline V128 Splat32Lanes(V128, int a, int) { return _mm_set1_epi32(a); }
// Every byte of a 128-bit lane set where any of the lane's 16 bits of a
// MoveMask8 result is.
inline V128 LanesWithAnyBit(V128, uint32_t bits) { return _mm_set1_epi32((bits & 0xFFFF) != 0 ? -1 : 0); }
// The low 8 or 4 bytes of a register (the rest zero on loads).
inline V128 LoadLow64(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const V128*>(p)); }
inline void StoreLow64(uint8_t* p, V128 v) { _mm_storel_epi64(reinterpret_cast<V128*>(p), v); }
inline V128 LoadLow32(const uint8_t* p) {
  int32_t v;
  __builtin_memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
inline void StoreLow32(uint8_t* p, V128 v) {
  const int32_t x = _mm_cvtsi128_si32(v);
  __builtin_memcpy(p, &x, 4);
}
// sizeof(V) / 2 bytes at p as 16-bit lanes, in memory order.
inline V128 LoadWiden16(const uint8_t* p, V128) {
#if defined(__SSE4_1__)
  return _mm_cvtepu8_epi16(LoadLow64(p));
#else
  return _mm_unpacklo_epi8(LoadLow64(p), _mm_setzero_si128());
#endif
}
// The lanes of a and then of b narrowed, in memory order (as PackUs16 and
// Packs32, which on V256 interleave the 128-bit lanes of a and b).
inline V128 PackUs16Ordered(V128 a, V128 b) { return _mm_packus_epi16(a, b); }
inline V128 Packs32Ordered(V128 a, V128 b) { return _mm_packs_epi32(a, b); }
// A hint to fetch the cache line of p ahead.
inline void Prefetch(const uint8_t* p) { _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0); }

#if defined(__AVX2__)
using V256 = __m256i;

inline V256 Load(const uint8_t* p, V256) { return _mm256_loadu_si256(reinterpret_cast<const V256*>(p)); }
inline void Store(uint8_t* p, V256 v) { _mm256_storeu_si256(reinterpret_cast<V256*>(p), v); }
inline V256 Splat8(V256, int v) { return _mm256_set1_epi8(char(v)); }
inline V256 Splat16(V256, int v) { return _mm256_set1_epi16(short(v)); }
inline V256 Zero(V256) { return _mm256_setzero_si256(); }
inline V256 SubsU8(V256 a, V256 b) { return _mm256_subs_epu8(a, b); }
inline V256 Add8(V256 a, V256 b) { return _mm256_add_epi8(a, b); }
inline V256 Sub8(V256 a, V256 b) { return _mm256_sub_epi8(a, b); }
inline V256 Add16(V256 a, V256 b) { return _mm256_add_epi16(a, b); }
inline V256 Sub16(V256 a, V256 b) { return _mm256_sub_epi16(a, b); }
inline V256 Mullo16(V256 a, V256 b) { return _mm256_mullo_epi16(a, b); }
template <int N>
inline V256 Srai16(V256 a) {
  return _mm256_srai_epi16(a, N);
}
inline V256 Min16(V256 a, V256 b) { return _mm256_min_epi16(a, b); }
inline V256 Max16(V256 a, V256 b) { return _mm256_max_epi16(a, b); }
inline V256 CmpGt16(V256 a, V256 b) { return _mm256_cmpgt_epi16(a, b); }
inline V256 Abs16(V256 a) { return _mm256_abs_epi16(a); }
inline V256 MulhiU16(V256 a, V256 b) { return _mm256_mulhi_epu16(a, b); }
template <int N>
inline V256 Srli16(V256 a) {
  return _mm256_srli_epi16(a, N);
}
template <int N>
inline V256 Slli16(V256 a) {
  return _mm256_slli_epi16(a, N);
}
inline V256 And(V256 a, V256 b) { return _mm256_and_si256(a, b); }
inline V256 AndNot(V256 a, V256 b) { return _mm256_andnot_si256(a, b); }
inline V256 Or(V256 a, V256 b) { return _mm256_or_si256(a, b); }
inline V256 Xor(V256 a, V256 b) { return _mm256_xor_si256(a, b); }
inline V256 CmpEq8(V256 a, V256 b) { return _mm256_cmpeq_epi8(a, b); }
// Within each 128-bit half, as the packs below undo.
inline V256 UnpackLo8(V256 a, V256 b) { return _mm256_unpacklo_epi8(a, b); }
inline V256 UnpackHi8(V256 a, V256 b) { return _mm256_unpackhi_epi8(a, b); }
inline V256 PackUs16(V256 a, V256 b) { return _mm256_packus_epi16(a, b); }
inline V256 AbsDiffU8(V256 a, V256 b) {
  return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}
inline V256 Select(V256 mask, V256 a, V256 b) { return _mm256_blendv_epi8(b, a, mask); }
inline V256 Splat32(V256, int v) { return _mm256_set1_epi32(v); }
template <int N>
inline V256 Srli32(V256 a) {
  return _mm256_srli_epi32(a, N);
}
inline V256 CmpGt32(V256 a, V256 b) { return _mm256_cmpgt_epi32(a, b); }
inline uint32_t MoveMask32(V256 a) { return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(a))); }
inline bool AllZero(V256 a) { return _mm256_testz_si256(a, a) != 0; }
inline bool AllOnes(V256 a) { return uint32_t(_mm256_movemask_epi8(a)) == 0xFFFFFFFFu; }
inline V256 UnpackLo16(V256 a, V256 b) { return _mm256_unpacklo_epi16(a, b); }
inline V256 UnpackHi16(V256 a, V256 b) { return _mm256_unpackhi_epi16(a, b); }
inline V256 UnpackLo32(V256 a, V256 b) { return _mm256_unpacklo_epi32(a, b); }
inline V256 UnpackHi32(V256 a, V256 b) { return _mm256_unpackhi_epi32(a, b); }
inline V256 Madd16(V256 a, V256 b) { return _mm256_madd_epi16(a, b); }
inline V256 Add32(V256 a, V256 b) { return _mm256_add_epi32(a, b); }
template <int N>
inline V256 Srai32(V256 a) {
  return _mm256_srai_epi32(a, N);
}
template <int N>
inline V256 Slli32(V256 a) {
  return _mm256_slli_epi32(a, N);
}
inline V256 Packs32(V256 a, V256 b) { return _mm256_packs_epi32(a, b); }
inline V256 LoadLanes(const uint8_t* p0, const uint8_t* p1, V256) {
  return _mm256_loadu2_m128i(reinterpret_cast<const V128*>(p1), reinterpret_cast<const V128*>(p0));
}
// Two broadcasting loads and a blend: no shuffle, which the lane inserts
// would compete for with the kernels' own.
inline V256 LoadLanes64(const uint8_t* p0, const uint8_t* p1, V256) {
  int64_t a, b;
  __builtin_memcpy(&a, p0, 8);
  __builtin_memcpy(&b, p1, 8);
  return _mm256_blend_epi32(_mm256_set1_epi64x(a), _mm256_set1_epi64x(b), 0xF0);
}
inline V128 Lane(V256 v, int i) {
  return i == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
}
inline V256 Shuffle8(V256 v, V256 pattern) { return _mm256_shuffle_epi8(v, pattern); }
inline V256 Pattern(V256, const int8_t (&b)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const V128*>(b)));
}
inline V256 Lookup8(const uint8_t (&table)[16], V256 idx) {
  return _mm256_shuffle_epi8(
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const V128*>(table))), idx);
}
inline V256 AddsU8(V256 a, V256 b) { return _mm256_adds_epu8(a, b); }
template <int N>
inline V256 ShiftBytesRight(V256 a) {
  return _mm256_bsrli_epi128(a, N);
}
template <int N>
inline V256 ShiftBytesLeft(V256 a) {
  return _mm256_bslli_epi128(a, N);
}
template <int N>
inline V256 AlignBytes(V256 hi, V256 lo) {
  return _mm256_alignr_epi8(hi, lo, N);
}
// Dword idx[i] of v into dword i, across the lanes.
inline V256 PermuteDwords(V256 v, const int32_t (&idx)[8]) {
  return _mm256_permutevar8x32_epi32(v, _mm256_loadu_si256(reinterpret_cast<const V256*>(idx)));
}
// Dwords of b where bit i of Mask is set, of a elsewhere.
template <int Mask>
inline V256 BlendDwords(V256 a, V256 b) {
  return _mm256_blend_epi32(a, b, Mask);
}
// Memory blocks 0..5 in registers (0,3), (1,4), (2,5) and back.
inline void LoadGroups3(const uint8_t* p, V256 (&g)[3]) {
  const V256 a = Load(p, V256{}), b = Load(p + 32, V256{}), c = Load(p + 64, V256{});
  g[0] = _mm256_blend_epi32(a, b, 0xF0);
  g[1] = _mm256_permute2x128_si256(a, c, 0x21);
  g[2] = _mm256_blend_epi32(b, c, 0xF0);
}
inline void StoreGroups3(uint8_t* p, const V256 (&g)[3]) {
  Store(p, _mm256_permute2x128_si256(g[0], g[1], 0x20));
  Store(p + 32, _mm256_blend_epi32(g[2], g[0], 0xF0));
  Store(p + 64, _mm256_permute2x128_si256(g[1], g[2], 0x31));
}
// Memory blocks 0..7 in registers (0,4), (1,5), (2,6), (3,7) and back.
inline void LoadGroups4(const uint8_t* p, V256 (&g)[4]) {
  const V256 a = Load(p, V256{}), b = Load(p + 32, V256{}), c = Load(p + 64, V256{}),
             d = Load(p + 96, V256{});
  g[0] = _mm256_permute2x128_si256(a, c, 0x20);
  g[1] = _mm256_permute2x128_si256(a, c, 0x31);
  g[2] = _mm256_permute2x128_si256(b, d, 0x20);
  g[3] = _mm256_permute2x128_si256(b, d, 0x31);
}
inline void StoreLanePairs(uint8_t* p, V256 a, V256 b) {
  Store(p, _mm256_permute2x128_si256(a, b, 0x20));
  Store(p + 32, _mm256_permute2x128_si256(a, b, 0x31));
}
inline void StoreHalves(uint8_t* lo, uint8_t* hi, V256 v) {
  _mm_storeu_si128(reinterpret_cast<V128*>(lo), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<V128*>(hi), _mm256_extracti128_si256(v, 1));
}
inline void GroupsToMemory4(V256 (&g)[4]) {
  const V256 a = _mm256_permute2x128_si256(g[0], g[1], 0x20), b = _mm256_permute2x128_si256(g[2], g[3], 0x20),
             c = _mm256_permute2x128_si256(g[0], g[1], 0x31), d = _mm256_permute2x128_si256(g[2], g[3], 0x31);
  g[0] = a;
  g[1] = b;
  g[2] = c;
  g[3] = d;
}
inline V256 AvgU8(V256 a, V256 b) { return _mm256_avg_epu8(a, b); }
inline V256 MinU8(V256 a, V256 b) { return _mm256_min_epu8(a, b); }
inline V256 MaxU8(V256 a, V256 b) { return _mm256_max_epu8(a, b); }
inline V256 CmpGt8(V256 a, V256 b) { return _mm256_cmpgt_epi8(a, b); }
inline uint32_t MoveMask8(V256 a) { return uint32_t(_mm256_movemask_epi8(a)); }
inline V256 AddsI16(V256 a, V256 b) { return _mm256_adds_epi16(a, b); }
inline V256 CmpEq16(V256 a, V256 b) { return _mm256_cmpeq_epi16(a, b); }
inline V256 MulhiI16(V256 a, V256 b) { return _mm256_mulhi_epi16(a, b); }
inline V256 MulhrsI16(V256 a, V256 b) { return _mm256_mulhrs_epi16(a, b); }
inline V256 PackUs32(V256 a, V256 b) { return _mm256_packus_epi32(a, b); }
inline V256 Reverse32(V256 a) {
  return _mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}
template <int I>
inline V256 SpreadWord(V256 a) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, _MM_SHUFFLE(I, I, I, I)), _MM_SHUFFLE(I, I, I, I));
}
inline V256 Splat32Lanes(V256, int a, int b) {
  return _mm256_blend_epi32(_mm256_set1_epi32(a), _mm256_set1_epi32(b), 0xF0);
}
inline V256 LanesWithAnyBit(V256, uint32_t bits) {
  const auto lane = [](uint32_t half) { return half != 0 ? int64_t(-1) : int64_t(0); };
  return _mm256_set_epi64x(lane(bits >> 16), lane(bits >> 16), lane(bits & 0xFFFF), lane(bits & 0xFFFF));
}
inline V256 LoadWiden16(const uint8_t* p, V256) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const V128*>(p)));
}
inline V256 PackUs16Ordered(V256 a, V256 b) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
}
inline V256 Packs32Ordered(V256 a, V256 b) {
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}
#endif

// The widest register of this build.
#if defined(__AVX2__)
using VWide = V256;
#else
using VWide = V128;
#endif
inline constexpr int kWideBytes = int(sizeof(VWide));
// 128-bit lanes of the widest register.
inline constexpr int kWideLanes = kWideBytes / 16;

// Unsigned byte comparisons a >= b and a <= b: whole 0xFF or 0x00 bytes.
template <typename V>
inline V GeU8(V a, V b) {
  return CmpEq8(MaxU8(a, b), a);
}
template <typename V>
inline V LeU8(V a, V b) {
  return CmpEq8(MinU8(a, b), a);
}

// A pair of 16-bit factors (a, b) in every 32-bit element, for Madd16.
template <typename V>
inline V Pair16(V tag, int16_t a, int16_t b) {
  return Splat32(tag, int(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16)));
}

// 16-bit halves of a byte vector and back; the pairing is the one the packs
// expect, whatever the register width.
template <typename V>
inline V WidenLo(V a) {
  return UnpackLo8(a, Zero(a));
}
template <typename V>
inline V WidenHi(V a) {
  return UnpackHi8(a, Zero(a));
}

// A table of up to 16 16-bit entries split into its low and high bytes, for
// lookups by byte index.
struct Table16 {
  uint8_t lo[16], hi[16];
};
template <int N>
constexpr Table16 SplitTable(const uint16_t (&entries)[N]) {
  static_assert(N <= 16);
  Table16 t{};
  for (int i = 0; i < N; ++i) {
    t.lo[i] = uint8_t(entries[i] & 0xFF);
    t.hi[i] = uint8_t(entries[i] >> 8);
  }
  return t;
}
// The entries for the byte indices idx, as the 16-bit lanes of its low and
// high halves (the pairing of WidenLo and WidenHi).
template <typename V>
inline void Lookup16(const Table16& t, V idx, V* lo, V* hi) {
  const V l = Lookup8(t.lo, idx), h = Lookup8(t.hi, idx);
  *lo = UnpackLo8(l, h);
  *hi = UnpackHi8(l, h);
}

// ---- 16-bit lookups by byte indices up to 31 ------------------------------------
// A table of up to 32 16-bit entries as two halves of 16.
struct Table16x32 {
  Table16 low, high;  // entries 0..15 and 16..31
};
// The entries for the byte indices idx (0..31), as Lookup16 gives them. Each
// half is looked up with the indices that are not its own out of its range
// (0xFF for the low half, 0xF0 and up for the high half), where both forms
// of Lookup8 give 0.
template <typename V>
inline void Lookup16x32(const Table16x32& t, V idx, V* lo, V* hi) {
  const V sixteen = Splat8(idx, 16);
  V lowLo, lowHi, highLo, highHi;
  Lookup16(t.low, Or(idx, CmpEq8(And(idx, sixteen), sixteen)), &lowLo, &lowHi);
  Lookup16(t.high, Sub8(idx, sixteen), &highLo, &highHi);
  *lo = Or(lowLo, highLo);
  *hi = Or(lowHi, highHi);
}


// ---- byte masks, byte sums and three-byte pixels as planes -------------------
// 16-bit lanes to bytes with signed saturation (so whole-lane masks stay
// whole), in the pairing of PackUs16.
inline V128 Packs16(V128 a, V128 b) { return _mm_packs_epi16(a, b); }
// The sums of each 8 bytes of |a - b|, as 64-bit lanes.
inline V128 SadU8(V128 a, V128 b) { return _mm_sad_epu8(a, b); }
inline V128 Add64(V128 a, V128 b) { return _mm_add_epi64(a, b); }
inline uint64_t SumLanes64(V128 a) {
  return uint64_t(_mm_cvtsi128_si64(a)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a)));
}
#if defined(__AVX2__)
inline V256 Packs16(V256 a, V256 b) { return _mm256_packs_epi16(a, b); }
inline V256 SadU8(V256 a, V256 b) { return _mm256_sad_epu8(a, b); }
inline V256 Add64(V256 a, V256 b) { return _mm256_add_epi64(a, b); }
inline uint64_t SumLanes64(V256 a) { return SumLanes64(Add64(Lane(a, 0), Lane(a, 1))); }
#endif

#if defined(__SSSE3__)
// The same 48-byte pattern of three-byte pixels in every lane's group, as
// its three blocks: byte c of every pixel is bytes[c].
template <typename V>
inline void PixelPattern3(V, const uint8_t (&bytes)[3], V (&g)[3]) {
  int8_t block[3][16];
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 16; ++i) block[k][i] = int8_t(bytes[(16 * k + i) % 3]);
  for (int k = 0; k < 3; ++k) g[k] = Pattern(V{}, block[k]);
}
#endif
// ---- Single-precision lanes, 32-bit products and three-byte pixel planes ----
// (the colour effects, the box blur and the grey conversions). Conversions
// to int32 round to nearest with ties to even (the processor's default
// mode) and give 0x80000000 for a NaN or a value outside int32; the packs
// then saturate to 16 and 8 bits.

inline __m128 ToFloat32(V128 a) { return _mm_cvtepi32_ps(a); }
inline __m128 SplatF32(V128, float v) { return _mm_set1_ps(v); }
inline __m128 MulF32(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline V128 RoundToInt32(__m128 a) { return _mm_cvtps_epi32(a); }
inline V128 Sub32(V128 a, V128 b) { return _mm_sub_epi32(a, b); }
#if defined(__SSE4_1__)
inline V128 Mullo32(V128 a, V128 b) { return _mm_mullo_epi32(a, b); }
#endif

#if defined(__AVX2__)
inline __m256 ToFloat32(V256 a) { return _mm256_cvtepi32_ps(a); }
inline __m256 SplatF32(V256, float v) { return _mm256_set1_ps(v); }
inline __m256 MulF32(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
inline V256 RoundToInt32(__m256 a) { return _mm256_cvtps_epi32(a); }
inline V256 Sub32(V256 a, V256 b) { return _mm256_sub_epi32(a, b); }
inline V256 Mullo32(V256 a, V256 b) { return _mm256_mullo_epi32(a, b); }
#endif

// 32-bit halves of a vector of 16-bit lanes, zero- or sign-extended, in the
// pairing that Packs32 undoes.
template <typename V>
inline V WidenWordsLo(V a) {
  return UnpackLo16(a, Zero(a));
}
template <typename V>
inline V WidenWordsHi(V a) {
  return UnpackHi16(a, Zero(a));
}
template <typename V>
inline V WidenSignedWordsLo(V a) {
  return UnpackLo16(a, Srai16<15>(a));
}
template <typename V>
inline V WidenSignedWordsHi(V a) {
  return UnpackHi16(a, Srai16<15>(a));
}

#if defined(__SSSE3__)
// Groups of 16 three-byte pixels, one group per 128-bit lane in the three
// registers that LoadGroups3 fills: split into the planes of bytes 0, 1 and
// 2 (pixel k at byte k of each lane) and merged back; Spread gives byte k of
// each lane to all three bytes of pixel k.
//
// The split permutes each group register so that byte c of pixel k lands at
// (k + 11c) mod 16: the three registers then hold every plane in the same
// three runs of bytes, 0..5, 6..10 and 11..15, each run from another
// register, so that two selects gather a plane and a rotation of plane 1
// (by 11) and of plane 2 (by 6) puts it in order.
struct Pixels3Shuffles {
  int8_t split[3][16];     // [group register]
  int8_t merge[3][3][16];  // [group register][plane]
  int8_t spread[3][16];    // [group register]
  int8_t runs[2][16];      // bytes 6..10 and 11..15
};
constexpr Pixels3Shuffles MakePixels3Shuffles() {
  Pixels3Shuffles s{};
  for (int j = 0; j < 3; ++j)
    for (int b = 0; b < 16; ++b) {
      const int t = 16 * j + b;  // byte t of the group belongs to pixel t / 3
      s.spread[j][b] = int8_t(t / 3);
      s.split[j][(t / 3 + 11 * (t % 3)) % 16] = int8_t(b);
      for (int c = 0; c < 3; ++c) s.merge[j][c][b] = t % 3 == c ? int8_t(t / 3) : int8_t(-128);
    }
  for (int b = 0; b < 16; ++b) {
    s.runs[0][b] = b >= 6 && b <= 10 ? int8_t(-1) : int8_t(0);
    s.runs[1][b] = b >= 11 ? int8_t(-1) : int8_t(0);
  }
  return s;
}
inline constexpr Pixels3Shuffles kPixels3Shuffles = MakePixels3Shuffles();

template <typename V>
struct Pixels3 {
  V split[3], merge[3][3], spread[3], runs[2];

  Pixels3() {
    for (int j = 0; j < 3; ++j) {
      spread[j] = Pattern(V{}, kPixels3Shuffles.spread[j]);
      split[j] = Pattern(V{}, kPixels3Shuffles.split[j]);
      for (int c = 0; c < 3; ++c) merge[j][c] = Pattern(V{}, kPixels3Shuffles.merge[j][c]);
    }
    for (int r = 0; r < 2; ++r) runs[r] = Pattern(V{}, kPixels3Shuffles.runs[r]);
  }
  void Split(const V (&g)[3], V (&plane)[3]) const {
    const V t0 = Shuffle8(g[0], split[0]), t1 = Shuffle8(g[1], split[1]), t2 = Shuffle8(g[2], split[2]);
    plane[0] = Select(runs[1], t2, Select(runs[0], t1, t0));
    const V p1 = Select(runs[1], t0, Select(runs[0], t2, t1)), p2 = Select(runs[1], t1, Select(runs[0], t0, t2));
    plane[1] = AlignBytes<11>(p1, p1);
    plane[2] = AlignBytes<6>(p2, p2);
  }
  void Merge(const V (&plane)[3], V (&g)[3]) const {
    for (int j = 0; j < 3; ++j)
      g[j] = Or(Or(Shuffle8(plane[0], merge[j][0]), Shuffle8(plane[1], merge[j][1])),
                Shuffle8(plane[2], merge[j][2]));
  }
  void Spread(V v, V (&g)[3]) const {
    for (int j = 0; j < 3; ++j) g[j] = Shuffle8(v, spread[j]);
  }
};
#endif

// ---- Saturating 16-bit sums, rounded 16-bit products, shifts by a count -----
// (the integer forms of the colour effects' single-precision rules).
// Unsigned 16-bit sums and differences, saturated to 0..65535.
inline V128 AddsU16(V128 a, V128 b) { return _mm_adds_epu16(a, b); }
inline V128 SubsU16(V128 a, V128 b) { return _mm_subs_epu16(a, b); }
// Each 16-bit lane shifted right by n (0..15), zeros in; n is the same for
// every lane and need not be a constant.
inline V128 ShiftRight16(V128 a, int n) { return _mm_srl_epi16(a, _mm_cvtsi32_si128(n)); }
#if defined(__SSSE3__)
// Each 16-bit lane i: a[2i] * b[2i] + a[2i + 1] * b[2i + 1], the bytes of a
// unsigned and those of b signed, saturated to int16.
inline V128 MaddBytes(V128 a, V128 b) { return _mm_maddubs_epi16(a, b); }
#endif
#if defined(__AVX2__)
inline V256 AddsU16(V256 a, V256 b) { return _mm256_adds_epu16(a, b); }
inline V256 SubsU16(V256 a, V256 b) { return _mm256_subs_epu16(a, b); }
inline V256 ShiftRight16(V256 a, int n) { return _mm256_srl_epi16(a, _mm_cvtsi32_si128(n)); }
inline V256 MaddBytes(V256 a, V256 b) { return _mm256_maddubs_epi16(a, b); }
#endif
#if defined(__SSSE3__)
// A byte per pixel of a group of 16 (pixel k at byte k of each lane) spread
// to the 16-bit lanes of its pixel's three bytes, in the pairing of WidenLo
// and WidenHi of the group registers that LoadGroups3 fills.
struct PixelWords3Shuffles {
  int8_t lo[3][16], hi[3][16];  // [group register]
};
constexpr PixelWords3Shuffles MakePixelWords3Shuffles() {
  PixelWords3Shuffles s{};
  for (int j = 0; j < 3; ++j)
    for (int w = 0; w < 8; ++w) {
      s.lo[j][2 * w] = int8_t((16 * j + w) / 3);
      s.hi[j][2 * w] = int8_t((16 * j + 8 + w) / 3);
      s.lo[j][2 * w + 1] = s.hi[j][2 * w + 1] = -128;
    }
  return s;
}
inline constexpr PixelWords3Shuffles kPixelWords3Shuffles = MakePixelWords3Shuffles();

template <typename V>
struct PixelWords3 {
  V lo[3], hi[3];

  PixelWords3() {
    for (int j = 0; j < 3; ++j) {
      lo[j] = Pattern(V{}, kPixelWords3Shuffles.lo[j]);
      hi[j] = Pattern(V{}, kPixelWords3Shuffles.hi[j]);
    }
  }
  void Spread(V v, V (&wordsLo)[3], V (&wordsHi)[3]) const {
    for (int j = 0; j < 3; ++j) {
      wordsLo[j] = Shuffle8(v, lo[j]);
      wordsHi[j] = Shuffle8(v, hi[j]);
    }
  }
};
#endif

#if defined(__SSSE3__)
// Groups of 16 three-byte pixels (the layout of LoadGroups3) from the byte
// planes that packing 16-bit results gives: bytes 0 and 1 of pixels 0..7 in
// one register (byte 0 in the low 8 bytes of each lane, byte 1 in the high
// 8), those of pixels 8..15 in another, byte 2 of all 16 in a third. Seven
// shuffles a group where three separate planes take nine.
struct PairedPlanes3Shuffles {
  static constexpr int kPairs = 7;
  static constexpr int kOut[kPairs] = {0, 0, 1, 1, 1, 2, 2};  // group register
  static constexpr int kIn[kPairs] = {0, 2, 0, 1, 2, 1, 2};   // pixels 0..7, pixels 8..15, byte 2
  int8_t p[kPairs][16];
};
constexpr PairedPlanes3Shuffles MakePairedPlanes3Shuffles() {
  PairedPlanes3Shuffles s{};
  for (int m = 0; m < PairedPlanes3Shuffles::kPairs; ++m)
    for (int i = 0; i < 16; ++i) {
      const int t = 16 * PairedPlanes3Shuffles::kOut[m] + i, pixel = t / 3, c = t % 3;
      const int from = c == 2 ? 2 : pixel / 8, index = c == 2 ? pixel : pixel % 8 + 8 * c;
      s.p[m][i] = from == PairedPlanes3Shuffles::kIn[m] ? int8_t(index) : int8_t(-128);
    }
  return s;
}
inline constexpr PairedPlanes3Shuffles kPairedPlanes3Shuffles = MakePairedPlanes3Shuffles();

template <typename V>
struct PairedPlanes3 {
  V p[PairedPlanes3Shuffles::kPairs];

  PairedPlanes3() {
    for (int m = 0; m < PairedPlanes3Shuffles::kPairs; ++m) p[m] = Pattern(V{}, kPairedPlanes3Shuffles.p[m]);
  }
  // lo01, hi01: bytes 0 and 1 of pixels 0..7 and 8..15; b2: byte 2.
  void Merge(V lo01, V hi01, V b2, V (&g)[3]) const {
    g[0] = Or(Shuffle8(lo01, p[0]), Shuffle8(b2, p[1]));
    g[1] = Or(Or(Shuffle8(lo01, p[2]), Shuffle8(hi01, p[3])), Shuffle8(b2, p[4]));
    g[2] = Or(Shuffle8(hi01, p[5]), Shuffle8(b2, p[6]));
  }
};
#endif

// ---- High halves of 32-bit sums -------------------------------------------------
// (the colour conversions, whose 16.16 sums keep their result in the high
// half.) The high 16 bits of every 32-bit element of a in the even 16-bit
// lanes and those of b in the odd ones.
inline V128 HighWords(V128 a, V128 b) {
#if defined(__SSE4_1__)
  return _mm_blend_epi16(_mm_srli_epi32(a, 16), b, 0xAA);
#else
  return _mm_or_si128(_mm_srli_epi32(a, 16), _mm_and_si128(b, _mm_set1_epi32(int32_t(0xFFFF0000u))));
#endif
}
#if defined(__AVX2__)
inline V256 HighWords(V256 a, V256 b) { return _mm256_blend_epi16(_mm256_srli_epi32(a, 16), b, 0xAA); }
#endif

}  // namespace
}  // namespace FK_SIMD_NS

#endif  // __SSE2__
