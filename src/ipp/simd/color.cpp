// Colour conversions between blue-green-red pixels and YUV 4:2:2 / 4:2:0,
// compiled once per target. The integer formulas define every output byte.
#include <cstring>

#include "dispatch/dispatch.h"
#include "ipp/checks.h"
#include "ipp/ipp.h"

#if defined(__SSSE3__)
#include <immintrin.h>
#endif

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

inline Ipp8u Clamp255(int32_t v) { return Ipp8u(v < 0 ? 0 : v > 255 ? 255 : v); }

// BT.601 studio range, 16.16 fixed point; 1187776 = 16*76284 - 32768 folds
// the luma offset and the rounding into one constant.
inline void Decode422Pixel(int32_t y, int32_t u, int32_t v, Ipp8u* __restrict out) {
  const int32_t luma = 76284 * y - 1187776;
  out[0] = Clamp255((luma + 132186 * u) >> 16);
  out[1] = Clamp255((luma - 25690 * u - 53281 * v) >> 16);
  out[2] = Clamp255((luma + 104595 * v) >> 16);
}

#if defined(__SSSE3__)
// The vector form of the same integer formulas. Each 16.16 product is split
// into a multiple of 65536, added after the shift, and a 16-bit remainder
// that _mm_madd_epi16 handles exactly:
//   76284 = 65536 + 10748, 132186 = 2*65536 + 1114,
//   -53281 = -65536 + 12255, 104595 = 2*65536 - 26477,
// and (a*65536 + b) >> 16 = a + (b >> 16) for the arithmetic shift.

// Stores 8 blue, green and red bytes (low halves of b, g, r) as 24 bytes of
// blue-green-red pixels.
inline void StoreBgr8(__m128i b, __m128i g, __m128i r, Ipp8u* d) {
  const __m128i bg = _mm_unpacklo_epi8(b, g);
  const __m128i lo = _mm_or_si128(
      _mm_shuffle_epi8(bg, _mm_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10)),
      _mm_shuffle_epi8(r, _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1)));
  const __m128i hi = _mm_or_si128(
      _mm_shuffle_epi8(bg, _mm_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm_shuffle_epi8(r, _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), lo);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), hi);
}

// (madd(a, ka) [+ madd(c, kc)] + k) >> 16 for the 8 16-bit lanes of the
// pairs (a, b), packed back to 16 bits (the values are small).
inline __m128i MaddShift(__m128i x, __m128i y, __m128i coeffs, __m128i k) {
  const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, y), coeffs), k), 16);
  const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x, y), coeffs), k), 16);
  return _mm_packs_epi32(lo, hi);
}

inline __m128i Pair16(int16_t a, int16_t b) { return _mm_set1_epi32(int32_t(uint16_t(a)) | (int32_t(b) << 16)); }

// Blue, green and red of 8 pixels from their 16-bit Y, u and v.
inline void DecodeYuv8(__m128i y, __m128i u, __m128i v, const __m128i luma[3], __m128i& b, __m128i& g,
                       __m128i& r, int32_t k) {
  const __m128i kk = _mm_set1_epi32(k);
  const __m128i zero = _mm_setzero_si128();
  const __m128i tb = MaddShift(y, u, luma[0], kk);
  const __m128i gy = _mm_unpacklo_epi16(y, u), gy2 = _mm_unpackhi_epi16(y, u);
  const __m128i gv = _mm_unpacklo_epi16(v, zero), gv2 = _mm_unpackhi_epi16(v, zero);
  const __m128i tgl = _mm_srai_epi32(
      _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(gy, luma[1]), _mm_madd_epi16(gv, luma[2])), kk), 16);
  const __m128i tgh = _mm_srai_epi32(
      _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(gy2, luma[1]), _mm_madd_epi16(gv2, luma[2])), kk), 16);
  const __m128i tg = _mm_packs_epi32(tgl, tgh);
  const __m128i tr = MaddShift(y, v, luma[3], kk);
  b = _mm_add_epi16(_mm_add_epi16(y, _mm_add_epi16(u, u)), tb);
  g = _mm_add_epi16(_mm_sub_epi16(y, v), tg);
  r = _mm_add_epi16(_mm_add_epi16(y, _mm_add_epi16(v, v)), tr);
  b = _mm_packus_epi16(b, b);
  g = _mm_packus_epi16(g, g);
  r = _mm_packus_epi16(r, r);
}

