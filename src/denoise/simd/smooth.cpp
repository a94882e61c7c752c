// Edge-preserving smoothing, compiled once per target. The generic body
// (the base build) does every step itself; the vector bodies share the
// checks, the blurred plane, its extension and the far-border edges with it
// and build the edge map and the masked mean with vector code.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "denoise/overlap.h"
#include "denoise/denoise.h"
#include "dispatch/dispatch.h"
#include "common/vec.h"
#include "common/checks.h"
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
  if (g.xA2 < g.xA) ippiCopy_8u_C1R(g.InL(g.xA, g.yA2), g.planeStep, g.InL(g.xA2, g.yA2), g.planeStep, column);
  if (g.xB2 > g.xB) ippiCopy_8u_C1R(g.InL(g.xB, g.yA2), g.planeStep, g.InL(g.xB2, g.yA2), g.planeStep, column);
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

// Masked mean of the positions x0..x1 of row y, one at a time.
void MaskedMeanPlain(const Layout& g, int32_t y, int32_t x0, int32_t x1) {
  const uint8_t* s[3] = {g.Src(0, y - 1), g.Src(0, y), g.Src(0, y + 1)};
  const uint8_t* e[3] = {g.InE(0, y - 1), g.InE(0, y), g.InE(0, y + 1)};
  uint8_t* d = g.Dst(0, y);
  for (int32_t x = x0; x <= x1; ++x) {
    if (e[1][x] != 0) {
      d[x] = s[1][x];
      continue;
    }
    uint32_t sum = 0, n = 0;
    for (int j = 0; j < 3; ++j)
      for (int i = -1; i <= 1; ++i)
        if (e[j][x + i] == 0) {
          sum += s[j][x + i];
          ++n;
        }
    d[x] = uint8_t(std::min<uint32_t>((sum * kReciprocal[n]) >> 16, 255));
  }
}

#if defined(__SSE3__)
// ---- vector edge map --------------------------------------------------------

// 4 and 8 positions through the low bytes of a register.
inline __m128i LoadBytes(const uint8_t* p, int n) {
  if (n == 8) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
inline void StoreBytes(uint8_t* p, __m128i v, int n) {
  if (n == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    return;
  }
  const int32_t x = _mm_cvtsi128_si32(v);
  std::memcpy(p, &x, 4);
}

// Edges of a group for a threshold tm1 + 1 in 1..255.
template <typename V>
inline V EdgesV(V a0, V a1, V b0, V b1, V tm1) {
  const V zero = Zero(a0);
  const V quiet = And(CmpEq8(SubsU8(AbsDiffU8(a0, b1), tm1), zero), CmpEq8(SubsU8(AbsDiffU8(a1, b0), tm1), zero));
  return Xor(quiet, CmpEq8(zero, zero));
}

// One row of the edge map in groups of 16 positions, then one of 8 and one
// of 4 where they fit, then one by one. In the groups a negative threshold
// acts as 1; the positions taken one by one follow the plain rule, which
// makes them edges.
void EdgeRowV(const uint8_t* l0, const uint8_t* l1, uint8_t* e, int32_t n, int32_t threshold) {
  const int32_t t = threshold < 0 ? 1 : threshold;
  int32_t grouped = n / 16 * 16;
  if (n - grouped >= 8) grouped += 8;
  if (n - grouped >= 4) grouped += 4;
  if (t == 0 || t > 255) {
    std::memset(e, t == 0 ? 255 : 0, size_t(grouped));
  } else {
    int32_t i = 0;
#if defined(__AVX2__)
    const V256 tm1w = _mm256_set1_epi8(char(t - 1));
    for (; i + 32 <= n / 16 * 16; i += 32)
      Store(e + i, EdgesV(Load(l0 + i, V256{}), Load(l0 + i + 1, V256{}), Load(l1 + i, V256{}),
                          Load(l1 + i + 1, V256{}), tm1w));
#endif
    const V128 tm1 = _mm_set1_epi8(char(t - 1));
    for (; i + 16 <= n; i += 16)
      Store(e + i, EdgesV(Load(l0 + i, V128{}), Load(l0 + i + 1, V128{}), Load(l1 + i, V128{}),
                          Load(l1 + i + 1, V128{}), tm1));
    for (int width = 8; width >= 4; width /= 2) {
      if (i + width > grouped) continue;
      StoreBytes(e + i, EdgesV(LoadBytes(l0 + i, width), LoadBytes(l0 + i + 1, width),
                               LoadBytes(l1 + i, width), LoadBytes(l1 + i + 1, width), tm1), width);
      i += width;
    }
  }
  for (int32_t i = grouped; i < n; ++i) e[i] = EdgeAt(l0, l1, i, threshold);
}

// ---- vector masked mean -----------------------------------------------------

constexpr Table16 kRecip = SplitTable(kReciprocal);

template <typename V>
inline V MaskedMeanV(const uint8_t* const s[3], const uint8_t* const e[3]) {
  const V zero = Zero(V{});
  V count = zero, lo = zero, hi = zero;
  for (int j = 0; j < 3; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const V keep = CmpEq8(Load(e[j] + i, V{}), zero);
      const V v = And(keep, Load(s[j] + i, V{}));
      count = Sub8(count, keep);
      lo = Add16(lo, WidenLo(v));
      hi = Add16(hi, WidenHi(v));
    }
  }
  V rl, rh;
  Lookup16(kRecip, count, &rl, &rh);
  const V mean = PackUs16(MulhiU16(lo, rl), MulhiU16(hi, rh));
  return Select(CmpEq8(Load(e[1], V{}), zero), mean, Load(s[1], V{}));
}

