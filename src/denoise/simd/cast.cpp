// The CAST denoiser's bodies, compiled once per target: parameter defaults,
// the 16x16 edge test and the block filter.
//
// The base build is the plain definition of the results. The other builds
// take the 4x4-block case through vector code a strip of blocks at a time
// and fall back to the plain code for partial blocks, the plane's border
// samples, other block sizes and destinations that overlap an input; their
// edge test compares whole rows of 16 bytes.
#include <algorithm>
#include <cstring>

#include "common/checks.h"
#include "common/vec.h"
#include "denoise/denoise.h"
#include "denoise/overlap.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

namespace {

using fk::AnyNull;
using fk::IppiDenoiseCAST;
using fk::Row;
using fk::denoise::Meet;
using fk::denoise::Span;
using fk::denoise::SpanOf;

inline int AbsDiff(int a, int b) { return a > b ? a - b : b - a; }

// ---- edge test ------------------------------------------------------------

inline const uint8_t* BlockRow(const uint8_t* src, uint32_t step, int y) {
  return src + uint64_t(step) * uint64_t(y);
}

// ---- filter: plain pieces -------------------------------------------------

struct Plane {
  const uint8_t* cur;
  const uint8_t* prev;
  int32_t srcStep;
  const uint8_t* map;
  int32_t mapStep;
  int32_t w, h;
  uint8_t* dst;
  int32_t dstStep;
};

// The temporal blend of a static sample with weight wt (1..255).
inline uint8_t Blend(int c, int p, int wt) { return uint8_t(((p - c) * wt + c * 256 + 128) >> 8); }

// Centre c against its neighbourhood sum/count, with centre weight wc.
inline uint8_t Mix(int c, int sum, int n, int wc) {
  if (n == 0) return uint8_t(c);
  const int mean = (sum + (n >> 1)) / n;
  return uint8_t((c * wc + mean * (256 - wc) + 128) >> 8);
}

inline int CentreWeight(uint8_t mapValue, const IppiDenoiseCAST& p) {
  return mapValue > p.StrongEdgeThreshold ? p.EdgePixelWeight : p.NonEdgePixelWeight;
}

// The edge-preserving mean of one sample, neighbours clamped to the plane.
// Reads the current plane as it stands, so that a destination that is the
// current plane sees the samples already written.
uint8_t SmoothClamped(const Plane& pl, int32_t x, int32_t y, const IppiDenoiseCAST& p) {
  const int c = Row(pl.cur, pl.srcStep, y)[x];
  const int g = p.GaussianThresholdY;
  const int32_t xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, pl.w - 1)};
  int sum = 0, n = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    const uint8_t* row = Row(pl.cur, pl.srcStep, std::clamp(y + dy, 0, pl.h - 1));
    for (int32_t xx : xs) {
      const int v = row[xx];
      if (AbsDiff(v, c) < g) {
        sum += v;
        ++n;
      }
    }
  }
  return Mix(c, sum, n, CentreWeight(Row(pl.map, pl.mapStep, y)[x], p));
}

// Motion samples of the block at (x0, y0), inW x inH of it inside the plane,
// counted as if completed to bw x bh by repeating the last column and row.
int MotionCount(const Plane& pl, int32_t x0, int32_t y0, int32_t inW, int32_t inH, int32_t bw, int32_t bh,
                int t) {
  int total = 0, rowCount = 0;
  for (int32_t y = y0; y < y0 + inH; ++y) {
    const uint8_t* c = Row(pl.cur, pl.srcStep, y);
    const uint8_t* q = Row(pl.prev, pl.srcStep, y);
    rowCount = 0;
    for (int32_t x = x0; x < x0 + inW; ++x) rowCount += AbsDiff(c[x], q[x]) > t;
    rowCount += (AbsDiff(c[x0 + inW - 1], q[x0 + inW - 1]) > t) * (bw - inW);
    total += rowCount;
  }
  return total + rowCount * (bh - inH);
}

