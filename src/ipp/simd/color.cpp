// Colour conversions between blue-green-red pixels and YUV 4:2:2 / 4:2:0,
// compiled once per target. The integer formulas of the portable rows define
// every output byte; the vector blocks, which gather and scatter the
// three-byte pixels by byte shuffles, exist from SSSE3 on.
#include <algorithm>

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
// Vector encoding, from groups of 16 pixels a lane (LoadGroups3) split into
// byte planes. The luma (k0·p0 + 33030·p1 + k2·p2 + 1081344) >> 16 of bytes
// p0, p1, p2 is taken in 16-bit lanes: with each factor split as 256·h + l
// (6423 = 25·256 + 23, 33030 = 129·256 + 6, 16843 = 66·256 − 53) it is
// (H + 4224 + (L >> 8)) >> 8, where H = Σ h·p stays below 56101 and
// L = Σ l·p within ±13515, both exact. The byte products are summed over the
// pairs (p0, p1) and (p2, p1), the factor of p1 shared between them so that
// no pair sum passes 32767. The chroma sums are taken whole in 32-bit
// lanes, 256 << Shift added so that the shift gives the byte that the
// formulas' & 255 keeps.

// Two bytes as the 16-bit lane that MaddBytes pairs with them.
constexpr int BytePair(int first, int second) { return (first & 0xFF) | ((second & 0xFF) << 8); }

// The luma of 8 pixels a lane from their (p0, p1) and (p2, p1) byte pairs.
template <typename V>
inline V Luma(V p01, V p21, V h01, V h21, V l01, V l21) {
  const V h = Add16(MaddBytes(p01, h01), MaddBytes(p21, h21));
  const V l = Add16(MaddBytes(p01, l01), MaddBytes(p21, l21));
  return Srli16<8>(Add16(Add16(h, Splat16(V{}, 4224)), Srai16<8>(l)));
}

// The luma of the 16 pixels a lane of three byte planes, as 16-bit lanes
// (pixels 0..7 of each lane in lo, 8..15 in hi); h and l are the parts of
// the factors of p0 and p2.
template <typename V>
inline void Luma(const V (&p)[3], int h0, int h2, int l0, int l2, V& lo, V& hi) {
  // p1's factor 129·256 + 6 split as h1 + (129 − h1) and 3 + 3, h1 such that
  // neither pair's factors pass 128.
  const int h1 = (129 - h0 + h2) / 2;
  const V h01 = Splat16(V{}, BytePair(h0, h1)), h21 = Splat16(V{}, BytePair(h2, 129 - h1));
  const V l01 = Splat16(V{}, BytePair(l0, 3)), l21 = Splat16(V{}, BytePair(l2, 3));
  lo = Luma(UnpackLo8(p[0], p[1]), UnpackLo8(p[2], p[1]), h01, h21, l01, l21);
  hi = Luma(UnpackHi8(p[0], p[1]), UnpackHi8(p[2], p[1]), h01, h21, l01, l21);
}

// The two chroma results (c[j][0]·s0 + c[j][1]·s1 + c[j][2]·s2 + k) >> Shift
// of the 16-bit sums s0, s1, s2, as 16-bit lanes in their order; k is a
// multiple of 16384.
template <int Shift, typename V>
inline void Chroma(V s0, V s1, V s2, int32_t k, const int16_t (&c)[2][3], V& first, V& second) {
  const V kc = Splat16(V{}, k / 16384);
  const V s01[2] = {UnpackLo16(s0, s1), UnpackHi16(s0, s1)}, s2k[2] = {UnpackLo16(s2, kc), UnpackHi16(s2, kc)};
  V out[2][2];
  for (int j = 0; j < 2; ++j) {
    const V c01 = Pair16(V{}, c[j][0], c[j][1]), c2k = Pair16(V{}, c[j][2], 16384);
    for (int h = 0; h < 2; ++h) out[j][h] = Srai32<Shift>(Add32(Madd16(s01[h], c01), Madd16(s2k[h], c2k)));
  }
  first = Packs32(out[0][0], out[0][1]);
  second = Packs32(out[1][0], out[1][1]);
}

// The sums of the bytes of each pixel pair, as 16-bit lanes.
template <typename V>
inline V PairSums(V bytes) {
  return MaddBytes(bytes, Splat8(V{}, 1));
}