void MaskedMeanRowV(const Layout& g, int32_t y, int32_t x0, int32_t x1) {
  int32_t x = x0;
  auto group = [&](auto v) {
    using V = decltype(v);
    const uint8_t* s[3] = {g.Src(x, y - 1), g.Src(x, y), g.Src(x, y + 1)};
    const uint8_t* e[3] = {g.InE(x, y - 1), g.InE(x, y), g.InE(x, y + 1)};
    Store(g.Dst(x, y), MaskedMeanV<V>(s, e));
    x += int32_t(sizeof(V));
  };
  while (int64_t(x) + kWideBytes - 1 <= x1) group(VWide{});
  if (int64_t(x) + 15 <= x1) group(V128{});
  MaskedMeanPlain(g, y, x, x1);
}
// The edge map of a vector body.
void DenoiseSmoothEdgeMap(const Layout& g) {
  for (int32_t y = g.yA2; y < g.yB2; ++y)
    EdgeRowV(g.InL(g.xA2, y), g.InL(g.xA2, y + 1), g.InE(g.xA2, y), g.xB2 - g.xA2, g.threshold);
}

// The border copies and the masked mean of a vector body.
void DenoiseSmoothMaskedMean(const Layout& g) {
  BorderCopies(g);
  if (!g.Blurred()) return;
  // Whole groups read neighbours that an overlapping destination would
  // already have changed: such calls go one position at a time.
  const bool apart = !fk::denoise::Meet(fk::denoise::SpanOf(g.src, g.srcStep, g.W, g.H),
                                        fk::denoise::SpanOf(g.dst, g.dstStep, g.W, g.H));
  for (int32_t y = g.RowFirst(); y <= g.RowLast(); ++y) {
    if (apart)
      MaskedMeanRowV(g, y, g.ColFirst(), g.ColLast());
    else
      MaskedMeanPlain(g, y, g.ColFirst(), g.ColLast());
  }
}
#endif  // __SSE3__

}  // namespace

#if FK_SIMD_LEVEL == FK_TARGET_BASE
// The generic body.
IppStatus ippiFilterDenoiseSmooth_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                               IppiSize srcSize, IppiRect roi, int32_t threshold, uint8_t* pBuffer) {
  Layout g;
  const IppStatus status = Check(pSrc, srcStep, pDst, dstStep, srcSize, roi, threshold, pBuffer, &g);
  if (status != ippStsNoErr) return status;
  if (g.Blurred()) {
    BlurAndExtend(g);
    for (int32_t y = g.yA2; y < g.yB2; ++y) {
      const uint8_t* l0 = g.InL(g.xA2, y);
      const uint8_t* l1 = g.InL(g.xA2, y + 1);
      uint8_t* e = g.InE(g.xA2, y);
      for (int32_t i = 0; i < g.xB2 - g.xA2; ++i) e[i] = EdgeAt(l0, l1, i, threshold);
    }
    FarBorderEdges(g);
  }
  BorderCopies(g);
  // Without a blurred plane (an image narrower than 3) no position is left.
  if (g.Blurred())
    for (int32_t y = g.RowFirst(); y <= g.RowLast(); ++y) MaskedMeanPlain(g, y, g.ColFirst(), g.ColLast());
  return ippStsNoErr;
}

#else
// A vector body: the shared steps, then the edge map and the masked mean.
IppStatus ippiFilterDenoiseSmooth_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                         IppiSize srcSize, IppiRect roi, int32_t threshold, uint8_t* pBuffer) {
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
#endif

}  // namespace FK_SIMD_NS