// Classifies a block and updates its history byte: the static blend weight,
// or -1 for a moving block.
int Decide(bool moving, uint8_t* history, const IppiDenoiseCAST& p) {
  if (history == nullptr) return moving ? -1 : p.HistoryWeight;
  const int h = *history;
  if (moving) {
    *history = uint8_t(h < 128 ? 128 : h >> 1);
    return -1;
  }
  const int next = h < 128 ? 128 : std::min(h + 4, 200);
  *history = uint8_t(next);
  return next;
}

void FilterBlock(const Plane& pl, int32_t x0, int32_t y0, int32_t inW, int32_t inH, int weight,
                 const IppiDenoiseCAST& p) {
  for (int32_t y = y0; y < y0 + inH; ++y) {
    uint8_t* d = Row(pl.dst, pl.dstStep, y);
    if (weight < 0) {
      for (int32_t x = x0; x < x0 + inW; ++x) d[x] = SmoothClamped(pl, x, y, p);
    } else if (weight > 0) {
      const uint8_t* c = Row(pl.cur, pl.srcStep, y);
      const uint8_t* q = Row(pl.prev, pl.srcStep, y);
      for (int32_t x = x0; x < x0 + inW; ++x) d[x] = Blend(c[x], q[x], weight);
    }
  }
}

// One block of the grid, classified, recorded and filtered.
void ProcessBlock(const Plane& pl, int32_t bx, int32_t by, int64_t cols, uint8_t* history,
                  const IppiDenoiseCAST& p) {
  const int32_t bw = p.BlockWidth, bh = p.BlockHeight;
  const int32_t x0 = int32_t(int64_t(bx) * bw), y0 = int32_t(int64_t(by) * bh);
  const int32_t inW = std::min(bw, pl.w - x0), inH = std::min(bh, pl.h - y0);
  int weight = -1;
  if (pl.prev != nullptr) {
    const bool moving = MotionCount(pl, x0, y0, inW, inH, bw, bh, p.TemporalDifferenceThreshold) >
                        int(p.NumberOfMotionPixelsThreshold);
    weight = Decide(moving, history ? history + int64_t(by) * cols + bx : nullptr, p);
  }
  FilterBlock(pl, x0, y0, inW, inH, weight, p);
}

void FilterPlain(const Plane& pl, int64_t cols, int64_t rows, uint8_t* history, const IppiDenoiseCAST& p) {
  for (int64_t by = 0; by < rows; ++by)
    for (int64_t bx = 0; bx < cols; ++bx) ProcessBlock(pl, int32_t(bx), int32_t(by), cols, history, p);
}

void ResetHistory(uint8_t* history, int64_t n, uint8_t value) {
  while (n > 0) {
    const int32_t piece = int32_t(std::min<int64_t>(n, INT32_MAX));
    ippsSet_8u(value, history, piece);
    history += piece;
    n -= piece;
  }
}

#if FK_SIMD_LEVEL != FK_TARGET_BASE
// ---- filter: vector 4x4 path ----------------------------------------------

// ceil(32768 / n): mulhi(2a, r[n]) = floor(a / n) for every a the mean takes.
constexpr uint16_t kHalfReciprocal[10] = {0, 32768, 16384, 10923, 8192, 6554, 5462, 4682, 4096, 3641};
constexpr bool HalfReciprocalExact() {
  for (int n = 1; n <= 9; ++n)
    for (int a = 0; a <= 255 * n + n / 2; ++a)
      if ((uint32_t(2 * a) * kHalfReciprocal[n]) >> 16 != uint32_t(a / n)) return false;
  return true;
}
static_assert(HalfReciprocalExact());

constexpr Table16 kRecip = SplitTable(kHalfReciprocal);

// (a * (256 - wt) + b * wt + 128) >> 8 on the 16-bit lanes of one half.
template <typename V>
inline V WeighHalf(V a, V b, V wt) {
  const V inv = Sub16(Splat16(a, 256), wt);
  return Srli16<8>(Add16(Add16(Mullo16(a, inv), Mullo16(b, wt)), Splat16(a, 128)));
}

