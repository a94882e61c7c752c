// Three-frame motion-adaptive blend deinterlacing, compiled once per target.
//
// One field of the current frame is kept; every byte of the other field gets
// a motion value m from the three frames and becomes the median of itself and
// its kept neighbours (little motion), a spatial interpolation along the best
// of three directions (much motion), or a mix of both weighted by the state's
// table.
//
// Two variants live here. The baseline, the base build's, works byte by
// byte with the table. The vector variant, every other build's, takes
// whole-row shortcuts for states that are all spatial or all median (the
// row operations of its own build) and otherwise works on groups of 16 bytes
// anchored to 16-byte aligned destination addresses; a group with a byte in
// the blend zone is blended with a weight computed in 16-bit lanes from the
// state's slope and offset. For states built from constants between 0 and 1
// that weight is the table's, and both variants give the same bytes.
#include <algorithm>
#include <cstddef>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "deinterlace/deinterlace.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

namespace {

using State = fk::IppiDeinterlaceBlendState_8u_C1;

// ---- byte formulas ------------------------------------------------------------
inline int32_t AbsDiff(int32_t u, int32_t v) { return u > v ? u - v : v - u; }
inline int32_t Avg(int32_t u, int32_t v) { return (u + v + 1) >> 1; }
inline int32_t Median3(int32_t a, int32_t b, int32_t c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The vertical pair wins every tie with a diagonal; of two equal diagonals
// the one from upper right to lower left is taken.
inline int32_t Spatial(int32_t aL, int32_t a, int32_t aR, int32_t bL, int32_t b, int32_t bR) {
  const int32_t dV = AbsDiff(a, b), d1 = AbsDiff(aR, bL), d2 = AbsDiff(aL, bR);
  if (d2 < d1) return d2 < dV ? Avg(aL, bR) : Avg(a, b);
  return d1 < dV ? Avg(aR, bL) : Avg(a, b);
}

inline int32_t SpatialAt(const uint8_t* above, const uint8_t* below, int32_t x) {
  return Spatial(above[x - 1], above[x], above[x + 1], below[x - 1], below[x], below[x + 1]);
}

// The rows around one rebuilt row r.
struct BlendRows {
  const uint8_t* above;  // current frame, rows r-1, r, r+1
  const uint8_t* row;
  const uint8_t* below;
  const uint8_t* prevAbove;
  const uint8_t* prevBelow;
  const uint8_t* nextAbove;
  const uint8_t* nextBelow;
  const uint8_t* ref;  // previous or next frame, row r
  uint8_t* dst;
};

inline int32_t Motion(const BlendRows& k, int32_t x) {
  const int32_t a = k.above[x], b = k.below[x];
  const int32_t up = Avg(AbsDiff(k.prevAbove[x], a), AbsDiff(k.nextAbove[x], a));
  const int32_t down = Avg(AbsDiff(k.prevBelow[x], b), AbsDiff(k.nextBelow[x], b));
  return std::max(Avg(up, down), AbsDiff(k.row[x], k.ref[x]));
}

inline int32_t MedianAt(const BlendRows& k, int32_t x) { return Median3(k.above[x], k.row[x], k.below[x]); }

inline uint8_t TableBlend(const uint16_t* w, int32_t m, int32_t median, int32_t spatial) {
  return uint8_t((median * w[256 + m] + spatial * w[m]) >> 8);
}

// The first and last byte of a row blend the median with the one kept
// neighbour, whatever the bounds say.
void BlendRowEnds(const BlendRows& k, int32_t width, bool keepOdd, const uint16_t* w) {
  for (const int32_t x : {0, width - 1})
    k.dst[x] = TableBlend(w, Motion(k, x), MedianAt(k, x), keepOdd ? k.below[x] : k.above[x]);
}

// ---- the frame ------------------------------------------------------------------
struct BlendFrame {
  const uint8_t* prev;
  const uint8_t* cur;
  const uint8_t* next;
  int32_t srcStep;
  uint8_t* dst;
  int32_t dstStep;
  int32_t width;
  int32_t height;
  bool keepOdd;
  bool refPrev;

  const uint8_t* Src(const uint8_t* plane, int32_t y) const { return fk::Row(plane, srcStep, y); }
  uint8_t* Dst(int32_t y) const { return fk::Row(dst, dstStep, y); }
  int32_t FirstRebuilt() const { return keepOdd ? 2 : 1; }
  // Rows of the rebuilt field with a kept row above and below.
  int32_t RebuiltCount() const {
    const int32_t last = height + ((height & 1) ^ int32_t(keepOdd)) - 2;
    return last < FirstRebuilt() ? 0 : (last - FirstRebuilt()) / 2 + 1;
  }
};

// Calls row(rows) for every rebuilt row, top to bottom.
template <typename RowFn>
void ForEachRebuiltRow(const BlendFrame& f, RowFn&& row) {
  const int32_t r = f.FirstRebuilt();
  const int32_t s = fk::EveryOtherRowStep(f.srcStep);
  const auto field = [&](const uint8_t* plane, int32_t y) { return fk::Rows{f.Src(plane, y), s}; };
  fk::ForEachRow(
      f.RebuiltCount(),
      [&](const uint8_t* above, const uint8_t* own, const uint8_t* below, const uint8_t* prevAbove,
          const uint8_t* prevBelow, const uint8_t* nextAbove, const uint8_t* nextBelow, const uint8_t* ref,
          uint8_t* dst) {
        row(BlendRows{above, own, below, prevAbove, prevBelow, nextAbove, nextBelow, ref, dst});
      },
      field(f.cur, r - 1), field(f.cur, r), field(f.cur, r + 1), field(f.prev, r - 1), field(f.prev, r + 1),
      field(f.next, r - 1), field(f.next, r + 1), field(f.refPrev ? f.prev : f.next, r),
      fk::Rows{f.Dst(r), fk::EveryOtherRowStep(f.dstStep)});
}

IppStatus BlendChecks(const uint8_t** pSrc, const uint8_t* pDst, const State* pState, IppiSize roi) {
  using fk::AnyNull;
  if (AnyNull(pSrc, pDst, pState)) return ippStsNullPtrErr;
  if (AnyNull(pSrc[0], pSrc[1], pSrc[2]) || pState->pTable == nullptr) return ippStsNullPtrErr;
  if (roi.width < 3 || roi.height < 3) return ippStsSizeErr;
  return ippStsNoErr;
}

BlendFrame MakeFrame(const uint8_t** pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize roi,
                     int32_t refParity, int32_t keepOddRows) {
  return BlendFrame{pSrc[0], pSrc[1],   pSrc[2],    srcStep,          pDst,
                    dstStep, roi.width, roi.height, keepOddRows != 0, refParity == keepOddRows};
}

// The kept rows (when asked for) and, when the odd rows are kept, row 0.
void CopyKeptRows(const BlendFrame& f, bool copyKept) {
  if (copyKept)
    for (int32_t y = f.keepOdd ? 1 : 0; y < f.height; y += 2) ippsCopy_8u(f.Src(f.cur, y), f.Dst(y), f.width);
  if (f.keepOdd) ippsCopy_8u(f.cur, f.dst, f.width);
}

// The frame's last row, when it belongs to the rebuilt field.
void CopyLastRow(const BlendFrame& f) {
  if (((f.height & 1) ^ int32_t(f.keepOdd)) == 0)
    ippsCopy_8u(f.Src(f.cur, f.height - 1), f.Dst(f.height - 1), f.width);
}

#if FK_SIMD_LEVEL == FK_TARGET_BASE
// The rebuilt rows of the baseline, byte by byte.
void Rebuild(const BlendFrame& f, const State& state) {
  const uint16_t* w = state.pTable;
  const int32_t lower = state.lowerBound, upper = state.upperBound;
  ForEachRebuiltRow(f, [&](const BlendRows& k) {
    for (int32_t x = 1; x <= f.width - 2; ++x) {
      const int32_t m = Motion(k, x);
      const int32_t median = MedianAt(k, x);
      if (m < lower) {
        k.dst[x] = uint8_t(median);
        continue;
      }
      const int32_t spatial = SpatialAt(k.above, k.below, x);
      k.dst[x] = m > upper ? uint8_t(spatial) : TableBlend(w, m, median, spatial);
    }
    BlendRowEnds(k, f.width, f.keepOdd, w);
  });
}

#else
// ---- vectors ----------------------------------------------------------------------

template <typename V>
inline V SpatialVec(const uint8_t* above, const uint8_t* below, int32_t x) {
  const V a = Load(above + x, V{}), b = Load(below + x, V{});
  const V aL = Load(above + x - 1, V{}), aR = Load(above + x + 1, V{});
  const V bL = Load(below + x - 1, V{}), bR = Load(below + x + 1, V{});
  const V dV = AbsDiffU8(a, b), d1 = AbsDiffU8(aR, bL), d2 = AbsDiffU8(aL, bR);
  const V vertical = AvgU8(a, b);
  const V left = Select(GeU8(d2, dV), vertical, AvgU8(aL, bR));
  const V right = Select(GeU8(d1, dV), vertical, AvgU8(aR, bL));
  return Select(GeU8(d2, d1), right, left);
}

template <typename V>
inline V MedianVec(V a, V c, V b) {
  return MaxU8(MinU8(a, b), MinU8(MaxU8(a, b), c));
}

// (spatial*weight + median*(256 - weight)) >> 8 with the 16-bit weight of
// motion m, on 16-bit lanes: q = slope*m mod 65536 (32767 from 32768 on),
// then q + offset saturated to int16 and clamped to 0..256.
template <typename V>
inline V WeightHalf(V m16, V median16, V spatial16, V slope, V offset) {
  V q = Mullo16(m16, slope);
  const V wrapped = Srai16<15>(q);
  q = Or(AndNot(wrapped, q), Srli16<1>(wrapped));
  const V w = Min16(Max16(AddsI16(q, offset), Zero(V{})), Splat16(V{}, 256));
  const V sum = Add16(Mullo16(spatial16, w), Mullo16(median16, Sub16(Splat16(V{}, 256), w)));
  return Srli16<8>(sum);
}

template <typename V>
inline V WeightBlend(V m, V median, V spatial, V slope, V offset) {
  return PackUs16(WeightHalf(WidenLo(m), WidenLo(median), WidenLo(spatial), slope, offset),
                  WeightHalf(WidenHi(m), WidenHi(median), WidenHi(spatial), slope, offset));
}

// Positions [x0, x1) of a row by the spatial estimate between two rows, and
// of a row by the median of three.
template <typename V>
void SpatialBlocks(const uint8_t* above, const uint8_t* below, uint8_t* dst, int32_t x0, int32_t x1) {
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) Store(dst + x, SpatialVec<V>(above, below, x));
}
template <typename V>
void MedianBlocks(const uint8_t* a, const uint8_t* c, const uint8_t* b, uint8_t* dst, int32_t x0,
                  int32_t x1) {
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V)))
    Store(dst + x, MedianVec(Load(a + x, V{}), Load(c + x, V{}), Load(b + x, V{})));
}

