// Colour conversions between blue-green-red pixels and YUV 4:2:2 / 4:2:0,
// compiled once per target. The integer formulas of the portable rows define
// every output byte; the vector blocks, which gather and scatter the
// three-byte pixels by byte shuffles, exist from SSSE3 on.
#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "ipp/ipp.h"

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
// The vector form of the same integer formulas, in 32-bit lanes that hold a
// pixel pair each: the luma term 76284·Y − 1187776 of the even and of the odd
// pixel, and each channel's chroma term of the pair, added whole, so that
// the high half of each sum is the result before clamping. 76284·Y is
// 19071·4Y; the chroma factors above 16 bits are split into a multiple of
// 65536, which a shift gives, and a 16-bit rest:
//   132186 = 2·65536 + 1114, −53281 = −65536 + 12255, 104595 = 2·65536 − 26477.
// The blocks are written once over the register type V, of kLanes<V> 128-bit
// lanes.
template <typename V>
constexpr int kLanes = int(sizeof(V) / 16);

// The 16-bit blue, green and red results of the 8 pixels (16 YUY2 bytes) of
// each lane of in, clamping left to the packs.
template <typename V>
inline void Decode422Pixels(V in, V& b, V& g, V& r) {
  const V uv = Sub16(Srli16<8>(in), Splat16(V{}, 128));  // u, v of each pair
  const V y4 = MaddBytes(in, Splat16(V{}, 4));           // 4·Y of each pixel
  const V k = Splat32(V{}, -1187776);
  const V even = Add32(Madd16(y4, Pair16(V{}, 19071, 0)), k), odd = Add32(Madd16(y4, Pair16(V{}, 0, 19071)), k);
  const V v65536 = And(uv, Splat32(V{}, int32_t(0xFFFF0000u)));
  const V cb = Add32(Madd16(uv, Pair16(V{}, 1114, 0)), Slli32<17>(uv));
  const V cg = Sub32(Madd16(uv, Pair16(V{}, -25690, 12255)), v65536);
  const V cr = Add32(Madd16(uv, Pair16(V{}, 0, -26477)), Add32(v65536, v65536));
  b = HighWords(Add32(even, cb), Add32(odd, cb));
  g = HighWords(Add32(even, cg), Add32(odd, cg));
  r = HighWords(Add32(even, cr), Add32(odd, cr));
}

// Pixels [x0, x1), 16 a lane per step: two loads of 8 pixels a lane, packed
// into byte planes and merged into three-byte pixels.
template <typename V>
void Decode422Blocks(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t x0, int32_t x1) {
  const PairedPlanes3<V> pixels;
  for (int32_t x = x0; x < x1; x += 16 * kLanes<V>) {
    const Ipp8u* in = s + 2 * x;
    V b0, g0, r0, b1, g1, r1;
    Decode422Pixels(LoadLanes(in, in + 32, V{}), b0, g0, r0);
    Decode422Pixels(LoadLanes(in + 16, in + 48, V{}), b1, g1, r1);
    V out[3];
    pixels.Merge(PackUs16(b0, g0), PackUs16(b1, g1), PackUs16(r0, r1), out);
    StoreGroups3(d + 3 * x, out);
  }
}
#endif

// Pixels [x0, x1) of a row, x0 even; an odd x1 is the row's end.
void Decode422Portable(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t x0, int32_t x1) {
  for (int32_t i = x0 / 2; i < x1 / 2; ++i) {
    const int32_t u = s[4 * i + 1] - 128, v = s[4 * i + 3] - 128;
    Decode422Pixel(s[4 * i + 0], u, v, d + 6 * i);
    Decode422Pixel(s[4 * i + 2], u, v, d + 6 * i + 3);
  }
  if (x1 & 1) {
    // The last pixel: its own Y, the byte after it as U, the V of the pair before.
    const int32_t x = x1 - 1;
    Decode422Pixel(s[2 * x], s[2 * x + 1] - 128, s[2 * x - 1] - 128, d + 3 * x);
  }
}

inline int32_t Luma422(int32_t b, int32_t g, int32_t r) {
  return (6423 * b + 33030 * g + 16843 * r + 1081344) >> 16;
}