// Static samples: cur against prev with byte weights wt.
template <typename V>
inline V BlendV(V c, V q, V wt) {
  return PackUs16(WeighHalf(WidenLo(c), WidenLo(q), WidenLo(wt)),
                  WeighHalf(WidenHi(c), WidenHi(q), WidenHi(wt)));
}

// Moving samples whose neighbourhoods lie inside the plane; up/mid/down
// point at the first sample in the rows above, at and below.
template <typename V>
inline V SmoothV(const uint8_t* up, const uint8_t* mid, const uint8_t* down, const uint8_t* map,
                 const IppiDenoiseCAST& p) {
  const V zero = Zero(V{});
  const V c = Load(mid, V{});
  const V g = Splat8(zero, p.GaussianThresholdY);
  V count = Splat8(zero, 9), sumLo = zero, sumHi = zero;
  const uint8_t* rows[3] = {up, mid, down};
  for (const uint8_t* r : rows) {
    for (int dx = -1; dx <= 1; ++dx) {
      const V v = Load(r + dx, V{});
      const V distant = CmpEq8(SubsU8(g, AbsDiffU8(v, c)), zero);  // |v - c| >= g
      count = Add8(count, distant);
      const V kept = AndNot(distant, v);
      sumLo = Add16(sumLo, WidenLo(kept));
      sumHi = Add16(sumHi, WidenHi(kept));
    }
  }
  V recipLo, recipHi;
  Lookup16(kRecip, count, &recipLo, &recipHi);
  const V meanLo = MulhiU16(Slli16<1>(Add16(sumLo, Srli16<1>(WidenLo(count)))), recipLo);
  const V meanHi = MulhiU16(Slli16<1>(Add16(sumHi, Srli16<1>(WidenHi(count)))), recipHi);
  const V notEdge = CmpEq8(SubsU8(Load(map, V{}), Splat8(zero, p.StrongEdgeThreshold)), zero);
  const V wc = Select(notEdge, Splat8(zero, p.NonEdgePixelWeight), Splat8(zero, p.EdgePixelWeight));
  const V out =
      PackUs16(WeighHalf(meanLo, WidenLo(c), WidenLo(wc)), WeighHalf(meanHi, WidenHi(c), WidenHi(wc)));
  return Select(CmpEq8(count, zero), c, out);
}