// The inner bytes of one row by the spatial estimate between two rows.
void SpatialRow(const uint8_t* above, const uint8_t* below, uint8_t* dst, int32_t width) {
  fk::RowWithScalarTail<kWideBytes>(
      width - 2, [&](int32_t x0, int32_t x1) { SpatialBlocks<VWide>(above + 1, below + 1, dst + 1, x0, x1); },
      [&](int32_t x0, int32_t x1) {
        for (int32_t x = x0; x < x1; ++x) dst[1 + x] = uint8_t(SpatialAt(above + 1, below + 1, x));
      });
}

// A destination row may be its own middle row: the tail follows the blocks.
void MedianRow(const uint8_t* a, const uint8_t* c, const uint8_t* b, uint8_t* dst, int32_t width) {
  fk::RowWithScalarTail<kWideBytes>(
      width, [&](int32_t x0, int32_t x1) { MedianBlocks<VWide>(a, c, b, dst, x0, x1); },
      [&](int32_t x0, int32_t x1) {
        for (int32_t x = x0; x < x1; ++x) dst[x] = uint8_t(Median3(a[x], c[x], b[x]));
      });
}

// ---- groups of 16 ---------------------------------------------------------------------
template <typename V>
struct GroupParams {
  V lower, upper, slope, offset;
  bool zone;  // some motion value lies in lowerBound..upperBound
};