// 16 pixels a lane into YUY2.
template <typename V>
inline void Encode422Groups(const V (&g)[3], const Pixels3<V>& pixels, Ipp8u* d) {
  static constexpr int16_t kUV[2][3] = {{28770, -19071, -9699}, {-4653, -24117, 28770}};
  V p[3], yLo, yHi, u, v;
  pixels.Split(g, p);
  Luma(p, 25, 66, 23, -53, yLo, yHi);
  Chroma<17>(PairSums(p[0]), PairSums(p[1]), PairSums(p[2]), 16793600, kUV, u, v);
  StoreLanePairs(d, Or(yLo, Slli16<8>(UnpackLo16(u, v))), Or(yHi, Slli16<8>(UnpackHi16(u, v))));
}

// The bytes [x, x + n) of rows a and b exchanged, n a multiple of the
// register. The callers have these bytes in group registers already, but
// loading them again costs less than the lane permutes of StoreGroups3.
template <typename V>
inline void SwapBlock(Ipp8u* a, Ipp8u* b, int32_t n) {
  for (int32_t i = 0; i < n; i += int32_t(sizeof(V))) {
    const V x = Load(a + i, V{}), y = Load(b + i, V{});
    Store(a + i, y);
    Store(b + i, x);
  }
}

template <typename V>
void Encode422Blocks(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t x0, int32_t x1) {
  const Pixels3<V> pixels;
  for (int32_t x = x0; x < x1; x += 16 * kLanes<V>) {
    V g[3];
    LoadGroups3(s + 3 * x, g);
    Encode422Groups(g, pixels, d + 2 * x);
  }
}