// A strip of int(sizeof(V))/4 whole 4x4 blocks starting at sample x0 of block row
// by (rows y0..y0+3, all inside the plane).
template <typename V>
void Strip4x4(const Plane& pl, int32_t x0, int32_t y0, uint8_t* history, const IppiDenoiseCAST& p) {
  constexpr int kN = int(sizeof(V));
  constexpr int kBlocks = kN / 4;
  const V zero = Zero(V{}), ones = CmpEq8(zero, zero);
  V movingMask = ones;
  if (pl.prev != nullptr) {
    const V t = Splat8(zero, p.TemporalDifferenceThreshold);
    V count = zero;
    for (int r = 0; r < 4; ++r) {
      const V d = AbsDiffU8(Load(Row(pl.cur, pl.srcStep, y0 + r) + x0, V{}),
                            Load(Row(pl.prev, pl.srcStep, y0 + r) + x0, V{}));
      count = Sub8(count, AndNot(CmpEq8(SubsU8(d, t), zero), ones));
    }
    count = Add8(count, Srli32<16>(count));
    count = And(Add8(count, Srli32<8>(count)), Splat32(zero, 0xFF));
    movingMask = CmpGt32(count, Splat32(zero, p.NumberOfMotionPixelsThreshold));
  }
  const uint32_t movingBits = MoveMask32(movingMask);
  const uint32_t allBits = (1u << kBlocks) - 1;
  // Weights per block, four equal bytes each.
  alignas(32) uint32_t weights[kBlocks] = {};
  if (pl.prev != nullptr) {
    for (int b = 0; b < kBlocks; ++b) {
      const int wt = Decide((movingBits >> b) & 1, history ? history + b : nullptr, p);
      weights[b] = wt < 0 ? 0u : uint32_t(wt) * 0x01010101u;
    }
  }
  const V wt = pl.prev != nullptr ? Load(reinterpret_cast<const uint8_t*>(weights), V{}) : zero;
  const bool anyMoving = movingBits != 0, allMoving = movingBits == allBits;
  const bool innerX = x0 >= 1 && int64_t(x0) + kN + 1 <= pl.w;
  for (int r = 0; r < 4; ++r) {
    const int32_t y = y0 + r;
    const uint8_t* c = Row(pl.cur, pl.srcStep, y) + x0;
    uint8_t* d = Row(pl.dst, pl.dstStep, y) + x0;
    if (anyMoving && !(innerX && y >= 1 && y + 1 < pl.h)) {
      const uint8_t* q = pl.prev ? Row(pl.prev, pl.srcStep, y) + x0 : nullptr;
      for (int i = 0; i < kN; ++i) {
        const uint32_t wb = weights[i / 4] & 0xFF;
        d[i] = ((movingBits >> (i / 4)) & 1) ? SmoothClamped(pl, x0 + i, y, p) : Blend(c[i], q[i], int(wb));
      }
      continue;
    }
    V out = zero;
    if (!allMoving) out = BlendV(Load(c, V{}), Load(Row(pl.prev, pl.srcStep, y) + x0, V{}), wt);
    if (anyMoving) {
      const V s =
          SmoothV<V>(c - int64_t(pl.srcStep), c, c + int64_t(pl.srcStep), Row(pl.map, pl.mapStep, y) + x0, p);
      out = allMoving ? s : Select(movingMask, s, out);
    }
    Store(d, out);
  }
}

void Filter4x4(const Plane& pl, int64_t cols, int64_t rows, uint8_t* history, const IppiDenoiseCAST& p) {
  constexpr int kStrip = kWideBytes / 4;
  const int64_t fullCols = pl.w / 4;
  for (int64_t by = 0; by < rows; ++by) {
    const int32_t y0 = int32_t(by * 4);
    uint8_t* hrow = history ? history + by * cols : nullptr;
    int64_t bx = 0;
    if (y0 + 4 <= pl.h) {
      for (; bx + kStrip <= fullCols; bx += kStrip)
        Strip4x4<VWide>(pl, int32_t(bx * 4), y0, hrow ? hrow + bx : nullptr, p);
    }
    for (; bx < cols; ++bx) ProcessBlock(pl, int32_t(bx), int32_t(by), cols, history, p);
  }
}

// The vector path writes every static sample, computes whole strips at once
// and needs inputs that the destination does not overwrite: 4x4 blocks, no
// overlap, and static weights that are not all 0. False when it does not
// apply.
bool FilterVector(const Plane& pl, int64_t cols, int64_t rows, uint8_t* history, const IppiDenoiseCAST& p) {
  const Span out = SpanOf(pl.dst, pl.dstStep, pl.w, pl.h);
  const bool apart = !Meet(out, SpanOf(pl.cur, pl.srcStep, pl.w, pl.h)) &&
                     !(pl.prev && Meet(out, SpanOf(pl.prev, pl.srcStep, pl.w, pl.h))) &&
                     !Meet(out, SpanOf(pl.map, pl.mapStep, pl.w, pl.h));
  const bool weightsNonZero = pl.prev == nullptr || history != nullptr || p.HistoryWeight != 0;
  if (p.BlockWidth != 4 || p.BlockHeight != 4 || !apart || !weightsNonZero) return false;
  Filter4x4(pl, cols, rows, history, p);
  return true;
}
#else
// The base build is the plain definition.
bool FilterVector(const Plane&, int64_t, int64_t, uint8_t*, const IppiDenoiseCAST&) { return false; }
#endif  // FK_SIMD_LEVEL != FK_TARGET_BASE

}  // namespace

