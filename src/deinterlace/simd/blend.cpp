// Three-frame motion-adaptive blend deinterlacing, compiled once per target.
//
// One field of the current frame is kept; every byte of the other field gets
// a motion value m from the three frames and becomes the median of itself and
// its kept neighbours (little motion), a spatial interpolation along the best
// of three directions (much motion), or a mix of both weighted by the state's
// table.
//
// Two variants live here. The baseline works byte by byte with the table. The
// vector variant takes whole-row shortcuts for states that are all spatial or
// all median and otherwise works on groups of 16 bytes anchored to 16-byte
// aligned destination addresses; a group with a byte in the blend zone is
// blended with a weight computed in 16-bit lanes from the state's slope and
// offset. For states built from constants between 0 and 1 that weight is the
// table's, and both variants give the same bytes.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "deinterlace/deinterlace.h"
#include "ipp/ipp.h"
#include "common/checks.h"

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
  ptrdiff_t srcStep;
  uint8_t* dst;
  ptrdiff_t dstStep;
  int32_t width;
  int32_t height;
  bool keepOdd;
  bool refPrev;

  const uint8_t* Src(const uint8_t* plane, int32_t y) const { return plane + srcStep * y; }
  uint8_t* Dst(int32_t y) const { return dst + dstStep * y; }
  int32_t FirstRebuilt() const { return keepOdd ? 2 : 1; }
  // Rows of the rebuilt field with a kept row above and below.
  int32_t RebuiltCount() const {
    const int32_t last = height + ((height & 1) ^ int32_t(keepOdd)) - 2;
    return last < FirstRebuilt() ? 0 : (last - FirstRebuilt()) / 2 + 1;
  }
  BlendRows RowsAt(int32_t r) const {
    return BlendRows{Src(cur, r - 1),  Src(cur, r),      Src(cur, r + 1),
                     Src(prev, r - 1), Src(prev, r + 1), Src(next, r - 1),
                     Src(next, r + 1), Src(refPrev ? prev : next, r), Dst(r)};
  }
};

IppStatus BlendChecks(const uint8_t** pSrc, const uint8_t* pDst, const State* pState, IppiSize roi) {
  using fk::AnyNull;
  if (AnyNull(pSrc, pDst, pState)) return ippStsNullPtrErr;
  if (AnyNull(pSrc[0], pSrc[1], pSrc[2]) || pState->pTable == nullptr) return ippStsNullPtrErr;
  if (roi.width < 3 || roi.height < 3) return ippStsSizeErr;
  return ippStsNoErr;
}