// 8 pixels (16 YUY2 bytes) per step; returns the pixels done.
int32_t Decode422Vector(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t width) {
  const __m128i luma[4] = {Pair16(10748, 1114), Pair16(10748, -25690), Pair16(12255, 0), Pair16(10748, -26477)};
  const __m128i mask = _mm_set1_epi16(0x00FF), c128 = _mm_set1_epi16(128);
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m128i v16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * x));
    const __m128i y = _mm_and_si128(v16, mask);
    const __m128i uv = _mm_sub_epi16(_mm_srli_epi16(v16, 8), c128);  // u0 v0 u1 v1 ...
    const __m128i u = _mm_shuffle_epi8(uv, _mm_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13));
    const __m128i v = _mm_shuffle_epi8(uv, _mm_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15));
    __m128i b, g, r;
    DecodeYuv8(y, u, v, luma, b, g, r, -1187776);
    StoreBgr8(b, g, r, d + 3 * x);
  }
  return x;
}
#endif

void Decode422Row(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t width) {
  int32_t done = 0;
#if defined(__SSSE3__)
  done = Decode422Vector(s, d, width);
#endif
  const int32_t pairs = width / 2;
  for (int32_t i = done / 2; i < pairs; ++i) {
    const int32_t u = s[4 * i + 1] - 128, v = s[4 * i + 3] - 128;
    Decode422Pixel(s[4 * i + 0], u, v, d + 6 * i);
    Decode422Pixel(s[4 * i + 2], u, v, d + 6 * i + 3);
  }
  if (width & 1) {
    // The last pixel: its own Y, the byte after it as U, the V of the pair before.
    const int32_t x = width - 1;
    Decode422Pixel(s[2 * x], s[2 * x + 1] - 128, s[2 * x - 1] - 128, d + 3 * x);
  }
}

inline int32_t Luma422(int32_t b, int32_t g, int32_t r) {
  return (6423 * b + 33030 * g + 16843 * r + 1081344) >> 16;
}

#if defined(__SSSE3__)
// Loads 8 blue-green-red pixels (24 bytes, nothing beyond) as three vectors
// of 16-bit samples.
inline void LoadBgr8(const Ipp8u* p, __m128i& b, __m128i& g, __m128i& r) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
  // Pixels 0..2 from a (byte 3k+ch), pixels 3..7 from c (byte 3k+ch-8).
  b = _mm_or_si128(_mm_shuffle_epi8(a, _mm_setr_epi8(0, -1, 3, -1, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
                   _mm_shuffle_epi8(c, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 1, -1, 4, -1, 7, -1, 10, -1, 13, -1)));
  g = _mm_or_si128(_mm_shuffle_epi8(a, _mm_setr_epi8(1, -1, 4, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
                   _mm_shuffle_epi8(c, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, -1, 5, -1, 8, -1, 11, -1, 14, -1)));
  r = _mm_or_si128(_mm_shuffle_epi8(a, _mm_setr_epi8(2, -1, 5, -1, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
                   _mm_shuffle_epi8(c, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 3, -1, 6, -1, 9, -1, 12, -1, 15, -1)));
}

// (k0*x + k1*y [+ k2*z] + k) >> shift on 8 16-bit lanes, as 16-bit lanes.
// 33030 = 2*16515 is applied as 16515 to 2G so that every factor fits.
inline __m128i Luma8(__m128i b, __m128i g, __m128i r, int16_t kb, int16_t kr) {
  const __m128i g2 = _mm_add_epi16(g, g), zero = _mm_setzero_si128(), k = _mm_set1_epi32(1081344);
  const __m128i cbg = Pair16(kb, 16515), cr = Pair16(kr, 0);
  const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(b, g2), cbg),
                                                                _mm_madd_epi16(_mm_unpacklo_epi16(r, zero), cr)),
                                                  k),
                                    16);
  const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(b, g2), cbg),
                                                                _mm_madd_epi16(_mm_unpackhi_epi16(r, zero), cr)),
                                                  k),
                                    16);
  return _mm_packs_epi32(lo, hi);
}

// ((k0*x + k1*y + k2*z + k) >> shift) & 255 for 32-bit lanes holding values
// below 32768.
inline __m128i Chroma4(__m128i x, __m128i y, __m128i z, int16_t k0, int16_t k1, int16_t k2, int32_t k, int shift) {
  const __m128i xy = _mm_or_si128(x, _mm_slli_epi32(y, 16));
  const __m128i v = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(xy, Pair16(k0, k1)), _mm_madd_epi16(z, Pair16(k2, 0))),
                                  _mm_set1_epi32(k));
  return _mm_and_si128(_mm_sra_epi32(v, _mm_cvtsi32_si128(shift)), _mm_set1_epi32(255));
}

