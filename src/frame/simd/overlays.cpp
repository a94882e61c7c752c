// The overlays' vector paths: 16 pixels of a row per step with 128-bit
// vectors, the rest of the row (width mod 16 pixels) by the scalar rules.
// The blends add to d the product (s - d) * f rounded to nearest with ties
// to even, f being the weight / 256 (or alpha * t / 65536). Every such
// product is exact in single precision, so its rounding is that of the
// exact rational value, which the blends get in 16-bit integer arithmetic
// (16-bit weights for alpha * t). Built in the SSE4.1 target only.
#include "dispatch/dispatch.h"

// Every level runs the SSE4.1 build; no other target compiles these.
#if FK_SIMD_LEVEL == FK_TARGET_SSE41

#include <smmintrin.h>

#include "frame/blend_rules.h"
#include "frame/frame.h"

namespace FK_SIMD_NS {

namespace {

constexpr int32_t kBlock = 16;

// Row step of `width` pixels padded to a multiple of 4 bytes; the callers
// have checked that it fits in int32.
int64_t PaddedStep(int32_t width, int32_t bytesPerPixel) {
  return ((int64_t(width) * bytesPerPixel - 1) / 4) * 4 + 4;
}

// Start of the background pixels under overlay row r.
uint8_t* BackgroundRow(uint8_t* background, int64_t step, int32_t x, int32_t y, int32_t r,
                       int32_t bytesPerPixel) {
  return background + (int64_t(y) + r) * step + int64_t(x) * bytesPerPixel;
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Shuffle masks between 16 three-byte pixels (three vectors) and the same
// pixels in four-byte slots (four vectors, byte 3 of each slot zero).
struct Rgb24Masks {
  __m128i spread0, spread1a, spread1b, spread2a, spread2b, spread3;
  __m128i pack0a, pack0b, pack1a, pack1b, pack2a, pack2b;
  Rgb24Masks()
      : spread0(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)),
        spread1a(_mm_setr_epi8(12, 13, 14, -1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
        spread1b(_mm_setr_epi8(-1, -1, -1, -1, -1, 0, 1, -1, 2, 3, 4, -1, 5, 6, 7, -1)),
        spread2a(_mm_setr_epi8(8, 9, 10, -1, 11, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1)),
        spread2b(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, 1, 2, 3, -1)),
        spread3(_mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1)),
        pack0a(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)),
        pack0b(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4)),
        pack1a(_mm_setr_epi8(5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1)),
        pack1b(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9)),
        pack2a(_mm_setr_epi8(10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
        pack2b(_mm_setr_epi8(-1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14)) {}

  void Spread(const uint8_t* p, __m128i q[4]) const {
    const __m128i v0 = Load(p), v1 = Load(p + 16), v2 = Load(p + 32);
    q[0] = _mm_shuffle_epi8(v0, spread0);
    q[1] = _mm_or_si128(_mm_shuffle_epi8(v0, spread1a), _mm_shuffle_epi8(v1, spread1b));
    q[2] = _mm_or_si128(_mm_shuffle_epi8(v1, spread2a), _mm_shuffle_epi8(v2, spread2b));
    q[3] = _mm_shuffle_epi8(v2, spread3);
  }
  // Bytes 0..2 of each four-byte slot, byte 3 dropped.
  void PackTo(const __m128i q[4], __m128i v[3]) const {
    v[0] = _mm_or_si128(_mm_shuffle_epi8(q[0], pack0a), _mm_shuffle_epi8(q[1], pack0b));
    v[1] = _mm_or_si128(_mm_shuffle_epi8(q[1], pack1a), _mm_shuffle_epi8(q[2], pack1b));
    v[2] = _mm_or_si128(_mm_shuffle_epi8(q[2], pack2a), _mm_shuffle_epi8(q[3], pack2b));
  }
};

// round((e * w) / 256) with ties to even, for int16 lanes e in -255..255
// and w7 = w << 7, w in 0..255. mulhrs gives floor((e*w + 128) / 256),
// which rounds halves up. m = e * w7 mod 2^16 is bits 0..8 of e*w shifted
// up by 7 (bits 0..6 of m are zero): a half (bits 0..7 of e*w = 128) whose
// lower neighbour is even (bit 8 clear) is exactly m == 0x4000, and then
// takes one off.
inline __m128i RoundedProduct(__m128i e, __m128i w7) {
  const __m128i up = _mm_mulhrs_epi16(e, w7);
  const __m128i down = _mm_cmpeq_epi16(_mm_mullo_epi16(e, w7), _mm_set1_epi16(0x4000));
  return _mm_add_epi16(up, down);
}

// The blend step on 16 bytes: d + Product(s - d, weight). The even and the
// odd bytes go in separate int16 lanes (no byte shuffles); wEven and wOdd
// hold the weights of bytes 0, 2, .. 14 and 1, .. 15. Every result lies
// between s and d, so it fits its byte and the two halves recombine by a
// shift and an or.
template <__m128i (*Product)(__m128i, __m128i)>
inline __m128i BlendEvenOdd(__m128i s, __m128i d, __m128i wEven, __m128i wOdd) {
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i dEven = _mm_and_si128(d, low), dOdd = _mm_srli_epi16(d, 8);
  const __m128i eEven = _mm_sub_epi16(_mm_and_si128(s, low), dEven);
  const __m128i eOdd = _mm_sub_epi16(_mm_srli_epi16(s, 8), dOdd);
  const __m128i even = _mm_add_epi16(dEven, Product(eEven, wEven));
  const __m128i odd = _mm_add_epi16(dOdd, Product(eOdd, wOdd));
  return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

// With 8-bit weights: d + round((s - d) * w / 256), the weights as w << 7.
inline __m128i BlendWeighted16(__m128i s, __m128i d, __m128i w7Even, __m128i w7Odd) {
  return BlendEvenOdd<RoundedProduct>(s, d, w7Even, w7Odd);
}

// Shuffles that spread the weights of 16 pixels over the 48 bytes of the
// same pixels in three-byte layout. The weights come as int16 lanes of
// eight pixels: 0..7 for bytes 0..15, 4..11 for bytes 16..31 and 8..15 for
// bytes 32..47; mask 2j gives the even bytes of 16j .. 16j + 15, mask
// 2j + 1 the odd ones.
struct WeightSpread {
  __m128i mask[6];
  WeightSpread() {
    alignas(16) int8_t m[6][16];
    for (int j = 0; j < 3; ++j)
      for (int odd = 0; odd < 2; ++odd)
        for (int lane = 0; lane < 8; ++lane) {
          const int pixel = (16 * j + 2 * lane + odd) / 3 - 4 * j;
          m[2 * j + odd][2 * lane] = int8_t(2 * pixel);
          m[2 * j + odd][2 * lane + 1] = int8_t(2 * pixel + 1);
        }
    for (int v = 0; v < 6; ++v) mask[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(m[v]));
  }
};

// 16 four-byte overlay pixels over 16 three-byte background pixels, the
// blend step d + Product(s - d, weight): the overlay's colours are packed to
// three-byte layout and the weights, weight(alpha) as int16 lanes, spread to
// match, so no lane is spent on alpha.
template <__m128i (*Product)(__m128i, __m128i), typename Weight>
inline void BlendPackedBlock(const uint8_t* o, uint8_t* b, const Rgb24Masks& m, const WeightSpread& w,
                             Weight weight) {
  const __m128i o0 = Load(o), o1 = Load(o + 16), o2 = Load(o + 32), o3 = Load(o + 48);
  // The weights as int16 lanes of pixels 0..7, 8..15 and 4..11.
  const __m128i wLo = weight(_mm_packus_epi32(_mm_srli_epi32(o0, 24), _mm_srli_epi32(o1, 24)));
  const __m128i wHi = weight(_mm_packus_epi32(_mm_srli_epi32(o2, 24), _mm_srli_epi32(o3, 24)));
  const __m128i wMid = _mm_alignr_epi8(wHi, wLo, 8);
  const __m128i q[4] = {o0, o1, o2, o3};
  __m128i s[3];
  m.PackTo(q, s);
  Store(b, BlendEvenOdd<Product>(s[0], Load(b), _mm_shuffle_epi8(wLo, w.mask[0]), _mm_shuffle_epi8(wLo, w.mask[1])));
  Store(b + 16, BlendEvenOdd<Product>(s[1], Load(b + 16), _mm_shuffle_epi8(wMid, w.mask[2]),
                                      _mm_shuffle_epi8(wMid, w.mask[3])));
  Store(b + 32, BlendEvenOdd<Product>(s[2], Load(b + 32), _mm_shuffle_epi8(wHi, w.mask[4]),
                                      _mm_shuffle_epi8(wHi, w.mask[5])));
}

// The weight alpha.
inline void BlendAlphaBlock(const uint8_t* o, uint8_t* b, const Rgb24Masks& m, const WeightSpread& w) {
  BlendPackedBlock<RoundedProduct>(o, b, m, w, [](__m128i alpha) { return _mm_slli_epi16(alpha, 7); });
}

// round(e * a / 65536) with ties to even, for int16 lanes e in -255..255
// and a in 0..65025 (as uint16). The signed high multiply sees a - 65536
// where a >= 32768, which e added back mends; hi:lo is then the 32-bit
// product, and adding 0x7FFF plus the low bit of hi to lo carries into hi
// exactly when the product rounds up.
inline __m128i RoundedProduct16(__m128i e, __m128i a) {
  const __m128i hi = _mm_add_epi16(_mm_mulhi_epi16(e, a), _mm_and_si128(e, _mm_srai_epi16(a, 15)));
  const __m128i lo = _mm_mullo_epi16(e, a);
  const __m128i minusOdd = _mm_srai_epi16(_mm_slli_epi16(hi, 15), 15);
  const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(lo, _mm_set1_epi16(int16_t(0x8000))), minusOdd);
  return _mm_sub_epi16(hi, carry);
}

// The weight alpha * t / 65536. Every product e * alpha * t / 65536
// (|e| <= 255) is exact in single precision, so rounding it there to
// nearest, ties to even, is what the integer rounding here gives.
inline void BlendScaledAlphaBlock(const uint8_t* o, uint8_t* b, __m128i t16, const Rgb24Masks& m,
                                  const WeightSpread& w) {
  BlendPackedBlock<RoundedProduct16>(o, b, m, w, [t16](__m128i alpha) { return _mm_mullo_epi16(alpha, t16); });
}

// Rows of the overlay and the background pixels under them: `block` on
// each 16-pixel block (overlay and background byte offsets of the block),
// then `tail` on pixels (width div 16) * 16 .. width - 1.
template <typename Block, typename Tail>
void ForEachRow(const uint8_t* overlay, int64_t overlayStep, int32_t overlayBlockBytes, uint8_t* background,
                int64_t backgroundStep, int32_t backgroundBlockBytes, int32_t x, int32_t y, int32_t width,
                int32_t height, Block block, Tail tail) {
  if (width <= 0 || height <= 0) return;
  const int32_t blocks = width / kBlock;
  const int32_t backgroundBytes = backgroundBlockBytes / kBlock;
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* o = overlay + r * overlayStep;
    uint8_t* b = BackgroundRow(background, backgroundStep, x, y, r, backgroundBytes);
    for (int32_t i = 0; i < blocks; ++i) block(o + overlayBlockBytes * i, b + backgroundBlockBytes * i);
    tail(o, b, blocks * kBlock, width);
  }
}

}  // namespace