BlendFrame MakeFrame(const uint8_t** pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, IppiSize roi,
                     int32_t refParity, int32_t keepOddRows) {
  return BlendFrame{pSrc[0],  pSrc[1],    pSrc[2],          srcStep,
                    pDst,     dstStep,    roi.width,        roi.height,
                    keepOddRows != 0, refParity == keepOddRows};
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

// ---- vectors ----------------------------------------------------------------------
template <int N>
struct Vec;

template <>
struct Vec<16> {
  using T = __m128i;
  static T Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static T Splat8(int32_t v) { return _mm_set1_epi8(char(v)); }
  static T Splat16(int32_t v) { return _mm_set1_epi16(int16_t(v)); }
  static T AbsDiff(T a, T b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); }
  static T Avg(T a, T b) { return _mm_avg_epu8(a, b); }
  static T Min(T a, T b) { return _mm_min_epu8(a, b); }
  static T Max(T a, T b) { return _mm_max_epu8(a, b); }
  static T Ge(T a, T b) { return _mm_cmpeq_epi8(_mm_max_epu8(a, b), a); }
  static T Le(T a, T b) { return _mm_cmpeq_epi8(_mm_min_epu8(a, b), a); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  static uint32_t Bits(T v) { return uint32_t(_mm_movemask_epi8(v)); }
  static T Select(T mask, T yes, T no) {
#if defined(__SSE4_1__)
    return _mm_blendv_epi8(no, yes, mask);
#else
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
#endif
  }
  // (spatial*weight + median*(256 - weight)) >> 8 with the 16-bit weight of
  // motion m: q = slope*m mod 65536 (32767 from 32768 on), then q + offset
  // saturated to int16 and clamped to 0..256.
  static T Half(T m16, T median16, T spatial16, T slope, T offset) {
    T q = _mm_mullo_epi16(m16, slope);
    const T wrapped = _mm_srai_epi16(q, 15);
    q = _mm_or_si128(_mm_andnot_si128(wrapped, q), _mm_srli_epi16(wrapped, 1));
    T w = _mm_adds_epi16(q, offset);
    w = _mm_min_epi16(_mm_max_epi16(w, _mm_setzero_si128()), _mm_set1_epi16(256));
    const T sum = _mm_add_epi16(_mm_mullo_epi16(spatial16, w),
                                _mm_mullo_epi16(median16, _mm_sub_epi16(_mm_set1_epi16(256), w)));
    return _mm_srli_epi16(sum, 8);
  }
  static T WeightBlend(T m, T median, T spatial, T slope, T offset) {
    const T z = _mm_setzero_si128();
    const T lo = Half(_mm_unpacklo_epi8(m, z), _mm_unpacklo_epi8(median, z), _mm_unpacklo_epi8(spatial, z),
                      slope, offset);
    const T hi = Half(_mm_unpackhi_epi8(m, z), _mm_unpackhi_epi8(median, z), _mm_unpackhi_epi8(spatial, z),
                      slope, offset);
    return _mm_packus_epi16(lo, hi);
  }
};

#if defined(__AVX2__)
template <>
struct Vec<32> {
  using T = __m256i;
  static T Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint8_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static T Splat8(int32_t v) { return _mm256_set1_epi8(char(v)); }
  static T Splat16(int32_t v) { return _mm256_set1_epi16(int16_t(v)); }
  static T AbsDiff(T a, T b) { return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a)); }
  static T Avg(T a, T b) { return _mm256_avg_epu8(a, b); }
  static T Min(T a, T b) { return _mm256_min_epu8(a, b); }
  static T Max(T a, T b) { return _mm256_max_epu8(a, b); }
  static T Ge(T a, T b) { return _mm256_cmpeq_epi8(_mm256_max_epu8(a, b), a); }
  static T Le(T a, T b) { return _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), a); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static uint32_t Bits(T v) { return uint32_t(_mm256_movemask_epi8(v)); }
  static T Select(T mask, T yes, T no) { return _mm256_blendv_epi8(no, yes, mask); }
  static T Half(T m16, T median16, T spatial16, T slope, T offset) {
    T q = _mm256_mullo_epi16(m16, slope);
    const T wrapped = _mm256_srai_epi16(q, 15);
    q = _mm256_or_si256(_mm256_andnot_si256(wrapped, q), _mm256_srli_epi16(wrapped, 1));
    T w = _mm256_adds_epi16(q, offset);
    w = _mm256_min_epi16(_mm256_max_epi16(w, _mm256_setzero_si256()), _mm256_set1_epi16(256));
    const T sum = _mm256_add_epi16(_mm256_mullo_epi16(spatial16, w),
                                   _mm256_mullo_epi16(median16, _mm256_sub_epi16(_mm256_set1_epi16(256), w)));
    return _mm256_srli_epi16(sum, 8);
  }
  // The in-lane unpacks and the in-lane pack keep the byte order.
  static T WeightBlend(T m, T median, T spatial, T slope, T offset) {
    const T z = _mm256_setzero_si256();
    const T lo = Half(_mm256_unpacklo_epi8(m, z), _mm256_unpacklo_epi8(median, z),
                      _mm256_unpacklo_epi8(spatial, z), slope, offset);
    const T hi = Half(_mm256_unpackhi_epi8(m, z), _mm256_unpackhi_epi8(median, z),
                      _mm256_unpackhi_epi8(spatial, z), slope, offset);
    return _mm256_packus_epi16(lo, hi);
  }
};
constexpr int kWide = 32;
#else
constexpr int kWide = 16;
#endif

template <int N>
typename Vec<N>::T SpatialVec(const uint8_t* above, const uint8_t* below, int32_t x) {
  using V = Vec<N>;
  const auto a = V::Load(above + x), b = V::Load(below + x);
  const auto aL = V::Load(above + x - 1), aR = V::Load(above + x + 1);
  const auto bL = V::Load(below + x - 1), bR = V::Load(below + x + 1);
  const auto dV = V::AbsDiff(a, b), d1 = V::AbsDiff(aR, bL), d2 = V::AbsDiff(aL, bR);
  const auto vertical = V::Avg(a, b);
  const auto left = V::Select(V::Ge(d2, dV), vertical, V::Avg(aL, bR));
  const auto right = V::Select(V::Ge(d1, dV), vertical, V::Avg(aR, bL));
  return V::Select(V::Ge(d2, d1), right, left);
}

template <int N>
typename Vec<N>::T MedianVec(const uint8_t* a, const uint8_t* c, const uint8_t* b, int32_t x) {
  using V = Vec<N>;
  const auto va = V::Load(a + x), vb = V::Load(b + x), vc = V::Load(c + x);
  return V::Max(V::Min(va, vb), V::Min(V::Max(va, vb), vc));
}