int32_t Encode422Vector(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t width) {
  const __m128i ones = _mm_set1_epi16(1);
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    __m128i b, g, r;
    LoadBgr8(s + 3 * x, b, g, r);
    const __m128i y = Luma8(b, g, r, 6423, 16843);
    const __m128i sb = _mm_madd_epi16(b, ones), sg = _mm_madd_epi16(g, ones), sr = _mm_madd_epi16(r, ones);
    const __m128i u = Chroma4(sb, sg, sr, 28770, -19071, -9699, -16760832, 17);
    const __m128i v = Chroma4(sr, sg, sb, 28770, -24117, -4653, -16760832, 17);
    const __m128i uv = _mm_packs_epi32(_mm_unpacklo_epi32(u, v), _mm_unpackhi_epi32(u, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), _mm_or_si128(y, _mm_slli_epi16(uv, 8)));
  }
  return x;
}
#endif

void Encode422Row(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t width) {
  int32_t done = 0;
#if defined(__SSSE3__)
  done = Encode422Vector(s, d, width);
#endif
  const int32_t pairs = width / 2;
  for (int32_t i = done / 2; i < pairs; ++i) {
    const Ipp8u* p = s + 6 * i;
    const int32_t b0 = p[0], g0 = p[1], r0 = p[2], b1 = p[3], g1 = p[4], r1 = p[5];
    const int32_t sb = b0 + b1, sg = g0 + g1, sr = r0 + r1;
    d[4 * i + 0] = Ipp8u(Luma422(b0, g0, r0));
    d[4 * i + 1] = Ipp8u(((28770 * sb - 19071 * sg - 9699 * sr - 16760832) >> 17) & 255);
    d[4 * i + 2] = Ipp8u(Luma422(b1, g1, r1));
    d[4 * i + 3] = Ipp8u(((28770 * sr - 24117 * sg - 4653 * sb - 16760832) >> 17) & 255);
  }
  if (width & 1) {
    // The last pixel alone: its Y and a U of its own.
    const int32_t x = width - 1;
    const int32_t b = s[3 * x], g = s[3 * x + 1], r = s[3 * x + 2];
    d[2 * x] = Ipp8u(Luma422(b, g, r));
    d[2 * x + 1] = Ipp8u(((28770 * b - 19071 * g - 9699 * r - 8380416) >> 16) & 255);
  }
}

// 4:2:0 decoding. With the planes p1, p2 as the caller passes them, the
// outputs are byte0 = Y + 1.140 (p2 - 128), byte1 = Y - 0.581 (p2 - 128)
// - 0.394 (p1 - 128), byte2 = Y + 2.032 (p1 - 128); green has no rounding term.
inline void Decode420Pixel(int32_t y, int32_t c1, int32_t c2, Ipp8u* __restrict out) {
  const int32_t luma = 65536 * y;
  out[0] = Clamp255((luma + 74711 * c2 + 32768) >> 16);
  out[1] = Clamp255((luma - 38076 * c2 - 25821 * c1) >> 16);
  out[2] = Clamp255((luma + 133169 * c1 + 32768) >> 16);
}

#if defined(__SSSE3__)
// Vector 4:2:0 decoding, 16 pixels of two rows per step, with the products
// split as above: 74711 = 65536 + 9175, -38076 = -65536 + 27460,
// 133169 = 2*65536 + 2097. The chroma terms are shared by both rows.
struct ChromaTerms {
  __m128i c1, c2, tb, tg, tr;
};

inline ChromaTerms Chroma8(__m128i c1, __m128i c2) {
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(32768), none = _mm_setzero_si128();
  return ChromaTerms{c1, c2, MaddShift(c2, zero, Pair16(9175, 0), half),
                     MaddShift(c2, c1, Pair16(27460, -25821), none), MaddShift(c1, zero, Pair16(2097, 0), half)};
}