template <typename V>
GroupParams<V> MakeGroupParams(const State& s) {
  const int32_t lower = std::clamp(s.lowerBound, 0, 255), upper = std::clamp(s.upperBound, 0, 255);
  return GroupParams<V>{Splat8(V{}, lower), Splat8(V{}, upper),
                        Splat16(V{}, int32_t(uint32_t(s.slope) & 0xFFFF)),
                        Splat16(V{}, std::clamp(s.offset, -32768, 32767)), s.lowerBound <= s.upperBound};
}

// Bytes x.. of a rebuilt row, one group of 16 a 128-bit lane: a lane with a
// byte in the blend zone is blended whole.
template <typename V>
void Group(const BlendRows& k, int32_t x, const GroupParams<V>& p) {
  const V a = Load(k.above + x, V{}), b = Load(k.below + x, V{}), c = Load(k.row + x, V{});
  const V up = AvgU8(AbsDiffU8(Load(k.prevAbove + x, V{}), a), AbsDiffU8(Load(k.nextAbove + x, V{}), a));
  const V down = AvgU8(AbsDiffU8(Load(k.prevBelow + x, V{}), b), AbsDiffU8(Load(k.nextBelow + x, V{}), b));
  const V m = MaxU8(AvgU8(up, down), AbsDiffU8(c, Load(k.ref + x, V{})));
  const V median = MedianVec(a, c, b);
  const V spatial = SpatialVec<V>(k.above, k.below, x);
  const V notAbove = LeU8(m, p.upper);
  V out = Select(notAbove, median, spatial);
  if (p.zone) {
    const uint32_t inZone = MoveMask8(And(GeU8(m, p.lower), notAbove));
    if (inZone != 0)
      out = Select(LanesWithAnyBit(V{}, inZone), WeightBlend(m, median, spatial, p.slope, p.offset), out);
  }
  Store(k.dst + x, out);
}