void DrawRGB32OnRGB24Simd(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                          int32_t overlayStep, uint8_t* background, int32_t /*backgroundWidth*/,
                          int32_t /*backgroundHeight*/, int32_t backgroundStep, int32_t x,
                          int32_t y) {
  const Rgb24Masks masks;
  const WeightSpread spread;
  ForEachRow(
      overlay, overlayStep, 64, background, backgroundStep, 48, x, y, overlayWidth, overlayHeight,
      [&](const uint8_t* o, uint8_t* b) { BlendAlphaBlock(o, b, masks, spread); },
      [](const uint8_t* o, uint8_t* b, int32_t first, int32_t end) { fk::BlendRgb32OnRgb24Pixels(o, b, first, end); });
}

void DrawRGB32OnRGB24TranspSimd(const uint8_t* overlay, int32_t overlayWidth,
                                int32_t overlayHeight, uint8_t* background,
                                int32_t backgroundWidth, int32_t /*backgroundHeight*/, int32_t x,
                                int32_t y, uint8_t t) {
  const Rgb24Masks masks;
  const WeightSpread spread;
  const __m128i t16 = _mm_set1_epi16(int16_t(t));
  const double tOver256 = t * 0.00390625;
  ForEachRow(
      overlay, PaddedStep(overlayWidth, 4), 64, background, PaddedStep(backgroundWidth, 3), 48, x, y,
      overlayWidth, overlayHeight,
      [&](const uint8_t* o, uint8_t* b) { BlendScaledAlphaBlock(o, b, t16, masks, spread); },
      [&](const uint8_t* o, uint8_t* b, int32_t first, int32_t end) {
        fk::BlendRgb32OnRgb24TranspPixels(o, b, first, end, tOver256);
      });
}

