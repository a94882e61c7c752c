// Colour conversions between blue-green-red pixels and YUV 4:2:2 / 4:2:0,
// compiled once per target. The integer formulas define every output byte.
#include "dispatch/dispatch.h"
#include "ipp/checks.h"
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

void Decode422Row(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t width) {
  const int32_t pairs = width / 2;
  for (int32_t i = 0; i < pairs; ++i) {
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

void Encode422Row(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t width) {
  const int32_t pairs = width / 2;
  for (int32_t i = 0; i < pairs; ++i) {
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

void Decode420RowPair(const Ipp8u* __restrict y0, const Ipp8u* __restrict y1,
                      const Ipp8u* __restrict p1, const Ipp8u* __restrict p2,
                      Ipp8u* __restrict d0, Ipp8u* __restrict d1, int32_t blocks) {
  for (int32_t i = 0; i < blocks; ++i) {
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

void Encode420RowPair(const Ipp8u* __restrict s0, const Ipp8u* __restrict s1, Ipp8u* __restrict y0,
                      Ipp8u* __restrict y1, Ipp8u* __restrict p1, Ipp8u* __restrict p2,
                      int32_t blocks) {
  for (int32_t i = 0; i < blocks; ++i) {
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