struct RowParams {
  GroupParams<V128> narrow;
  GroupParams<VWide> wide;
};

// The inner bytes of a row at least 18 bytes wide. The first group starts at
// byte 1; when that is not 16-byte aligned in the destination, the next
// starts at the first aligned byte. A group that would pass byte width-2 is
// moved back to end there. Where the build has wider registers, two groups
// that fit go in one.
void GroupRow(const BlendRows& k, int32_t width, const RowParams& p) {
  const int32_t misalign = int32_t(reinterpret_cast<uintptr_t>(k.dst + 1) & 15);
  int32_t x = 1, done = 0;
  if (misalign != 0) {
    Group(k, 1, p.narrow);
    done = 16;
    x = 1 + 16 - misalign;
  }
  while (done < width - 2) {
    if constexpr (kWideBytes > 16) {
      if (x + kWideBytes - 1 <= width - 2) {
        Group(k, x, p.wide);
        done = x + kWideBytes - 1;
        x += kWideBytes;
        continue;
      }
    }
    if (x + 15 > width - 2) x = width - 17;
    Group(k, x, p.narrow);
    done = x + 15;
    x += 16;
  }
}

// Rows of at most 17 bytes: every inner byte blended with the table.
void NarrowRow(const BlendRows& k, int32_t width, const uint16_t* w) {
  for (int32_t x = 1; x <= width - 2; ++x)
    k.dst[x] = TableBlend(w, Motion(k, x), MedianAt(k, x), SpatialAt(k.above, k.below, x));
}
// The rebuilt rows of the vector variant: a whole-field shortcut, or rows
// byte by byte or in groups.
void Rebuild(const BlendFrame& f, const State& state) {
  const int32_t rows = f.RebuiltCount(), first = f.FirstRebuilt();
  if (rows == 0) return;
  const int32_t fieldSrcStep = fk::EveryOtherRowStep(f.srcStep),
                fieldDstStep = fk::EveryOtherRowStep(f.dstStep);
  if (state.upperBound < 0) {
    // Everything spatial: one pass over the kept field.
    ippiDeinterlaceEdgeDetect_8u_C1R(f.Src(f.cur, f.keepOdd ? 3 : 0), fieldSrcStep, f.Dst(first),
                                     fieldDstStep, IppiSize{f.width, rows}, f.keepOdd ? 0 : 1, 0);
  } else if (state.lowerBound > 255) {
    // Everything the median.
    const uint8_t* const three[3] = {f.Src(f.cur, first - 1), f.Src(f.cur, first), f.Src(f.cur, first + 1)};
    BlendMedianOfThree(three, fieldSrcStep, f.Dst(first), fieldDstStep, IppiSize{f.width, rows});
  } else {
    const uint16_t* w = state.pTable;
    const RowParams params{MakeGroupParams<V128>(state), MakeGroupParams<VWide>(state)};
    ForEachRebuiltRow(f, [&](const BlendRows& k) {
      if (f.width <= 17)
        NarrowRow(k, f.width, w);
      else
        GroupRow(k, f.width, params);
      BlendRowEnds(k, f.width, f.keepOdd, w);
    });
  }
}
#endif  // FK_SIMD_LEVEL == FK_TARGET_BASE

}  // namespace