void DrawRGB24OnRGB24TranspSimd(const uint8_t* overlay, int32_t overlayWidth,
                                int32_t overlayHeight, uint8_t* background,
                                int32_t backgroundWidth, int32_t /*backgroundHeight*/, int32_t x,
                                int32_t y, uint8_t t) {
  const __m128i w7 = _mm_set1_epi16(int16_t(t << 7));
  ForEachRow(
      overlay, PaddedStep(overlayWidth, 3), 48, background, PaddedStep(backgroundWidth, 3), 48, x, y,
      overlayWidth, overlayHeight,
      [&](const uint8_t* o, uint8_t* b) {
        for (int j = 0; j < 3; ++j) Store(b + 16 * j, BlendWeighted16(Load(o + 16 * j), Load(b + 16 * j), w7, w7));
      },
      [&](const uint8_t* o, uint8_t* b, int32_t first, int32_t end) { fk::BlendBytes(o, b, 3 * first, 3 * end, t); });
}

void DrawRGB24OnRGB32Simd(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                          uint8_t* background, int32_t backgroundWidth,
                          int32_t /*backgroundHeight*/, int32_t x, int32_t y) {
  const Rgb24Masks masks;
  const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
  ForEachRow(
      overlay, PaddedStep(overlayWidth, 3), 48, background, PaddedStep(backgroundWidth, 4), 64, x, y,
      overlayWidth, overlayHeight,
      [&](const uint8_t* o, uint8_t* b) {
        __m128i q[4];
        masks.Spread(o, q);
        for (int j = 0; j < 4; ++j) Store(b + 16 * j, _mm_or_si128(q[j], opaque));
      },
      [](const uint8_t* o, uint8_t* b, int32_t first, int32_t end) { fk::CopyRgb24ToRgb32Pixels(o, b, first, end); });
}

void DrawRGB24TraspChangeSimd(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  if (width <= 0 || height <= 0) return;
  const int64_t step = PaddedStep(width, 4);
  // Only the low byte of the amount reaches the blocks.
  const __m128i sub = _mm_set1_epi32(int32_t(uint32_t(amount & 255) << 24));
  const int32_t blocks = width / kBlock;
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* p = frame + r * step;
    for (int32_t i = 0; i < 4 * blocks; ++i) Store(p + 16 * i, _mm_subs_epu8(Load(p + 16 * i), sub));
    fk::LowerAlphaPixels(p, blocks * kBlock, width, amount);
  }
}

}  // namespace FK_SIMD_NS

#endif  // FK_SIMD_LEVEL == FK_TARGET_SSE41