// Rows a and b exchanged while each is encoded into the other's
// destination: da takes b's pixels, db a's.
template <typename V>
void SwapEncode422Blocks(Ipp8u* __restrict a, Ipp8u* __restrict b, Ipp8u* __restrict da, Ipp8u* __restrict db,
                         int32_t x0, int32_t x1) {
  const Pixels3<V> pixels;
  for (int32_t x = x0; x < x1; x += 16 * kLanes<V>) {
    V ga[3], gb[3];
    LoadGroups3(a + 3 * x, ga);
    LoadGroups3(b + 3 * x, gb);
    SwapBlock<V>(a + 3 * x, b + 3 * x, 48 * kLanes<V>);
    Encode422Groups(gb, pixels, da + 2 * x);
    Encode422Groups(ga, pixels, db + 2 * x);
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

// Where a pair of rows is encoded: its two luma rows and its row of each
// chroma plane.
struct Yv12Rows {
  Ipp8u *y0, *y1, *p1, *p2;
};

#if defined(__SSSE3__)

// 16 pixels a lane of two rows into their luma rows and 8 blocks a lane
// into the chroma rows.
template <typename V>
inline void Encode420Groups(const V (&top)[3], const V (&bottom)[3], const Pixels3<V>& pixels, const Yv12Rows& d,
                            int32_t i) {
  static constexpr int16_t kChroma[2][3] = {{-9699, -19071, 28770}, {28770, -24117, -4653}};
  V a[3], b[3], lo, hi, c1, c2;
  pixels.Split(top, a);
  pixels.Split(bottom, b);
  Luma(a, 66, 25, -53, 23, lo, hi);
  Store(d.y0 + 2 * i, PackUs16(lo, hi));
  Luma(b, 66, 25, -53, 23, lo, hi);
  Store(d.y1 + 2 * i, PackUs16(lo, hi));
  V sums[3];
  for (int c = 0; c < 3; ++c) sums[c] = Add16(PairSums(a[c]), PairSums(b[c]));
  Chroma<18>(sums[0], sums[1], sums[2], 33587200, kChroma, c1, c2);
  StoreHalves(d.p1 + i, d.p2 + i, PackUs16Ordered(c1, c2));
}

// 2x2 blocks [i0, i1).
template <typename V>
void Encode420Blocks(const Ipp8u* __restrict s0, const Ipp8u* __restrict s1, const Yv12Rows& d, int32_t i0,
                     int32_t i1) {
  const Pixels3<V> pixels;
  for (int32_t i = i0; i < i1; i += 8 * kLanes<V>) {
    V top[3], bottom[3];
    LoadGroups3(s0 + 6 * i, top);
    LoadGroups3(s1 + 6 * i, bottom);
    Encode420Groups(top, bottom, pixels, d, i);
  }
}

// Rows a0, a1 and b0, b1 of a frame whose rows are being reversed, a0 the
// mirror image of b1 and a1 of b0: exchanged while the pair (b1, b0) is
// encoded into `upper` and (a1, a0) into `lower`.
template <typename V>
void SwapEncode420Blocks(Ipp8u* a0, Ipp8u* a1, Ipp8u* b0, Ipp8u* b1, const Yv12Rows& upper, const Yv12Rows& lower,
                         int32_t i0, int32_t i1) {
  const Pixels3<V> pixels;
  for (int32_t i = i0; i < i1; i += 8 * kLanes<V>) {
    V ga0[3], ga1[3], gb0[3], gb1[3];
    LoadGroups3(a0 + 6 * i, ga0);
    LoadGroups3(a1 + 6 * i, ga1);
    LoadGroups3(b0 + 6 * i, gb0);
    LoadGroups3(b1 + 6 * i, gb1);
    SwapBlock<V>(a0 + 6 * i, b1 + 6 * i, 48 * kLanes<V>);
    SwapBlock<V>(a1 + 6 * i, b0 + 6 * i, 48 * kLanes<V>);
    Encode420Groups(gb1, gb0, pixels, upper, i);
    Encode420Groups(ga1, ga0, pixels, lower, i);
  }
}
#endif

void Encode420Portable(const Ipp8u* __restrict s0, const Ipp8u* __restrict s1, const Yv12Rows& d, int32_t i0,
                       int32_t i1) {
  for (int32_t i = i0; i < i1; ++i) {
    const Ipp8u* a = s0 + 6 * i;
    const Ipp8u* b = s1 + 6 * i;
    d.y0[2 * i] = Ipp8u(Luma420(a[0], a[1], a[2]));
    d.y0[2 * i + 1] = Ipp8u(Luma420(a[3], a[4], a[5]));
    d.y1[2 * i] = Ipp8u(Luma420(b[0], b[1], b[2]));
    d.y1[2 * i + 1] = Ipp8u(Luma420(b[3], b[4], b[5]));
    const int32_t s0sum = a[0] + a[3] + b[0] + b[3];
    const int32_t s1sum = a[1] + a[4] + b[1] + b[4];
    const int32_t s2sum = a[2] + a[5] + b[2] + b[5];
    d.p1[i] = Ipp8u(((28770 * s2sum - 19071 * s1sum - 9699 * s0sum - 33521664) >> 18) & 255);
    d.p2[i] = Ipp8u(((28770 * s0sum - 24117 * s1sum - 4653 * s2sum - 33521664) >> 18) & 255);
  }
}

// Bytes [x0, x1) of rows a and b exchanged.
void SwapBytes(Ipp8u* a, Ipp8u* b, int64_t x0, int64_t x1) { std::swap_ranges(a + x0, a + x1, b + x0); }

// Rows 0, 2, 4, ... of a plane from p on: the 4:2:0 conversions take rows in
// pairs.
template <typename T>
fk::Rows<T> EveryOtherRow(T* p, int32_t step) {
  return fk::Rows<T>{p, fk::EveryOtherRowStep(step)};
}

// The rows: vector blocks, then the portable rule for the rest (the last
// pixel of an odd row follows its own rule). The rows that exchange places
// while they are encoded take their tails by the portable rule first and
// exchange them after.
#if defined(__SSSE3__)
void Decode422Row(const Ipp8u* s, Ipp8u* d, int32_t width) {
  fk::RowWithScalarTail<16 * kWideLanes>(
      width, [&](int32_t x0, int32_t x1) { Decode422Blocks<VWide>(s, d, x0, x1); },
      [&](int32_t x0, int32_t x1) { Decode422Portable(s, d, x0, x1); });
}
void Encode422Row(const Ipp8u* s, Ipp8u* d, int32_t width) {
  fk::RowWithScalarTail<16 * kWideLanes>(
      width, [&](int32_t x0, int32_t x1) { Encode422Blocks<VWide>(s, d, x0, x1); },
      [&](int32_t x0, int32_t x1) { Encode422Portable(s, d, x0, x1); });
}
void SwapEncode422Rows(Ipp8u* a, Ipp8u* b, Ipp8u* da, Ipp8u* db, int32_t width) {
  fk::RowWithScalarTail<16 * kWideLanes>(
      width, [&](int32_t x0, int32_t x1) { SwapEncode422Blocks<VWide>(a, b, da, db, x0, x1); },
      [&](int32_t x0, int32_t x1) {
        Encode422Portable(b, da, x0, x1);
        Encode422Portable(a, db, x0, x1);
        SwapBytes(a, b, 3 * int64_t(x0), 3 * int64_t(x1));
      });
}
void Decode420RowPair(const Ipp8u* y0, const Ipp8u* y1, const Ipp8u* p1, const Ipp8u* p2, Ipp8u* d0,
                      Ipp8u* d1, int32_t blocks) {
  fk::RowWithScalarTail<8 * kWideLanes>(
      blocks, [&](int32_t i0, int32_t i1) { Decode420Blocks<VWide>(y0, y1, p1, p2, d0, d1, i0, i1); },
      [&](int32_t i0, int32_t i1) { Decode420Portable(y0, y1, p1, p2, d0, d1, i0, i1); });
}
void Encode420RowPair(const Ipp8u* s0, const Ipp8u* s1, const Yv12Rows& d, int32_t blocks) {
  fk::RowWithScalarTail<8 * kWideLanes>(
      blocks, [&](int32_t i0, int32_t i1) { Encode420Blocks<VWide>(s0, s1, d, i0, i1); },
      [&](int32_t i0, int32_t i1) { Encode420Portable(s0, s1, d, i0, i1); });
}
void SwapEncode420Rows(Ipp8u* a0, Ipp8u* a1, Ipp8u* b0, Ipp8u* b1, const Yv12Rows& upper, const Yv12Rows& lower,
                       int32_t blocks) {
  fk::RowWithScalarTail<8 * kWideLanes>(
      blocks, [&](int32_t i0, int32_t i1) { SwapEncode420Blocks<VWide>(a0, a1, b0, b1, upper, lower, i0, i1); },
      [&](int32_t i0, int32_t i1) {
        Encode420Portable(b1, b0, upper, i0, i1);
        Encode420Portable(a1, a0, lower, i0, i1);
        SwapBytes(a0, b1, 6 * int64_t(i0), 6 * int64_t(i1));
        SwapBytes(a1, b0, 6 * int64_t(i0), 6 * int64_t(i1));
      });
}
#else
void Decode422Row(const Ipp8u* s, Ipp8u* d, int32_t width) { Decode422Portable(s, d, 0, width); }
void Encode422Row(const Ipp8u* s, Ipp8u* d, int32_t width) { Encode422Portable(s, d, 0, width); }
void SwapEncode422Rows(Ipp8u* a, Ipp8u* b, Ipp8u* da, Ipp8u* db, int32_t width) {
  Encode422Portable(b, da, 0, width);
  Encode422Portable(a, db, 0, width);
  SwapBytes(a, b, 0, 3 * int64_t(width));
}
void Decode420RowPair(const Ipp8u* y0, const Ipp8u* y1, const Ipp8u* p1, const Ipp8u* p2, Ipp8u* d0,
                      Ipp8u* d1, int32_t blocks) {
  Decode420Portable(y0, y1, p1, p2, d0, d1, 0, blocks);
}
void Encode420RowPair(const Ipp8u* s0, const Ipp8u* s1, const Yv12Rows& d, int32_t blocks) {
  Encode420Portable(s0, s1, d, 0, blocks);
}
void SwapEncode420Rows(Ipp8u* a0, Ipp8u* a1, Ipp8u* b0, Ipp8u* b1, const Yv12Rows& upper, const Yv12Rows& lower,
                       int32_t blocks) {
  Encode420Portable(b1, b0, upper, 0, blocks);
  Encode420Portable(a1, a0, lower, 0, blocks);
  SwapBytes(a0, b1, 0, 6 * int64_t(blocks));
  SwapBytes(a1, b0, 0, 6 * int64_t(blocks));
}
#endif

// The destination rows of pair r of a 4:2:0 frame.
Yv12Rows Yv12RowsOf(Ipp8u* const dst[3], const int32_t dstStep[3], int32_t r) {
  return Yv12Rows{Row(dst[0], dstStep[0], 2 * r), Row(dst[0], dstStep[0], 2 * r + 1), Row(dst[1], dstStep[1], r),
                  Row(dst[2], dstStep[2], r)};
}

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

IppStatus MirrorAndBGRToYCbCr422(Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size) {
  if (AnyNull(src, dst) || size.width < 2 || size.height < 2) {
    // What the encoder refuses, and a single row, which the mirror leaves:
    // the two steps as they stand.
    ippiMirror_8u_C3IR(src, srcStep, size, ippAxsHorizontal);
    return ippiBGRToYCbCr422_8u_C3C2R(src, srcStep, dst, dstStep, size);
  }
  // Row i and its mirror image from both ends inwards; the middle row of an
  // odd height stays.
  const int32_t h = size.height;
  fk::ForEachRow(
      h / 2, [&](Ipp8u* a, Ipp8u* b, Ipp8u* da, Ipp8u* db) { SwapEncode422Rows(a, b, da, db, size.width); },
      fk::Rows{src, srcStep}, fk::Rows{Row(src, srcStep, h - 1), -srcStep}, fk::Rows{dst, dstStep},
      fk::Rows{Row(dst, dstStep, h - 1), -dstStep});
  if (h & 1) Encode422Row(Row(src, srcStep, h / 2), Row(dst, dstStep, h / 2), size.width);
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
        Encode420RowPair(s0, s1, Yv12Rows{y0, y1, p1, p2}, blocks);
      },
      EveryOtherRow(src, srcStep), EveryOtherRow(Row(src, srcStep, 1), srcStep), EveryOtherRow(dst[0], ys),
      EveryOtherRow(Row(dst[0], ys, 1), ys), fk::Rows{dst[1], dstStep[1]}, fk::Rows{dst[2], dstStep[2]});
  return ((size.width | size.height) & 1) ? ippStsDoubleSize : ippStsNoErr;
}