// Every variant: the checks, the kept rows and row 0, the rebuilt rows of its
// own (Rebuild above), the last row.
IppStatus ippiDeinterlaceBlend_8u_C1(const uint8_t** pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                     IppiSize roi, int32_t refParity, int32_t keepOddRows,
                                     int32_t copyKeptRows, const State* pState) {
  if (const IppStatus s = BlendChecks(pSrc, pDst, pState, roi); s != ippStsNoErr) return s;
  const BlendFrame f = MakeFrame(pSrc, srcStep, pDst, dstStep, roi, refParity, keepOddRows);
  CopyKeptRows(f, copyKeptRows != 0);
  Rebuild(f, *pState);
  CopyLastRow(f);
  return ippStsNoErr;
}

#if FK_SIMD_LEVEL != FK_TARGET_BASE
IppStatus ippiDeinterlaceEdgeDetect_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                           int32_t dstStep, IppiSize roiSize, int32_t fieldNum,
                                           int32_t bCopyBorder) {
  if (fk::AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (fk::EmptySize(roiSize)) return ippStsSizeErr;
  const int32_t width = roiSize.width, height = roiSize.height;
  const bool lowerPair = fieldNum != 0;
  int32_t y0 = 0, y1 = height;
  if (bCopyBorder != 0 && !lowerPair) {
    ippsCopy_8u(pSrc, pDst, width);
    y0 = 1;
  } else if (bCopyBorder != 0) {
    ippsCopy_8u(fk::Row(pSrc, srcStep, height - 1), fk::Row(pDst, dstStep, height - 1), width);
    y1 = height - 1;
  }
  // Output row y between source rows y - 1 and y, or y and y + 1.
  const uint8_t* own = fk::Row(pSrc, srcStep, y0);
  const uint8_t* above = lowerPair ? own : fk::Row(own, srcStep, -1);
  fk::ForEachRow(
      y1 - y0,
      [&](const uint8_t* a, const uint8_t* b, const uint8_t* o, uint8_t* out) {
        SpatialRow(a, b, out, width);
        out[0] = o[0];
        out[width - 1] = o[width - 1];
      },
      fk::Rows{above, srcStep}, fk::Rows{fk::Row(above, srcStep, 1), srcStep}, fk::Rows{own, srcStep},
      fk::Rows{fk::Row(pDst, dstStep, y0), dstStep});
  return ippStsNoErr;
}

IppStatus BlendMedianOfThree(const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                             IppiSize roiSize) {
  if (fk::AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (fk::EmptySize(roiSize)) return ippStsSizeErr;
  if (fk::AnyNull(pSrc[0], pSrc[1], pSrc[2])) return ippStsNullPtrErr;
  fk::ForEachRow(
      roiSize.height,
      [&](const uint8_t* a, const uint8_t* c, const uint8_t* b, uint8_t* d) {
        MedianRow(a, c, b, d, roiSize.width);
      },
      fk::Rows{pSrc[0], srcStep}, fk::Rows{pSrc[1], srcStep}, fk::Rows{pSrc[2], srcStep},
      fk::Rows{pDst, dstStep});
  return ippStsNoErr;
}
#endif  // FK_SIMD_LEVEL != FK_TARGET_BASE

}  // namespace FK_SIMD_NS