inline void Decode420Pixels8(__m128i y, const ChromaTerms& t, Ipp8u* d) {
  const __m128i b = _mm_add_epi16(_mm_add_epi16(y, t.c2), t.tb);
  const __m128i g = _mm_add_epi16(_mm_sub_epi16(y, t.c2), t.tg);
  const __m128i r = _mm_add_epi16(_mm_add_epi16(y, _mm_add_epi16(t.c1, t.c1)), t.tr);
  StoreBgr8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g), _mm_packus_epi16(r, r), d);
}

int32_t Decode420Vector(const Ipp8u* __restrict y0, const Ipp8u* __restrict y1, const Ipp8u* __restrict p1,
                        const Ipp8u* __restrict p2, Ipp8u* __restrict d0, Ipp8u* __restrict d1, int32_t blocks) {
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
  int32_t i = 0;
  for (; i + 8 <= blocks; i += 8) {
    const __m128i c1 = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1 + i)), zero), c128);
    const __m128i c2 = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p2 + i)), zero), c128);
    const ChromaTerms lo = Chroma8(_mm_unpacklo_epi16(c1, c1), _mm_unpacklo_epi16(c2, c2));
    const ChromaTerms hi = Chroma8(_mm_unpackhi_epi16(c1, c1), _mm_unpackhi_epi16(c2, c2));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y0 + 2 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y1 + 2 * i));
    Decode420Pixels8(_mm_unpacklo_epi8(a, zero), lo, d0 + 6 * i);
    Decode420Pixels8(_mm_unpackhi_epi8(a, zero), hi, d0 + 6 * i + 24);
    Decode420Pixels8(_mm_unpacklo_epi8(b, zero), lo, d1 + 6 * i);
    Decode420Pixels8(_mm_unpackhi_epi8(b, zero), hi, d1 + 6 * i + 24);
  }
  return i;
}
#endif

void Decode420RowPair(const Ipp8u* __restrict y0, const Ipp8u* __restrict y1,
                      const Ipp8u* __restrict p1, const Ipp8u* __restrict p2,
                      Ipp8u* __restrict d0, Ipp8u* __restrict d1, int32_t blocks) {
  int32_t done = 0;
#if defined(__SSSE3__)
  done = Decode420Vector(y0, y1, p1, p2, d0, d1, blocks);
#endif
  for (int32_t i = done; i < blocks; ++i) {
    const int32_t c1 = p1[i] - 128, c2 = p2[i] - 128;
    Decode420Pixel(y0[2 * i], c1, c2, d0 + 6 * i);
    Decode420Pixel(y0[2 * i + 1], c1, c2, d0 + 6 * i + 3);
    Decode420Pixel(y1[2 * i], c1, c2, d1 + 6 * i);
    Decode420Pixel(y1[2 * i + 1], c1, c2, d1 + 6 * i + 3);
  }
}

inline int32_t Luma420(int32_t byte0, int32_t byte1, int32_t byte2) {
  return (16843 * byte0 + 33030 * byte1 + 6423 * byte2 + 1081344) >> 16;
}

#if defined(__SSSE3__)
int32_t Encode420Vector(const Ipp8u* __restrict s0, const Ipp8u* __restrict s1, Ipp8u* __restrict y0,
                        Ipp8u* __restrict y1, Ipp8u* __restrict p1, Ipp8u* __restrict p2, int32_t blocks) {
  const __m128i ones = _mm_set1_epi16(1);
  int32_t i = 0;
  for (; i + 4 <= blocks; i += 4) {
    __m128i b0, g0, r0, b1, g1, r1;
    LoadBgr8(s0 + 6 * i, b0, g0, r0);
    LoadBgr8(s1 + 6 * i, b1, g1, r1);
    const __m128i ya = Luma8(b0, g0, r0, 16843, 6423), yb = Luma8(b1, g1, r1, 16843, 6423);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(y0 + 2 * i), _mm_packus_epi16(ya, ya));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(y1 + 2 * i), _mm_packus_epi16(yb, yb));
    const __m128i sb = _mm_madd_epi16(_mm_add_epi16(b0, b1), ones);
    const __m128i sg = _mm_madd_epi16(_mm_add_epi16(g0, g1), ones);
    const __m128i sr = _mm_madd_epi16(_mm_add_epi16(r0, r1), ones);
    const __m128i c1 = Chroma4(sr, sg, sb, 28770, -19071, -9699, -33521664, 18);
    const __m128i c2 = Chroma4(sb, sg, sr, 28770, -24117, -4653, -33521664, 18);
    const __m128i c16 = _mm_packs_epi32(c1, c2);
    const __m128i c8 = _mm_packus_epi16(c16, c16);
    const int32_t both[2] = {_mm_cvtsi128_si32(c8), _mm_cvtsi128_si32(_mm_srli_si128(c8, 4))};
    std::memcpy(p1 + i, &both[0], 4);
    std::memcpy(p2 + i, &both[1], 4);
  }
  return i;
}
#endif