IppStatus MirrorAndRGBToYCbCr420(Ipp8u* src, int32_t srcStep, Ipp8u* const dst[3], const int32_t dstStep[3],
                                 IppiSize size) {
  if (AnyNull(src, dst, dstStep) || AnyNull(dst[0], dst[1], dst[2]) || EmptySize(size) || (size.height & 1)) {
    // What the encoder refuses, and an odd height, whose pairs of rows are
    // not the mirror images of pairs: the two steps as they stand.
    ippiMirror_8u_C3IR(src, srcStep, size, ippAxsHorizontal);
    return ippiRGBToYCbCr420_8u_C3P3R(src, srcStep, dst, dstStep, size);
  }
  // Pair r of the reversed frame is rows h-1-2r, h-2-2r of the source: pairs
  // r and its mirror image, pairs - 1 - r, from both ends inwards; the middle
  // pair of an odd number of pairs exchanges its own two rows.
  const int32_t h = size.height, pairs = h / 2, blocks = size.width / 2;
  const auto row = [&](int32_t y) { return Row(src, srcStep, y); };
  for (int32_t r = 0; r < pairs / 2; ++r)
    SwapEncode420Rows(row(2 * r), row(2 * r + 1), row(h - 2 - 2 * r), row(h - 1 - 2 * r),
                      Yv12RowsOf(dst, dstStep, r), Yv12RowsOf(dst, dstStep, pairs - 1 - r), blocks);
  // The last column of an odd width has no samples but is reversed all the same.
  if (size.width & 1)
    for (int32_t y = 0; y < pairs / 2 * 2; ++y)
      SwapBytes(row(y), row(h - 1 - y), 6 * int64_t(blocks), 3 * int64_t(size.width));
  if (pairs & 1) {
    Ipp8u* a = row(pairs - 1);
    Ipp8u* b = row(pairs);
    Encode420RowPair(b, a, Yv12RowsOf(dst, dstStep, pairs / 2), blocks);
    SwapBytes(a, b, 0, 3 * int64_t(size.width));
  }
  return (size.width & 1) ? ippStsDoubleSize : ippStsNoErr;
}

}  // namespace FK_SIMD_NS
