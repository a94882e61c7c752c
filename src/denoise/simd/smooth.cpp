// Edge-preserving smoothing, compiled once per target. Every body makes the
// checks, the blurred plane, its extension and the far-border edges alike;
// the generic body (the base build) builds the edge map and the masked mean
// position by position, the vector bodies (every other build) with vector
// code.
#include <algorithm>
#include <cstring>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "denoise/denoise.h"
#include "denoise/overlap.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

namespace {

using fk::AnyNull;
using fk::Row;

// Mean of n samples summing to s: (s * kReciprocal[n]) >> 16.
constexpr uint16_t kReciprocal[10] = {1, 65535, 32768, 21845, 16384, 13107, 10923, 9362, 8192, 7282};

inline int AbsDiff(int a, int b) { return a > b ? a - b : b - a; }

// Where everything lies. Positions are relative to the region's origin; the
// work planes (edge map E, blurred plane L) have row step rw + 3 and hold
// position (xA2, yA2) at their first byte.
struct Layout {
  const uint8_t* src;
  int32_t srcStep;
  uint8_t* dst;
  int32_t dstStep;
  int32_t W, H;
  IppiRect roi;
  int32_t threshold;
  int32_t xA, xB, yA, yB;      // blurred positions
  int32_t xA2, xB2, yA2, yB2;  // after the extension
  int32_t planeStep;
  uint8_t* E;
  uint8_t* L;