IppStatus ippiFilterDenoiseCASTInit(IppiDenoiseCAST* pParams) {
  if (pParams == nullptr) return ippStsNullPtrErr;
  *pParams = IppiDenoiseCAST{16, 0, 8, 4, 4, 128, 16, 12, 6, 192};
  return ippStsNoErr;
}

#if FK_SIMD_LEVEL == FK_TARGET_BASE
IppStatus ippiEdgesDetect16x16_8u_C1R(const uint8_t* pSrc, uint32_t srcStep, uint8_t t, uint8_t k,
                                      uint8_t* pResult) {
  if (AnyNull(pSrc, pResult)) return ippStsNullPtrErr;
  int count = 0;
  for (int y = 0; y < 15 && count <= k; ++y) {
    const uint8_t* r = BlockRow(pSrc, srcStep, y);
    const uint8_t* below = BlockRow(pSrc, srcStep, y + 1);
    for (int x = 0; x < 15; ++x) count += AbsDiff(r[x], r[x + 1]) > t || AbsDiff(r[x], below[x]) > t;
  }
  *pResult = count > k ? 1 : 0;
  return ippStsNoErr;
}

#else
// Differences limited to 127 and compared with the threshold as signed
// bytes: thresholds of 128 and above act as negative numbers.
IppStatus ippiEdgesDetect16x16_8u_C1R(const uint8_t* pSrc, uint32_t srcStep, uint8_t t, uint8_t k,
                                      uint8_t* pResult) {
  if (AnyNull(pSrc, pResult)) return ippStsNullPtrErr;
  const V128 limit = Splat8(V128{}, 127), thr = Splat8(V128{}, t);
  const V128 first15 = ShiftBytesRight<1>(Splat8(V128{}, 1));  // 1 in bytes 0..14
  int count = 0;
  V128 row = Load(pSrc, V128{});
  for (int y = 0; y < 15; ++y) {
    const V128 below = Load(BlockRow(pSrc, srcStep, y + 1), V128{});
    const V128 right = ShiftBytesRight<1>(row);
    const V128 dr = MinU8(AbsDiffU8(row, right), limit), db = MinU8(AbsDiffU8(row, below), limit);
    const V128 hit = Or(CmpGt8(dr, thr), CmpGt8(db, thr));
    count += int(SumBytes(And(hit, first15)));
    if (count > k) break;
    row = below;
  }
  *pResult = count > k ? 1 : 0;
  return ippStsNoErr;
}
#endif

IppStatus ippiFilterDenoiseCAST_8u_C1R(const uint8_t* pSrc, const uint8_t* pPrev, int32_t srcStep,
                                       const uint8_t* pEdgeMap, int32_t edgeStep, IppiSize size,
                                       uint8_t* pDst, int32_t dstStep, uint8_t* pHistory,
                                       const IppiDenoiseCAST* pParams) {
  if (AnyNull(pSrc, pEdgeMap, pDst)) return ippStsNullPtrErr;
  if (size.width < 1 || size.height < 1) return ippStsSizeErr;
  IppiDenoiseCAST p;
  if (pParams == nullptr)
    ippiFilterDenoiseCASTInit(&p);
  else
    p = *pParams;
  if (p.BlockWidth == 0 || p.BlockHeight == 0) return ippStsSizeErr;
  const int64_t cols = (int64_t(size.width) + p.BlockWidth - 1) / p.BlockWidth;
  const int64_t rows = (int64_t(size.height) + p.BlockHeight - 1) / p.BlockHeight;
  if (pPrev == nullptr && pHistory != nullptr) ResetHistory(pHistory, cols * rows, p.HistoryWeight);
  const Plane pl{pSrc, pPrev, srcStep, pEdgeMap, edgeStep, size.width, size.height, pDst, dstStep};
  if (!FilterVector(pl, cols, rows, pHistory, p)) FilterPlain(pl, cols, rows, pHistory, p);
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