// Inner bytes of one row by the spatial estimate between two rows.
void SpatialRow(const uint8_t* above, const uint8_t* below, uint8_t* dst, int32_t width) {
  int32_t x = 1;
  for (; x + kWide - 1 <= width - 2; x += kWide) Vec<kWide>::Store(dst + x, SpatialVec<kWide>(above, below, x));
  for (; x <= width - 2; ++x) dst[x] = uint8_t(SpatialAt(above, below, x));
}

void MedianRow(const uint8_t* a, const uint8_t* c, const uint8_t* b, uint8_t* dst, int32_t width) {
  int32_t x = 0;
  for (; x + kWide <= width; x += kWide) Vec<kWide>::Store(dst + x, MedianVec<kWide>(a, c, b, x));
  for (; x < width; ++x) dst[x] = uint8_t(Median3(a[x], c[x], b[x]));
}

void EdgeDetectRows(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t width,
                    int32_t height, bool lowerPair, bool copyBorder) {
  int32_t y0 = 0, y1 = height;
  if (copyBorder && !lowerPair) {
    ippsCopy_8u(src, dst, width);
    y0 = 1;
  } else if (copyBorder) {
    ippsCopy_8u(src + srcStep * (height - 1), dst + dstStep * (height - 1), width);
    y1 = height - 1;
  }
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* own = src + srcStep * y;
    const uint8_t* above = lowerPair ? own : own - srcStep;
    uint8_t* out = dst + dstStep * y;
    SpatialRow(above, above + srcStep, out, width);
    out[0] = own[0];
    out[width - 1] = own[width - 1];
  }
}

void MedianRows(const uint8_t* const rows[3], ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep,
                int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y)
    MedianRow(rows[0] + srcStep * y, rows[1] + srcStep * y, rows[2] + srcStep * y, dst + dstStep * y, width);
}

// ---- groups of 16 ---------------------------------------------------------------------
template <int N>
struct GroupParams {
  typename Vec<N>::T lower, upper, slope, offset;
  bool zone;  // some motion value lies in lowerBound..upperBound
};

template <int N>
GroupParams<N> MakeGroupParams(const State& s) {
  using V = Vec<N>;
  const int32_t lower = std::clamp(s.lowerBound, 0, 255), upper = std::clamp(s.upperBound, 0, 255);
  return GroupParams<N>{V::Splat8(lower), V::Splat8(upper), V::Splat16(int32_t(uint32_t(s.slope) & 0xFFFF)),
                        V::Splat16(std::clamp(s.offset, -32768, 32767)),
                        s.lowerBound <= s.upperBound};
}

// Bytes x..x+N-1 of a rebuilt row, as one group (N = 16) or as two
// consecutive groups (N = 32).
template <int N>
void Group(const BlendRows& k, int32_t x, const GroupParams<N>& p) {
  using V = Vec<N>;
  const auto a = V::Load(k.above + x), b = V::Load(k.below + x), c = V::Load(k.row + x);
  const auto up = V::Avg(V::AbsDiff(V::Load(k.prevAbove + x), a), V::AbsDiff(V::Load(k.nextAbove + x), a));
  const auto down = V::Avg(V::AbsDiff(V::Load(k.prevBelow + x), b), V::AbsDiff(V::Load(k.nextBelow + x), b));
  const auto m = V::Max(V::Avg(up, down), V::AbsDiff(c, V::Load(k.ref + x)));
  const auto median = V::Max(V::Min(a, b), V::Min(V::Max(a, b), c));
  const auto spatial = SpatialVec<N>(k.above, k.below, x);
  const auto notAbove = V::Le(m, p.upper);
  auto out = V::Select(notAbove, median, spatial);
  if (p.zone) {
    const uint32_t inZone = V::Bits(V::And(V::Ge(m, p.lower), notAbove));
    if (inZone != 0) {
      const auto blended = V::WeightBlend(m, median, spatial, p.slope, p.offset);
      if constexpr (N == 16) {
        out = blended;
      } else {
        const auto lane = [](uint32_t bits) { return bits != 0 ? -1 : 0; };
        out = V::Select(_mm256_set_epi64x(lane(inZone >> 16), lane(inZone >> 16), lane(inZone & 0xFFFF),
                                          lane(inZone & 0xFFFF)),
                        blended, out);
      }
    }
  }
  V::Store(k.dst + x, out);
}

struct RowParams {
  GroupParams<16> narrow;
#if defined(__AVX2__)
  GroupParams<32> wide;
#endif
};