  const uint8_t* Src(int32_t x, int32_t y) const { return Row(src, srcStep, roi.y + y) + roi.x + x; }
  uint8_t* Dst(int32_t x, int32_t y) const { return Row(dst, dstStep, roi.y + y) + roi.x + x; }
  uint8_t* InL(int32_t x, int32_t y) const { return Row(L, planeStep, y - yA2) + (x - xA2); }
  uint8_t* InE(int32_t x, int32_t y) const { return Row(E, planeStep, y - yA2) + (x - xA2); }
  bool Blurred() const { return xA <= xB; }
  // The positions of the masked mean.
  int32_t RowFirst() const { return roi.y == 0 ? 1 : 0; }
  int32_t RowLast() const { return roi.y + roi.height == H ? roi.height - 2 : roi.height - 1; }
  int32_t ColFirst() const { return roi.x == 0 ? 1 : 0; }
  int32_t ColLast() const { return roi.x + roi.width == W ? roi.width - 2 : roi.width - 1; }
};

// The checks, in their order, and the layout they allow.
IppStatus Check(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize srcSize,
                IppiRect roi, int32_t threshold, uint8_t* pBuffer, Layout* out) {
  if (AnyNull(pSrc, pDst, pBuffer)) return ippStsNullPtrErr;
  if (srcSize.width < 1 || srcSize.height < 1) return ippStsSizeErr;
  if (roi.height < 3) return ippStsErr;
  // Beyond the image's right or bottom edge, and regions that would reach
  // outside it otherwise (left of or above it, empty, or too wide to lay out).
  if (int64_t(roi.x) + roi.width > srcSize.width || int64_t(roi.y) + roi.height > srcSize.height ||
      roi.x < 0 || roi.y < 0 || roi.width < 1 || int64_t(roi.width) + 3 > INT32_MAX)
    return ippStsSizeErr;
  Layout& g = *out;
  g.src = pSrc;
  g.srcStep = srcStep;
  g.dst = pDst;
  g.dstStep = dstStep;
  g.W = srcSize.width;
  g.H = srcSize.height;
  g.roi = roi;
  g.threshold = threshold;
  // From one before the region to two past it, where the 3x3 neighbourhood
  // lies inside the image.
  g.yA = std::max(-1, 1 - roi.y);
  g.yB = int32_t(std::min<int64_t>(roi.height + 1, int64_t(g.H) - 2 - roi.y));
  g.xA = std::max(-1, 1 - roi.x);
  g.xB = int32_t(std::min<int64_t>(roi.width + 1, int64_t(g.W) - 2 - roi.x));
  g.yA2 = roi.y < 2 ? g.yA - 1 : g.yA;
  g.yB2 = int64_t(roi.y) + roi.height >= int64_t(g.H) - 2 ? g.yB + 1 : g.yB;
  g.xA2 = roi.x < 2 ? g.xA - 1 : g.xA;
  g.xB2 = int64_t(roi.x) + roi.width >= int64_t(g.W) - 2 ? g.xB + 1 : g.xB;
  g.planeStep = roi.width + 3;
  g.E = pBuffer;
  g.L = pBuffer + (int64_t(roi.height) + 3) * g.planeStep;
  return ippStsNoErr;
}

// The blurred plane over the positions whose neighbourhood lies in the
// image, then its extension by copies, rows first.
void BlurAndExtend(const Layout& g) {
  const int32_t n = g.xB - g.xA + 1;
  ippiFilterLowpass_8u_C1R(g.Src(g.xA, g.yA), g.srcStep, g.InL(g.xA, g.yA), g.planeStep,
                           IppiSize{n, g.yB - g.yA + 1}, fk::ipp::ippMskSize3x3);
  if (g.yA2 < g.yA) ippsCopy_8u(g.InL(g.xA, g.yA), g.InL(g.xA, g.yA2), n);
  if (g.yB2 > g.yB) ippsCopy_8u(g.InL(g.xA, g.yB), g.InL(g.xA, g.yB2), n);
  const IppiSize column{1, g.yB2 - g.yA2 + 1};
  if (g.xA2 < g.xA)
    ippiCopy_8u_C1R(g.InL(g.xA, g.yA2), g.planeStep, g.InL(g.xA2, g.yA2), g.planeStep, column);
  if (g.xB2 > g.xB)
    ippiCopy_8u_C1R(g.InL(g.xB, g.yA2), g.planeStep, g.InL(g.xB2, g.yA2), g.planeStep, column);
}

// One position of the edge map, compared with threshold t.
inline uint8_t EdgeAt(const uint8_t* l0, const uint8_t* l1, int32_t i, int32_t t) {
  return AbsDiff(l0[i], l1[i + 1]) >= t || AbsDiff(l0[i + 1], l1[i]) >= t ? 255 : 0;
}

// The edges along the image's far border.
void FarBorderEdges(const Layout& g) {
  if (int64_t(g.roi.y) + g.roi.height >= int64_t(g.H) - 1)
    ippsSet_8u(255, g.InE(g.xA2, g.yB2), g.xB2 - g.xA2 + 1);
  if (int64_t(g.roi.x) + g.roi.width >= int64_t(g.W) - 1)
    ippiSet_8u_C1R(255, g.InE(g.xB2, g.yA2), g.planeStep, IppiSize{1, g.yB2 - g.yA2 + 1});
}

// The region's rows and columns on the image's border, copied.
void BorderCopies(const Layout& g) {
  const int32_t rw = g.roi.width, rh = g.roi.height;
  const IppiSize column{1, rh};
  if (g.roi.y == 0) ippsCopy_8u(g.Src(0, 0), g.Dst(0, 0), rw);
  if (g.roi.x == 0) ippiCopy_8u_C1R(g.Src(0, 0), g.srcStep, g.Dst(0, 0), g.dstStep, column);
  if (g.roi.x + rw == g.W) ippiCopy_8u_C1R(g.Src(rw - 1, 0), g.srcStep, g.Dst(rw - 1, 0), g.dstStep, column);
  if (g.roi.y + rh == g.H) ippsCopy_8u(g.Src(0, rh - 1), g.Dst(0, rh - 1), rw);
}

// The rows of one position of the masked mean: the source and edge-map rows
// above, at and below it (at the region's first column), and its
// destination row.
struct MeanRows {
  const uint8_t* s[3];
  const uint8_t* e[3];
  uint8_t* d;
};

// Calls row(rows) for every row of the masked mean, top to bottom.
template <typename RowFn>
void ForEachMeanRow(const Layout& g, RowFn&& row) {
  const int32_t y = g.RowFirst();
  const auto src = [&](int32_t dy) { return fk::Rows{g.Src(0, y + dy), g.srcStep}; };
  const auto edges = [&](int32_t dy) { return fk::Rows<const uint8_t>{g.InE(0, y + dy), g.planeStep}; };
  fk::ForEachRow(
      g.RowLast() - y + 1,
      [&](const uint8_t* s0, const uint8_t* s1, const uint8_t* s2, const uint8_t* e0, const uint8_t* e1,
          const uint8_t* e2, uint8_t* d) {
        row(MeanRows{{s0, s1, s2}, {e0, e1, e2}, d});
      },
      src(-1), src(0), src(1), edges(-1), edges(0), edges(1), fk::Rows{g.Dst(0, y), g.dstStep});
}

// Masked mean of the positions [x0, x1) of a row, one at a time.
void MaskedMeanPlain(const MeanRows& k, int32_t x0, int32_t x1) {
  for (int32_t x = x0; x < x1; ++x) {
    if (k.e[1][x] != 0) {
      k.d[x] = k.s[1][x];
      continue;
    }
    uint32_t sum = 0, n = 0;
    for (int j = 0; j < 3; ++j)
      for (int i = -1; i <= 1; ++i)
        if (k.e[j][x + i] == 0) {
          sum += k.s[j][x + i];
          ++n;
        }
    k.d[x] = uint8_t(std::min<uint32_t>((sum * kReciprocal[n]) >> 16, 255));
  }
}

// Calls row(l0, l1, e) for every row of the edge map: the blurred rows at
// and below it and the map's row, at the map's first column.
template <typename RowFn>
void ForEachEdgeRow(const Layout& g, RowFn&& row) {
  fk::ForEachRow(g.yB2 - g.yA2, row, fk::Rows<const uint8_t>{g.InL(g.xA2, g.yA2), g.planeStep},
                 fk::Rows<const uint8_t>{g.InL(g.xA2, g.yA2 + 1), g.planeStep},
                 fk::Rows{g.InE(g.xA2, g.yA2), g.planeStep});
}

#if FK_SIMD_LEVEL == FK_TARGET_BASE
// The generic body's edge map, position by position.
void DenoiseSmoothEdgeMap(const Layout& g) {
  ForEachEdgeRow(g, [&](const uint8_t* l0, const uint8_t* l1, uint8_t* e) {
    for (int32_t i = 0; i < g.xB2 - g.xA2; ++i) e[i] = EdgeAt(l0, l1, i, g.threshold);
  });
}

// The generic body's border copies and masked mean. Without a blurred plane
// (an image narrower than 3) no position is left.
void DenoiseSmoothMaskedMean(const Layout& g) {
  BorderCopies(g);
  if (g.Blurred())
    ForEachMeanRow(g, [&](const MeanRows& k) { MaskedMeanPlain(k, g.ColFirst(), g.ColLast() + 1); });
}

#else
// ---- vector edge map --------------------------------------------------------

// Edges of a group for a threshold tm1 + 1 in 1..255.
template <typename V>
inline V EdgesV(V a0, V a1, V b0, V b1, V tm1) {
  const V zero = Zero(a0);
  const V quiet =
      And(CmpEq8(SubsU8(AbsDiffU8(a0, b1), tm1), zero), CmpEq8(SubsU8(AbsDiffU8(a1, b0), tm1), zero));
  return Xor(quiet, CmpEq8(zero, zero));
}

// Groups [i0, i1) of 16 positions, a register at a time.
template <typename V>
void EdgeGroups(const uint8_t* l0, const uint8_t* l1, uint8_t* e, int32_t i0, int32_t i1, int32_t tm1) {
  const V t = Splat8(V{}, tm1);
  for (int32_t i = i0; i < i1; i += int32_t(sizeof(V)))
    Store(e + i,
          EdgesV(Load(l0 + i, V{}), Load(l0 + i + 1, V{}), Load(l1 + i, V{}), Load(l1 + i + 1, V{}), t));
}

// One group of 8 or 4 positions, in the low bytes of a register.
template <int N>
void EdgeGroup(const uint8_t* l0, const uint8_t* l1, uint8_t* e, int32_t tm1) {
  const auto load = [](const uint8_t* p) { return N == 8 ? LoadLow64(p) : LoadLow32(p); };
  const V128 edges = EdgesV(load(l0), load(l0 + 1), load(l1), load(l1 + 1), Splat8(V128{}, tm1));
  if constexpr (N == 8)
    StoreLow64(e, edges);
  else
    StoreLow32(e, edges);
}

// One row of the edge map in as many groups of 16 positions as fit (two at
// a time in wider registers), then one of 8 and one of 4 where they fit,
// then one by one. In the groups a negative threshold acts as 1; the
// positions taken one by one follow the plain rule, which makes them edges.
void EdgeRowV(const uint8_t* l0, const uint8_t* l1, uint8_t* e, int32_t n, int32_t threshold) {
  const int32_t t = threshold < 0 ? 1 : threshold;
  const int32_t sixteens = n / 16 * 16;
  int32_t grouped = sixteens;
  if (n - grouped >= 8) grouped += 8;
  if (n - grouped >= 4) grouped += 4;
  if (t == 0 || t > 255) {
    std::memset(e, t == 0 ? 255 : 0, size_t(grouped));
  } else {
    const int32_t wide = sixteens - sixteens % kWideBytes;
    EdgeGroups<VWide>(l0, l1, e, 0, wide, t - 1);
    EdgeGroups<V128>(l0, l1, e, wide, sixteens, t - 1);
    int32_t i = sixteens;
    if (n - i >= 8) {
      EdgeGroup<8>(l0 + i, l1 + i, e + i, t - 1);
      i += 8;
    }
    if (n - i >= 4) EdgeGroup<4>(l0 + i, l1 + i, e + i, t - 1);
  }
  for (int32_t i = grouped; i < n; ++i) e[i] = EdgeAt(l0, l1, i, threshold);
}

// ---- vector masked mean -----------------------------------------------------

constexpr Table16 kRecip = SplitTable(kReciprocal);

template <typename V>
inline V MaskedMeanV(const MeanRows& k, int32_t x) {
  const V zero = Zero(V{});
  V count = zero, lo = zero, hi = zero;
  for (int j = 0; j < 3; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const V keep = CmpEq8(Load(k.e[j] + x + i, V{}), zero);
      const V v = And(keep, Load(k.s[j] + x + i, V{}));
      count = Sub8(count, keep);
      lo = Add16(lo, WidenLo(v));
      hi = Add16(hi, WidenHi(v));
    }
  }
  V rl, rh;
  Lookup16(kRecip, count, &rl, &rh);
  const V mean = PackUs16(MulhiU16(lo, rl), MulhiU16(hi, rh));
  return Select(CmpEq8(Load(k.e[1] + x, V{}), zero), mean, Load(k.s[1] + x, V{}));
}

