// The overlays' vector paths: 16 pixels of a row per step with 128-bit
// registers, the rest of the row (width mod 16 pixels) by the scalar rules.
// The blends add to d the product (s - d) * f rounded to nearest with ties
// to even, f being the weight / 256 (or alpha * t / 65536). Every such
// product is exact in single precision, so its rounding is that of the
// exact rational value, which the blends get in 16-bit integer arithmetic
// (16-bit weights for alpha * t). Built in the SSE4.1 target only.
#include "dispatch/dispatch.h"

// Every level runs the SSE4.1 build; no other target compiles these.
#if FK_SIMD_LEVEL == FK_TARGET_SSE41

#include "common/rows.h"
#include "common/vec.h"
#include "frame/blend_rules.h"
#include "frame/frame.h"
#include "frame/layout.h"

namespace FK_SIMD_NS {

namespace {

constexpr int32_t kBlock = 16;

// Row step of `width` pixels padded to a multiple of 4 bytes, in 64 bits for
// any width; the callers have checked that it fits in int32.
int32_t PaddedStep(int32_t width, int32_t bytesPerPixel) {
  return int32_t(((int64_t(width) * bytesPerPixel - 1) / 4) * 4 + 4);
}

// ---- three-byte pixels and four-byte slots ------------------------------------------

// Shuffles between 16 three-byte pixels (three registers) and the same
// pixels in four-byte slots (four registers, byte 3 of each slot zero).
constexpr int8_t kSpread0[16] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};
constexpr int8_t kSpread1a[16] = {12, 13, 14, -1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr int8_t kSpread1b[16] = {-1, -1, -1, -1, -1, 0, 1, -1, 2, 3, 4, -1, 5, 6, 7, -1};
constexpr int8_t kSpread2a[16] = {8, 9, 10, -1, 11, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1};
constexpr int8_t kSpread2b[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, 1, 2, 3, -1};
constexpr int8_t kSpread3[16] = {4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1};
constexpr int8_t kPack0a[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1};
constexpr int8_t kPack0b[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4};
constexpr int8_t kPack1a[16] = {5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr int8_t kPack1b[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9};
constexpr int8_t kPack2a[16] = {10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr int8_t kPack2b[16] = {-1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};

inline V128 Shuffled(V128 v, const int8_t (&pattern)[16]) { return Shuffle8(v, Pattern(V128{}, pattern)); }

// 16 three-byte pixels at p in four-byte slots.
inline void Spread(const uint8_t* p, V128 (&q)[4]) {
  const V128 v0 = Load(p, V128{}), v1 = Load(p + 16, V128{}), v2 = Load(p + 32, V128{});
  q[0] = Shuffled(v0, kSpread0);
  q[1] = Or(Shuffled(v0, kSpread1a), Shuffled(v1, kSpread1b));
  q[2] = Or(Shuffled(v1, kSpread2a), Shuffled(v2, kSpread2b));
  q[3] = Shuffled(v2, kSpread3);
}

// Bytes 0..2 of each four-byte slot, byte 3 dropped.
inline void PackTo(const V128 (&q)[4], V128 (&v)[3]) {
  v[0] = Or(Shuffled(q[0], kPack0a), Shuffled(q[1], kPack0b));
  v[1] = Or(Shuffled(q[1], kPack1a), Shuffled(q[2], kPack1b));
  v[2] = Or(Shuffled(q[2], kPack2a), Shuffled(q[3], kPack2b));
}

// ---- rounded products --------------------------------------------------------------

// round((e * w) / 256) with ties to even, for int16 lanes e in -255..255
// and w7 = w << 7, w in 0..255. The rounded high half gives
// floor((e*w + 128) / 256), which rounds halves up. m = e * w7 mod 2^16 is
// bits 0..8 of e*w shifted up by 7 (bits 0..6 of m are zero): a half (bits
// 0..7 of e*w = 128) whose lower neighbour is even (bit 8 clear) is exactly
// m == 0x4000, and then takes one off.
inline V128 RoundedProduct(V128 e, V128 w7) {
  const V128 up = MulhrsI16(e, w7);
  const V128 down = CmpEq16(Mullo16(e, w7), Splat16(V128{}, 0x4000));
  return Add16(up, down);
}

// round(e * a / 65536) with ties to even, for int16 lanes e in -255..255
// and a in 0..65025 (as uint16). The signed high multiply sees a - 65536
// where a >= 32768, which e added back mends; hi:lo is then the 32-bit
// product, and adding 0x7FFF plus the low bit of hi to lo carries into hi
// exactly when the product rounds up.
inline V128 RoundedProduct16(V128 e, V128 a) {
  const V128 hi = Add16(MulhiI16(e, a), And(e, Srai16<15>(a)));
  const V128 lo = Mullo16(e, a);
  const V128 minusOdd = Srai16<15>(Slli16<15>(hi));
  const V128 carry = CmpGt16(Xor(lo, Splat16(V128{}, 0x8000)), minusOdd);
  return Sub16(hi, carry);
}

// The blend step on 16 bytes: d + Product(s - d, weight). The even and the
// odd bytes go in separate int16 lanes (no byte shuffles); wEven and wOdd
// hold the weights of bytes 0, 2, .. 14 and 1, .. 15. Every result lies
// between s and d, so it fits its byte and the two halves recombine by a
// shift and an or.
template <V128 (*Product)(V128, V128)>
inline V128 BlendEvenOdd(V128 s, V128 d, V128 wEven, V128 wOdd) {
  const V128 low = Splat16(V128{}, 0x00FF);
  const V128 dEven = And(d, low), dOdd = Srli16<8>(d);
  const V128 eEven = Sub16(And(s, low), dEven);
  const V128 eOdd = Sub16(Srli16<8>(s), dOdd);
  const V128 even = Add16(dEven, Product(eEven, wEven));
  const V128 odd = Add16(dOdd, Product(eOdd, wOdd));
  return Or(even, Slli16<8>(odd));
}

// Shuffles that spread the weights of 16 pixels over the 48 bytes of the
// same pixels in three-byte layout. The weights come as int16 lanes of
// eight pixels: 0..7 for bytes 0..15, 4..11 for bytes 16..31 and 8..15 for
// bytes 32..47; mask 2j gives the even bytes of 16j .. 16j + 15, mask
// 2j + 1 the odd ones.
struct WeightSpread {
  int8_t mask[6][16];
};
constexpr WeightSpread MakeWeightSpread() {
  WeightSpread w{};
  for (int j = 0; j < 3; ++j)
    for (int odd = 0; odd < 2; ++odd)
      for (int lane = 0; lane < 8; ++lane) {
        const int pixel = (16 * j + 2 * lane + odd) / 3 - 4 * j;
        w.mask[2 * j + odd][2 * lane] = int8_t(2 * pixel);
        w.mask[2 * j + odd][2 * lane + 1] = int8_t(2 * pixel + 1);
      }
  return w;
}
constexpr WeightSpread kWeightSpread = MakeWeightSpread();

// 16 four-byte overlay pixels over 16 three-byte background pixels, the
// blend step d + Product(s - d, weight): the overlay's colours are packed to
// three-byte layout and the weights, weight(alpha) as int16 lanes, spread to
// match, so no lane is spent on alpha.
template <V128 (*Product)(V128, V128), typename Weight>
inline void BlendPackedBlock(const uint8_t* o, uint8_t* b, Weight weight) {
  const V128 q[4] = {Load(o, V128{}), Load(o + 16, V128{}), Load(o + 32, V128{}), Load(o + 48, V128{})};
  // The weights as int16 lanes of pixels 0..7, 8..15 and 4..11.
  const V128 wLo = weight(PackUs32(Srli32<24>(q[0]), Srli32<24>(q[1])));
  const V128 wHi = weight(PackUs32(Srli32<24>(q[2]), Srli32<24>(q[3])));
  const V128 wMid = AlignBytes<8>(wHi, wLo);
  const auto& m = kWeightSpread.mask;
  V128 s[3];
  PackTo(q, s);
  Store(b, BlendEvenOdd<Product>(s[0], Load(b, V128{}), Shuffled(wLo, m[0]), Shuffled(wLo, m[1])));
  Store(b + 16,
        BlendEvenOdd<Product>(s[1], Load(b + 16, V128{}), Shuffled(wMid, m[2]), Shuffled(wMid, m[3])));
  Store(b + 32, BlendEvenOdd<Product>(s[2], Load(b + 32, V128{}), Shuffled(wHi, m[4]), Shuffled(wHi, m[5])));
}

// ---- rows ---------------------------------------------------------------------------

// The overlay's rows over the background's: `block` on each 16-pixel block
// (the overlay and background bytes of its first pixel), then `tail` on
// pixels [(width div 16) * 16, width) by the scalar rules.
template <int32_t OverlayBytes, int32_t BackgroundBytes, typename Block, typename Tail>
void ForEachBlockRow(const Placement& p, int32_t width, int32_t height, Block block, Tail tail) {
  ForEachRow(
      height,
      [&](const uint8_t* o, uint8_t* b) {
        RowWithScalarTail<kBlock>(
            width,
            [&](int32_t x0, int32_t x1) {
              for (int32_t x = x0; x < x1; x += kBlock) block(o + OverlayBytes * x, b + BackgroundBytes * x);
            },
            [&](int32_t x0, int32_t x1) { tail(o, b, x0, x1); });
      },
      p.overlay, p.background);
}

}  // namespace

void DrawRGB32OnRGB24Simd(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                          int32_t overlayStep, uint8_t* background, int32_t /*backgroundWidth*/,
                          int32_t /*backgroundHeight*/, int32_t backgroundStep, int32_t x, int32_t y) {
  ForEachBlockRow<4, 3>(
      Place(overlay, overlayStep, background, backgroundStep, x, y, kRgb24Bytes), overlayWidth, overlayHeight,
      [](const uint8_t* o, uint8_t* b) {
        // The weight alpha.
        BlendPackedBlock<RoundedProduct>(o, b, [](V128 alpha) { return Slli16<7>(alpha); });
      },
      [](const uint8_t* o, uint8_t* b, int32_t first, int32_t end) {
        BlendRgb32OnRgb24Pixels(o, b, first, end);
      });
}

void DrawRGB32OnRGB24TranspSimd(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                                uint8_t* background, int32_t backgroundWidth, int32_t /*backgroundHeight*/,
                                int32_t x, int32_t y, uint8_t t) {
  const V128 t16 = Splat16(V128{}, t);
  const double tOver256 = t * 0.00390625;
  ForEachBlockRow<4, 3>(
      Place(overlay, PaddedStep(overlayWidth, kRgb32Bytes), background,
            PaddedStep(backgroundWidth, kRgb24Bytes), x, y, kRgb24Bytes),
      overlayWidth, overlayHeight,
      [&](const uint8_t* o, uint8_t* b) {
        // The weight alpha * t / 65536. Every product e * alpha * t / 65536
        // (|e| <= 255) is exact in single precision, so rounding it there to
        // nearest, ties to even, is what the integer rounding here gives.
        BlendPackedBlock<RoundedProduct16>(o, b, [t16](V128 alpha) { return Mullo16(alpha, t16); });
      },
      [&](const uint8_t* o, uint8_t* b, int32_t first, int32_t end) {
        BlendRgb32OnRgb24TranspPixels(o, b, first, end, tOver256);
      });
}

void DrawRGB24OnRGB24TranspSimd(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                                uint8_t* background, int32_t backgroundWidth, int32_t /*backgroundHeight*/,
                                int32_t x, int32_t y, uint8_t t) {
  const V128 w7 = Splat16(V128{}, t << 7);
  ForEachBlockRow<3, 3>(
      Place(overlay, PaddedStep(overlayWidth, kRgb24Bytes), background,
            PaddedStep(backgroundWidth, kRgb24Bytes), x, y, kRgb24Bytes),
      overlayWidth, overlayHeight,
      [&](const uint8_t* o, uint8_t* b) {
        for (int j = 0; j < 3; ++j)
          Store(b + 16 * j,
                BlendEvenOdd<RoundedProduct>(Load(o + 16 * j, V128{}), Load(b + 16 * j, V128{}), w7, w7));
      },
      [&](const uint8_t* o, uint8_t* b, int32_t first, int32_t end) {
        BlendBytes(o, b, 3 * first, 3 * end, t);
      });
}

void DrawRGB24OnRGB32Simd(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                          uint8_t* background, int32_t backgroundWidth, int32_t /*backgroundHeight*/,
                          int32_t x, int32_t y) {
  const V128 opaque = Splat32(V128{}, int32_t(0xFF000000u));
  ForEachBlockRow<3, 4>(
      Place(overlay, PaddedStep(overlayWidth, kRgb24Bytes), background,
            PaddedStep(backgroundWidth, kRgb32Bytes), x, y, kRgb32Bytes),
      overlayWidth, overlayHeight,
      [&](const uint8_t* o, uint8_t* b) {
        V128 q[4];
        Spread(o, q);
        for (int j = 0; j < 4; ++j) Store(b + 16 * j, Or(q[j], opaque));
      },
      [](const uint8_t* o, uint8_t* b, int32_t first, int32_t end) {
        CopyRgb24ToRgb32Pixels(o, b, first, end);
      });
}

void DrawRGB24TraspChangeSimd(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  // Only the low byte of the amount reaches the blocks.
  const V128 sub = Splat32(V128{}, int32_t(uint32_t(amount & 255) << 24));
  const int32_t step = PaddedStep(width, kRgb32Bytes);
  ForEachRow(
      height,
      [&](uint8_t* p) {
        RowWithScalarTail<kBlock>(
            width,
            [&](int32_t x0, int32_t x1) {
              // A block's four registers a step: a loop of one runs at
              // half speed where it straddles a fetch line.
              for (int32_t x = x0; x < x1; x += kBlock) {
                uint8_t* q = p + 4 * x;
                const V128 a = Load(q, V128{}), b = Load(q + 16, V128{}), c = Load(q + 32, V128{}),
                           d = Load(q + 48, V128{});
                Store(q, SubsU8(a, sub));
                Store(q + 16, SubsU8(b, sub));
                Store(q + 32, SubsU8(c, sub));
                Store(q + 48, SubsU8(d, sub));
              }
            },
            [&](int32_t x0, int32_t x1) { LowerAlphaPixels(p, x0, x1, amount); });
      },
      Rows{frame, step});
}

}  // namespace FK_SIMD_NS

#endif  // FK_SIMD_LEVEL == FK_TARGET_SSE41