void Encode420RowPair(const Ipp8u* __restrict s0, const Ipp8u* __restrict s1, Ipp8u* __restrict y0,
                      Ipp8u* __restrict y1, Ipp8u* __restrict p1, Ipp8u* __restrict p2,
                      int32_t blocks) {
  int32_t done = 0;
#if defined(__SSSE3__)
  done = Encode420Vector(s0, s1, y0, y1, p1, p2, blocks);
#endif
  for (int32_t i = done; i < blocks; ++i) {
    const Ipp8u* a = s0 + 6 * i;
    const Ipp8u* b = s1 + 6 * i;
    y0[2 * i] = Ipp8u(Luma420(a[0], a[1], a[2]));
    y0[2 * i + 1] = Ipp8u(Luma420(a[3], a[4], a[5]));
    y1[2 * i] = Ipp8u(Luma420(b[0], b[1], b[2]));
    y1[2 * i + 1] = Ipp8u(Luma420(b[3], b[4], b[5]));
    const int32_t s0sum = a[0] + a[3] + b[0] + b[3];
    const int32_t s1sum = a[1] + a[4] + b[1] + b[4];
    const int32_t s2sum = a[2] + a[5] + b[2] + b[5];
    p1[i] = Ipp8u(((28770 * s2sum - 19071 * s1sum - 9699 * s0sum - 33521664) >> 18) & 255);
    p2[i] = Ipp8u(((28770 * s0sum - 24117 * s1sum - 4653 * s2sum - 33521664) >> 18) & 255);
  }
}

}  // namespace

IppStatus ippiYCbCr422ToBGR_8u_C2C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst,
                                     int32_t dstStep, IppiSize size) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (size.width < 2 || size.height < 1) return ippStsSizeErr;
  for (int32_t y = 0; y < size.height; ++y)
    Decode422Row(Row(src, srcStep, y), Row(dst, dstStep, y), size.width);
  return ippStsNoErr;
}

IppStatus ippiBGRToYCbCr422_8u_C3C2R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst,
                                     int32_t dstStep, IppiSize size) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (size.width < 2 || size.height < 1) return ippStsSizeErr;
  for (int32_t y = 0; y < size.height; ++y)
    Encode422Row(Row(src, srcStep, y), Row(dst, dstStep, y), size.width);
  return ippStsNoErr;
}

IppStatus ippiYUV420ToRGB_8u_P3C3R(const Ipp8u* const src[3], const int32_t srcStep[3],
                                   Ipp8u* dst, int32_t dstStep, IppiSize size) {
  if (AnyNull(src, srcStep, dst) || AnyNull(src[0], src[1], src[2])) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  const int32_t blocks = size.width / 2;
  for (int32_t r = 0; r < size.height / 2; ++r)
    Decode420RowPair(Row(src[0], srcStep[0], 2 * r), Row(src[0], srcStep[0], 2 * r + 1),
                     Row(src[1], srcStep[1], r), Row(src[2], srcStep[2], r),
                     Row(dst, dstStep, 2 * r), Row(dst, dstStep, 2 * r + 1), blocks);
  return ((size.width | size.height) & 1) ? ippStsDoubleSize : ippStsNoErr;
}

IppStatus ippiRGBToYCbCr420_8u_C3P3R(const Ipp8u* src, int32_t srcStep, Ipp8u* const dst[3],
                                     const int32_t dstStep[3], IppiSize size) {
  if (AnyNull(src, dst, dstStep) || AnyNull(dst[0], dst[1], dst[2])) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  const int32_t blocks = size.width / 2;
  for (int32_t r = 0; r < size.height / 2; ++r)
    Encode420RowPair(Row(src, srcStep, 2 * r), Row(src, srcStep, 2 * r + 1),
                     Row(dst[0], dstStep[0], 2 * r), Row(dst[0], dstStep[0], 2 * r + 1),
                     Row(dst[1], dstStep[1], r), Row(dst[2], dstStep[2], r), blocks);
  return ((size.width | size.height) & 1) ? ippStsDoubleSize : ippStsNoErr;
}

}  // namespace FK_SIMD_NS