template <typename V>
void MaskedMeanBlocks(const MeanRows& k, int32_t x0, int32_t x1) {
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) Store(k.d + x, MaskedMeanV<V>(k, x));
}

// The vector rule is the plain one and the destination does not meet the
// source: a row's tail is one more block that overlaps the last.
void MaskedMeanRowV(const MeanRows& k, int32_t x0, int32_t x1) {
  fk::RowWithOverlappingTail<kWideBytes>(
      x1 - x0, [&](int32_t a, int32_t b) { MaskedMeanBlocks<VWide>(k, x0 + a, x0 + b); },
      [&](int32_t a, int32_t b) { MaskedMeanPlain(k, x0 + a, x0 + b); });
}

// The edge map of a vector body.
void DenoiseSmoothEdgeMap(const Layout& g) {
  ForEachEdgeRow(g, [&](const uint8_t* l0, const uint8_t* l1, uint8_t* e) {
    EdgeRowV(l0, l1, e, g.xB2 - g.xA2, g.threshold);
  });
}

// The border copies and the masked mean of a vector body.
void DenoiseSmoothMaskedMean(const Layout& g) {
  BorderCopies(g);
  if (!g.Blurred()) return;
  // Whole groups read neighbours that an overlapping destination would
  // already have changed: such calls go one position at a time.
  const bool apart = !fk::denoise::Meet(fk::denoise::SpanOf(g.src, g.srcStep, g.W, g.H),
                                        fk::denoise::SpanOf(g.dst, g.dstStep, g.W, g.H));
  const int32_t x0 = g.ColFirst(), x1 = g.ColLast() + 1;
  ForEachMeanRow(g, [&](const MeanRows& k) {
    if (apart)
      MaskedMeanRowV(k, x0, x1);
    else
      MaskedMeanPlain(k, x0, x1);
  });
}
#endif  // FK_SIMD_LEVEL == FK_TARGET_BASE

}  // namespace

// Every body: the checks, the blurred plane and its extension, the edge map
// (its own), the far-border edges, and the border copies and masked mean
// (its own).
IppStatus ippiFilterDenoiseSmooth_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                         IppiSize srcSize, IppiRect roi, int32_t threshold,
                                         uint8_t* pBuffer) {
  Layout g;
  const IppStatus status = Check(pSrc, srcStep, pDst, dstStep, srcSize, roi, threshold, pBuffer, &g);
  if (status != ippStsNoErr) return status;
  if (g.Blurred()) {
    BlurAndExtend(g);
    DenoiseSmoothEdgeMap(g);
    FarBorderEdges(g);
  }
  DenoiseSmoothMaskedMean(g);
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
