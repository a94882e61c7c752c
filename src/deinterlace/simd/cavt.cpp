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
// The vector blocks evaluate the formula on 16-bit lanes, two registers of
// samples a step, in every build. Every intermediate value lies in
// -2040..6128, so the lanes are exact and the narrowing saturation is the
// final clamp: the blocks give the scalar rule's bytes, and a row's tail is
// one more block that overlaps the last.
#include <algorithm>
#include <cstdlib>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "deinterlace/deinterlace.h"
#include "ipp/ipp.h"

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

// The portable row: samples [x0, x1).
void CavtPortable(const CavtRows& k, uint8_t* dst, int32_t x0, int32_t x1, int32_t threshold) {
  for (int32_t x = x0; x < x1; ++x) dst[x] = CavtSample(k, x, threshold);
}

// The formula on the 16-bit lanes of V, samples x.. of the seven rows.
template <typename V>
inline V CavtLanes(const CavtRows& k, int32_t x, V threshold) {
  const V m3 = LoadWiden16(k.r[0] + x, V{}), m2 = LoadWiden16(k.r[1] + x, V{}),
          m1 = LoadWiden16(k.r[2] + x, V{});
  const V z = LoadWiden16(k.r[3] + x, V{}), p1 = LoadWiden16(k.r[4] + x, V{}),
          p2 = LoadWiden16(k.r[5] + x, V{});
  const V p3 = LoadWiden16(k.r[6] + x, V{});
  const V d = Sub16(Slli16<3>(z), Slli16<2>(Add16(m2, p2)));
  V sum = Mullo16(Add16(m1, p1), Splat16(V{}, 7));
  sum = Add16(sum, Add16(m3, p3));
  sum = Add16(sum, Add16(d, Splat16(V{}, 8)));
  const V v = Srai16<4>(sum);
  const V confined = Min16(Max16(v, Min16(m1, p1)), Max16(m1, p1));
  return Select(CmpGt16(threshold, Abs16(d)), confined, v);
}

// Samples [x0, x1), a register of them a step.
template <typename V>
void CavtBlocks(const CavtRows& k, uint8_t* dst, int32_t x0, int32_t x1, V threshold) {
  constexpr int32_t kHalf = int32_t(sizeof(V)) / 2;
  for (int32_t x = x0; x < x1; x += 2 * kHalf)
    Store(dst + x, PackUs16Ordered(CavtLanes(k, x, threshold), CavtLanes(k, x + kHalf, threshold)));
}

// One rebuilt row.
void CavtRow(const CavtRows& k, uint8_t* dst, uint16_t threshold, int32_t width) {
  // |d| never exceeds 2040, so every threshold above 2041 acts as 2041 and
  // fits a signed 16-bit lane.
  const int32_t t = std::min<int32_t>(threshold, 2041);
  const VWide lanes = Splat16(VWide{}, t);
  fk::RowWithOverlappingTail<kWideBytes>(
      width, [&](int32_t x0, int32_t x1) { CavtBlocks(k, dst, x0, x1, lanes); },
      [&](int32_t x0, int32_t x1) { CavtPortable(k, dst, x0, x1, t); });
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
void CavtInterpolateSecondLastRow(const uint8_t* s6, const uint8_t* s5, const uint8_t* s4, const uint8_t* s3,
                                  const uint8_t* s2, const uint8_t* s1, uint8_t* dst, uint16_t threshold,
                                  int32_t width) {
  CavtRow(CavtRows{{s6, s5, s4, s3, s2, s1, s2}}, dst, threshold, width);
}

// Rows h-4 .. h-1.
void CavtInterpolateLastRow(const uint8_t* s4, const uint8_t* s3, const uint8_t* s2, const uint8_t* s1,
                            uint8_t* dst, uint16_t threshold, int32_t width) {
  CavtRow(CavtRows{{s4, s3, s2, s1, s2, s1, s2}}, dst, threshold, width);
}

}  // namespace

IppStatus ippiDeinterlaceFilterCAVT_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                           int32_t dstStep, uint16_t threshold, IppiSize roi) {
  using fk::Row;
  if (fk::AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (roi.width < 1 || (roi.height & 1) != 0 || roi.height < 8) return ippStsSizeErr;
  const int32_t w = roi.width, h = roi.height;
  const auto s = [&](int32_t y) { return Row(pSrc, srcStep, y); };
  const auto d = [&](int32_t y) { return Row(pDst, dstStep, y); };
  // Every other row from row y on.
  const auto field = [&](auto* plane, int32_t y, int32_t step) {
    return fk::Rows{Row(plane, step, y), fk::EveryOtherRowStep(step)};
  };

  ippsCopy_8u(s(0), d(0), w);
  CavtInterpolateFirstRow(s(0), s(1), s(2), s(3), s(4), d(1), threshold, w);
  ippsCopy_8u(s(2), d(2), w);
  // Odd rows 3 .. h-5 from the rows three above to three below, each with the
  // even row below it copied.
  fk::ForEachRow((h - 6) / 2,
                 [&](const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, const uint8_t* r3,
                     const uint8_t* r4, const uint8_t* r5, const uint8_t* r6, uint8_t* out, uint8_t* kept) {
                   CavtInterpolateRow(r0, r1, r2, r3, r4, r5, r6, out, threshold, w);
                   ippsCopy_8u(r4, kept, w);
                 },
                 field(pSrc, 0, srcStep), field(pSrc, 1, srcStep), field(pSrc, 2, srcStep),
                 field(pSrc, 3, srcStep), field(pSrc, 4, srcStep), field(pSrc, 5, srcStep),
                 field(pSrc, 6, srcStep), field(pDst, 3, dstStep), field(pDst, 4, dstStep));
  CavtInterpolateSecondLastRow(s(h - 6), s(h - 5), s(h - 4), s(h - 3), s(h - 2), s(h - 1), d(h - 3),
                               threshold, w);
  ippsCopy_8u(s(h - 2), d(h - 2), w);
  CavtInterpolateLastRow(s(h - 4), s(h - 3), s(h - 2), s(h - 1), d(h - 1), threshold, w);
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