#if defined(__SSSE3__)
// Loads 8 blue-green-red pixels (24 bytes, nothing beyond) a lane, pixels
// 8i..8i+7 in lane i, as three vectors of 16-bit samples.
template <typename V>
inline void LoadBgr(const Ipp8u* p, V& b, V& g, V& r) {
  static constexpr int8_t kB0[16] = {0, -1, 3, -1, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static constexpr int8_t kB1[16] = {-1, -1, -1, -1, -1, -1, 1, -1, 4, -1, 7, -1, 10, -1, 13, -1};
  static constexpr int8_t kG0[16] = {1, -1, 4, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static constexpr int8_t kG1[16] = {-1, -1, -1, -1, -1, -1, 2, -1, 5, -1, 8, -1, 11, -1, 14, -1};
  static constexpr int8_t kR0[16] = {2, -1, 5, -1, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static constexpr int8_t kR1[16] = {-1, -1, -1, -1, -1, -1, 3, -1, 6, -1, 9, -1, 12, -1, 15, -1};
  // Pixels 0..2 of a lane from a (byte 3k+c), pixels 3..7 from c (byte 3k+c-8).
  const V a = LoadLanes(p, p + 24, V{}), c = LoadLanes(p + 8, p + 32, V{});
  b = Or(Shuffle8(a, Pattern(V{}, kB0)), Shuffle8(c, Pattern(V{}, kB1)));
  g = Or(Shuffle8(a, Pattern(V{}, kG0)), Shuffle8(c, Pattern(V{}, kG1)));
  r = Or(Shuffle8(a, Pattern(V{}, kR0)), Shuffle8(c, Pattern(V{}, kR1)));
}

// (kb*b + 33030*g + kr*r + 1081344) >> 16 as 16-bit lanes; 33030 = 2*16515
// is applied to 2g so that every factor fits in 16 bits.
template <typename V>
inline V Luma(V b, V g, V r, int16_t kb, int16_t kr) {
  const V g2 = Add16(g, g), zero = Zero(V{}), k = Splat32(V{}, 1081344);
  const V cbg = Pair16(V{}, kb, 16515), cr = Pair16(V{}, kr, 0);
  const V lo = Srai32<16>(Add32(Add32(Madd16(UnpackLo16(b, g2), cbg), Madd16(UnpackLo16(r, zero), cr)), k));
  const V hi = Srai32<16>(Add32(Add32(Madd16(UnpackHi16(b, g2), cbg), Madd16(UnpackHi16(r, zero), cr)), k));
  return Packs32(lo, hi);
}

// ((k0*x + k1*y + k2*z + k) >> Shift) & 255 for 32-bit lanes holding values
// below 32768.
template <int Shift, typename V>
inline V Chroma(V x, V y, V z, int16_t k0, int16_t k1, int16_t k2, int32_t k) {
  const V xy = Or(x, Slli32<16>(y));
  const V v = Add32(Add32(Madd16(xy, Pair16(V{}, k0, k1)), Madd16(z, Pair16(V{}, k2, 0))), Splat32(V{}, k));
  return And(Srai32<Shift>(v), Splat32(V{}, 255));
}

template <typename V>
void Encode422Blocks(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t x0, int32_t x1) {
  const V ones = Splat16(V{}, 1);
  for (int32_t x = x0; x < x1; x += 8 * kLanes<V>) {
    V b, g, r;
    LoadBgr(s + 3 * x, b, g, r);
    const V y = Luma(b, g, r, 6423, 16843);
    const V sb = Madd16(b, ones), sg = Madd16(g, ones), sr = Madd16(r, ones);
    const V u = Chroma<17>(sb, sg, sr, 28770, -19071, -9699, -16760832);
    const V v = Chroma<17>(sr, sg, sb, 28770, -24117, -4653, -16760832);
    const V uv = Packs32(UnpackLo32(u, v), UnpackHi32(u, v));
    Store(d + 2 * x, Or(y, Slli16<8>(uv)));
  }
}
#endif

// Pixels [x0, x1) of a row, x0 even; an odd x1 is the row's end.
void Encode422Portable(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t x0, int32_t x1) {
  for (int32_t i = x0 / 2; i < x1 / 2; ++i) {
    const Ipp8u* p = s + 6 * i;
    const int32_t b0 = p[0], g0 = p[1], r0 = p[2], b1 = p[3], g1 = p[4], r1 = p[5];
    const int32_t sb = b0 + b1, sg = g0 + g1, sr = r0 + r1;
    d[4 * i + 0] = Ipp8u(Luma422(b0, g0, r0));
    d[4 * i + 1] = Ipp8u(((28770 * sb - 19071 * sg - 9699 * sr - 16760832) >> 17) & 255);
    d[4 * i + 2] = Ipp8u(Luma422(b1, g1, r1));
    d[4 * i + 3] = Ipp8u(((28770 * sr - 24117 * sg - 4653 * sb - 16760832) >> 17) & 255);
  }
  if (x1 & 1) {
    // The last pixel alone: its Y and a U of its own.
    const int32_t x = x1 - 1;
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
// Vector 4:2:0 decoding, 16 pixels of two rows a lane per step. Each
// result is Y plus a chroma term of its block, computed once per block with
// the products split as above: 74711 = 65536 + 9175, −38076 = −65536 + 27460,
// 133169 = 2·65536 + 2097.

// (madd of the 16-bit pairs (x, y) with coeffs + k) >> 16, packed back to
// 16 bits (the values are small).
template <typename V>
inline V MaddShift(V x, V y, V coeffs, V k) {
  const V lo = Srai32<16>(Add32(Madd16(UnpackLo16(x, y), coeffs), k));
  const V hi = Srai32<16>(Add32(Madd16(UnpackHi16(x, y), coeffs), k));
  return Packs32(lo, hi);
}

// 16 pixels a lane of one row: the luma bytes plus the chroma terms of their
// blocks, spread to both pixels of each block.
template <typename V>
inline void Decode420Row(V luma, const V (&terms)[3], const PairedPlanes3<V>& pixels, Ipp8u* d) {
  const V lo = WidenLo(luma), hi = WidenHi(luma);
  V out16[2][3];
  for (int c = 0; c < 3; ++c) {
    out16[0][c] = Add16(lo, UnpackLo16(terms[c], terms[c]));
    out16[1][c] = Add16(hi, UnpackHi16(terms[c], terms[c]));
  }
  V out[3];
  pixels.Merge(PackUs16(out16[0][0], out16[0][1]), PackUs16(out16[1][0], out16[1][1]),
               PackUs16(out16[0][2], out16[1][2]), out);
  StoreGroups3(d, out);
}

// 2x2 blocks [i0, i1).
template <typename V>
void Decode420Blocks(const Ipp8u* __restrict y0, const Ipp8u* __restrict y1, const Ipp8u* __restrict p1,
                     const Ipp8u* __restrict p2, Ipp8u* __restrict d0, Ipp8u* __restrict d1, int32_t i0,
                     int32_t i1) {
  const PairedPlanes3<V> pixels;
  const V zero = Zero(V{}), c128 = Splat16(V{}, 128), half = Splat32(V{}, 32768);
  for (int32_t i = i0; i < i1; i += 8 * kLanes<V>) {
    // Lane j holds the chroma of blocks i+8j..i+8j+7 and the luma of pixels 16j..16j+15.
    const V c1 = Sub16(UnpackLo8(LoadLanes64(p1 + i, p1 + i + 8, V{}), zero), c128);
    const V c2 = Sub16(UnpackLo8(LoadLanes64(p2 + i, p2 + i + 8, V{}), zero), c128);
    const V terms[3] = {Add16(c2, MaddShift(c2, zero, Pair16(V{}, 9175, 0), half)),
                        Sub16(MaddShift(c2, c1, Pair16(V{}, 27460, -25821), zero), c2),
                        Add16(Add16(c1, c1), MaddShift(c1, zero, Pair16(V{}, 2097, 0), half))};
    Decode420Row(Load(y0 + 2 * i, V{}), terms, pixels, d0 + 6 * i);
    Decode420Row(Load(y1 + 2 * i, V{}), terms, pixels, d1 + 6 * i);
  }
}
#endif

void Decode420Portable(const Ipp8u* __restrict y0, const Ipp8u* __restrict y1, const Ipp8u* __restrict p1,
                       const Ipp8u* __restrict p2, Ipp8u* __restrict d0, Ipp8u* __restrict d1, int32_t i0,
                       int32_t i1) {
  for (int32_t i = i0; i < i1; ++i) {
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
template <typename V>
void Encode420Blocks(const Ipp8u* __restrict s0, const Ipp8u* __restrict s1, Ipp8u* __restrict y0,
                     Ipp8u* __restrict y1, Ipp8u* __restrict p1, Ipp8u* __restrict p2, int32_t i0,
                     int32_t i1) {
  const V ones = Splat16(V{}, 1);
  for (int32_t i = i0; i < i1; i += 4 * kLanes<V>) {
    V b0, g0, r0, b1, g1, r1;
    LoadBgr(s0 + 6 * i, b0, g0, r0);
    LoadBgr(s1 + 6 * i, b1, g1, r1);
    const V ya = Luma(b0, g0, r0, 16843, 6423), yb = Luma(b1, g1, r1, 16843, 6423);
    const V pa = PackUs16(ya, ya), pb = PackUs16(yb, yb);
    const V sb = Madd16(Add16(b0, b1), ones), sg = Madd16(Add16(g0, g1), ones),
            sr = Madd16(Add16(r0, r1), ones);
    const V c1 = Chroma<18>(sr, sg, sb, 28770, -19071, -9699, -33521664);
    const V c2 = Chroma<18>(sb, sg, sr, 28770, -24117, -4653, -33521664);
    const V c16 = Packs32(c1, c2);
    const V c8 = PackUs16(c16, c16);
    for (int l = 0; l < kLanes<V>; ++l) {
      StoreLow64(y0 + 2 * i + 8 * l, Lane(pa, l));
      StoreLow64(y1 + 2 * i + 8 * l, Lane(pb, l));
      const V128 c = Lane(c8, l);
      StoreLow32(p1 + i + 4 * l, c);
      StoreLow32(p2 + i + 4 * l, ShiftBytesRight<4>(c));
    }
  }
}
#endif

void Encode420Portable(const Ipp8u* __restrict s0, const Ipp8u* __restrict s1, Ipp8u* __restrict y0,
                       Ipp8u* __restrict y1, Ipp8u* __restrict p1, Ipp8u* __restrict p2, int32_t i0,
                       int32_t i1) {
  for (int32_t i = i0; i < i1; ++i) {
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

// Rows 0, 2, 4, ... of a plane from p on: the 4:2:0 conversions take rows in
// pairs.
template <typename T>
fk::Rows<T> EveryOtherRow(T* p, int32_t step) {
  return fk::Rows<T>{p, fk::EveryOtherRowStep(step)};
}

// The rows: vector blocks, then the portable rule for the rest (the last
// pixel of an odd row follows its own rule).
#if defined(__SSSE3__)
void Decode422Row(const Ipp8u* s, Ipp8u* d, int32_t width) {
  fk::RowWithScalarTail<16 * kWideLanes>(
      width, [&](int32_t x0, int32_t x1) { Decode422Blocks<VWide>(s, d, x0, x1); },
      [&](int32_t x0, int32_t x1) { Decode422Portable(s, d, x0, x1); });
}
void Encode422Row(const Ipp8u* s, Ipp8u* d, int32_t width) {
  fk::RowWithScalarTail<8 * kWideLanes>(
      width, [&](int32_t x0, int32_t x1) { Encode422Blocks<VWide>(s, d, x0, x1); },
      [&](int32_t x0, int32_t x1) { Encode422Portable(s, d, x0, x1); });
}
void Decode420RowPair(const Ipp8u* y0, const Ipp8u* y1, const Ipp8u* p1, const Ipp8u* p2, Ipp8u* d0,
                      Ipp8u* d1, int32_t blocks) {
  fk::RowWithScalarTail<8 * kWideLanes>(
      blocks, [&](int32_t i0, int32_t i1) { Decode420Blocks<VWide>(y0, y1, p1, p2, d0, d1, i0, i1); },
      [&](int32_t i0, int32_t i1) { Decode420Portable(y0, y1, p1, p2, d0, d1, i0, i1); });
}
void Encode420RowPair(const Ipp8u* s0, const Ipp8u* s1, Ipp8u* y0, Ipp8u* y1, Ipp8u* p1, Ipp8u* p2,
                      int32_t blocks) {
  fk::RowWithScalarTail<4 * kWideLanes>(
      blocks, [&](int32_t i0, int32_t i1) { Encode420Blocks<VWide>(s0, s1, y0, y1, p1, p2, i0, i1); },
      [&](int32_t i0, int32_t i1) { Encode420Portable(s0, s1, y0, y1, p1, p2, i0, i1); });
}
#else
void Decode422Row(const Ipp8u* s, Ipp8u* d, int32_t width) { Decode422Portable(s, d, 0, width); }
void Encode422Row(const Ipp8u* s, Ipp8u* d, int32_t width) { Encode422Portable(s, d, 0, width); }
void Decode420RowPair(const Ipp8u* y0, const Ipp8u* y1, const Ipp8u* p1, const Ipp8u* p2, Ipp8u* d0,
                      Ipp8u* d1, int32_t blocks) {
  Decode420Portable(y0, y1, p1, p2, d0, d1, 0, blocks);
}
void Encode420RowPair(const Ipp8u* s0, const Ipp8u* s1, Ipp8u* y0, Ipp8u* y1, Ipp8u* p1, Ipp8u* p2,
                      int32_t blocks) {
  Encode420Portable(s0, s1, y0, y1, p1, p2, 0, blocks);
}
#endif

}  // namespace

IppStatus ippiYCbCr422ToBGR_8u_C2C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                                     IppiSize size) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (size.width < 2 || size.height < 1) return ippStsSizeErr;
  fk::ForEachRow(
      size.height, [&](const Ipp8u* s, Ipp8u* d) { Decode422Row(s, d, size.width); }, fk::Rows{src, srcStep},
      fk::Rows{dst, dstStep});
  return ippStsNoErr;
}

IppStatus ippiBGRToYCbCr422_8u_C3C2R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                                     IppiSize size) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (size.width < 2 || size.height < 1) return ippStsSizeErr;
  fk::ForEachRow(
      size.height, [&](const Ipp8u* s, Ipp8u* d) { Encode422Row(s, d, size.width); }, fk::Rows{src, srcStep},
      fk::Rows{dst, dstStep});
  return ippStsNoErr;
}

IppStatus ippiYUV420ToRGB_8u_P3C3R(const Ipp8u* const src[3], const int32_t srcStep[3], Ipp8u* dst,
                                   int32_t dstStep, IppiSize size) {
  if (AnyNull(src, srcStep, dst) || AnyNull(src[0], src[1], src[2])) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  // Rows 2r and 2r + 1 of luma and destination with chroma row r.
  const int32_t blocks = size.width / 2, ys = srcStep[0];
  fk::ForEachRow(
      size.height / 2,
      [&](const Ipp8u* y0, const Ipp8u* y1, const Ipp8u* p1, const Ipp8u* p2, Ipp8u* d0, Ipp8u* d1) {
        Decode420RowPair(y0, y1, p1, p2, d0, d1, blocks);
      },
      EveryOtherRow(src[0], ys), EveryOtherRow(Row(src[0], ys, 1), ys), fk::Rows{src[1], srcStep[1]},
      fk::Rows{src[2], srcStep[2]}, EveryOtherRow(dst, dstStep),
      EveryOtherRow(Row(dst, dstStep, 1), dstStep));
  return ((size.width | size.height) & 1) ? ippStsDoubleSize : ippStsNoErr;
}

IppStatus ippiRGBToYCbCr420_8u_C3P3R(const Ipp8u* src, int32_t srcStep, Ipp8u* const dst[3],
                                     const int32_t dstStep[3], IppiSize size) {
  if (AnyNull(src, dst, dstStep) || AnyNull(dst[0], dst[1], dst[2])) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  const int32_t blocks = size.width / 2, ys = dstStep[0];
  fk::ForEachRow(
      size.height / 2,
      [&](const Ipp8u* s0, const Ipp8u* s1, Ipp8u* y0, Ipp8u* y1, Ipp8u* p1, Ipp8u* p2) {
        Encode420RowPair(s0, s1, y0, y1, p1, p2, blocks);
      },
      EveryOtherRow(src, srcStep), EveryOtherRow(Row(src, srcStep, 1), srcStep), EveryOtherRow(dst[0], ys),
      EveryOtherRow(Row(dst[0], ys, 1), ys), fk::Rows{dst[1], dstStep[1]}, fk::Rows{dst[2], dstStep[2]});
  return ((size.width | size.height) & 1) ? ippStsDoubleSize : ippStsNoErr;
}

}  // namespace FK_SIMD_NS