// The inner bytes of a row at least 18 bytes wide. The first group starts at
// byte 1; when that is not 16-byte aligned in the destination, the next
// starts at the first aligned byte. A group that would pass byte width-2 is
// moved back to end there.
void GroupRow(const BlendRows& k, int32_t width, const RowParams& p) {
  const int32_t misalign = int32_t(reinterpret_cast<uintptr_t>(k.dst + 1) & 15);
  int32_t x = 1, done = 0;
  if (misalign != 0) {
    Group<16>(k, 1, p.narrow);
    done = 16;
    x = 1 + 16 - misalign;
  }
  while (done < width - 2) {
#if defined(__AVX2__)
    if (x + 31 <= width - 2) {
      Group<32>(k, x, p.wide);
      done = x + 31;
      x += 32;
      continue;
    }
#endif
    if (x + 15 > width - 2) x = width - 17;
    Group<16>(k, x, p.narrow);
    done = x + 15;
    x += 16;
  }
}

// Rows of at most 17 bytes: every inner byte blended with the table.
void NarrowRow(const BlendRows& k, int32_t width, const uint16_t* w) {
  for (int32_t x = 1; x <= width - 2; ++x)
    k.dst[x] = TableBlend(w, Motion(k, x), MedianAt(k, x), SpatialAt(k.above, k.below, x));
}

}  // namespace

#if FK_SIMD_LEVEL == FK_TARGET_BASE
IppStatus ippiDeinterlaceBlend_8u_C1(const uint8_t** pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                   IppiSize roi, int32_t refParity, int32_t keepOddRows, int32_t copyKeptRows,
                                   const State* pState) {
  if (const IppStatus s = BlendChecks(pSrc, pDst, pState, roi); s != ippStsNoErr) return s;
  const BlendFrame f = MakeFrame(pSrc, srcStep, pDst, dstStep, roi, refParity, keepOddRows);
  CopyKeptRows(f, copyKeptRows != 0);
  const uint16_t* w = pState->pTable;
  const int32_t lower = pState->lowerBound, upper = pState->upperBound;
  for (int32_t i = 0, r = f.FirstRebuilt(); i < f.RebuiltCount(); ++i, r += 2) {
    const BlendRows k = f.RowsAt(r);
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
  }
  CopyLastRow(f);
  return ippStsNoErr;
}

#else
IppStatus ippiDeinterlaceBlend_8u_C1(const uint8_t** pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                 IppiSize roi, int32_t refParity, int32_t keepOddRows, int32_t copyKeptRows,
                                 const State* pState) {
  if (const IppStatus s = BlendChecks(pSrc, pDst, pState, roi); s != ippStsNoErr) return s;
  const BlendFrame f = MakeFrame(pSrc, srcStep, pDst, dstStep, roi, refParity, keepOddRows);
  CopyKeptRows(f, copyKeptRows != 0);
  const int32_t rows = f.RebuiltCount(), first = f.FirstRebuilt();
  if (rows > 0 && pState->upperBound < 0) {
    // Everything spatial: one pass over the kept field.
    EdgeDetectRows(f.Src(f.cur, f.keepOdd ? 3 : 0), 2 * f.srcStep, f.Dst(first), 2 * f.dstStep, f.width, rows,
                   !f.keepOdd, false);
  } else if (rows > 0 && pState->lowerBound > 255) {
    // Everything the median.
    const uint8_t* const three[3] = {f.Src(f.cur, first - 1), f.Src(f.cur, first), f.Src(f.cur, first + 1)};
    MedianRows(three, 2 * f.srcStep, f.Dst(first), 2 * f.dstStep, f.width, rows);
  } else if (rows > 0) {
    const uint16_t* w = pState->pTable;
#if defined(__AVX2__)
    const RowParams params{MakeGroupParams<16>(*pState), MakeGroupParams<32>(*pState)};
#else
    const RowParams params{MakeGroupParams<16>(*pState)};
#endif
    for (int32_t i = 0, r = first; i < rows; ++i, r += 2) {
      const BlendRows k = f.RowsAt(r);
      if (f.width <= 17)
        NarrowRow(k, f.width, w);
      else
        GroupRow(k, f.width, params);
      BlendRowEnds(k, f.width, f.keepOdd, w);
    }
  }
  CopyLastRow(f);
  return ippStsNoErr;
}
#endif

IppStatus ippiDeinterlaceEdgeDetect_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                           IppiSize roiSize, int32_t fieldNum, int32_t bCopyBorder) {
  if (fk::AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (fk::EmptySize(roiSize)) return ippStsSizeErr;
  EdgeDetectRows(pSrc, srcStep, pDst, dstStep, roiSize.width, roiSize.height, fieldNum != 0, bCopyBorder != 0);
  return ippStsNoErr;
}

IppStatus BlendMedianOfThree(const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                             IppiSize roiSize) {
  if (fk::AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (fk::EmptySize(roiSize)) return ippStsSizeErr;
  if (fk::AnyNull(pSrc[0], pSrc[1], pSrc[2])) return ippStsNullPtrErr;
  MedianRows(pSrc, srcStep, pDst, dstStep, roiSize.width, roiSize.height);
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
