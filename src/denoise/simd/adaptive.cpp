// Adaptive denoising, compiled once per target: the state's InitAlloc, the
// filter and its two ways of computing the filtered pixels.
//
// Every output is a mean, (t[i] * sum) >> 16 through the state's reciprocal
// table t, of the current frame's window and of what the previous and next
// frames add. Any window is worked sample by sample in every build. The 1x1
// mask's fixed 3x3 window is worked pixel by pixel in the base build, which
// defines the bytes, and a register of pixels at a time in the others: the
// 27 samples of the three windows sum to at most 6885, so 16-bit lanes are
// exact, and the high half of the 16-bit product is the shift by 16.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "denoise/denoise.h"
#include "denoise/overlap.h"
#include "denoise/scratch.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

namespace {

using fk::IppiDenoiseAdaptiveState_8u_C1;
using fk::Row;

// The samples of a temporal window within the threshold of the centre, and
// the frame's own sample at the centre.
struct Temporal {
  uint64_t sum = 0, count = 0;
  uint32_t colocated = 0;
};

// |c - v| < threshold, compared as signed 32-bit values.
inline bool Near(int c, int v, int32_t threshold) { return (c > v ? c - v : v - c) < threshold; }

// The current window (n samples summing to s) alone, or with what blurFlag
// takes of the temporal windows once any of their samples is near. Sums
// are wide and the mean saturated, which changes nothing for windows of up
// to 184 samples, where the mean cannot pass 255.
inline uint8_t AdaptiveMean(const uint16_t* t, uint64_t n, uint64_t s, const Temporal& prev, const Temporal& next,
                            int32_t blurFlag) {
  uint64_t sum = s, i = n;
  if (prev.count + next.count != 0) {
    const bool prevWindow = (blurFlag & 1) != 0, nextWindow = (blurFlag & 2) != 0;
    sum += prevWindow ? prev.sum : prev.colocated;
    i += prevWindow ? prev.count : 1;
    sum += nextWindow ? next.sum : next.colocated;
    i += nextWindow ? next.count : 1;
  }
  return uint8_t(std::min<uint64_t>((uint64_t(t[i]) * sum) >> 16, 255));
}

inline void Take(Temporal& w, int c, int v, int32_t threshold) {
  if (Near(c, v, threshold)) {
    w.sum += uint32_t(v);
    ++w.count;
  }
}

// One pixel of the general window, clipped at the image's edges.
uint8_t WindowPixel(const uint8_t* const src[3], int32_t step, IppiSize size, int32_t x, int32_t y, IppiSize mask,
                    int32_t threshold, int32_t blurFlag, const uint16_t* t) {
  const int32_t xa = x - std::min(x, mask.width), xb = x + std::min(mask.width, size.width - 1 - x);
  const int32_t ya = y - std::min(y, mask.height), yb = y + std::min(mask.height, size.height - 1 - y);
  const int c = Row(src[1], step, y)[x];
  Temporal prev, next;
  prev.colocated = Row(src[0], step, y)[x];
  next.colocated = Row(src[2], step, y)[x];
  uint64_t s = 0;
  for (int32_t v = ya; v <= yb; ++v) {
    const uint8_t* p = Row(src[0], step, v);
    const uint8_t* k = Row(src[1], step, v);
    const uint8_t* q = Row(src[2], step, v);
    for (int32_t u = xa; u <= xb; ++u) {
      s += k[u];
      Take(prev, c, p[u], threshold);
      Take(next, c, q[u], threshold);
    }
  }
  const uint64_t n = uint64_t(yb - ya + 1) * uint64_t(xb - xa + 1);
  return AdaptiveMean(t, n, s, prev, next, blurFlag);
}

// The rows y - 1, y, y + 1 of each frame around a filtered row of the 1x1 mask.
struct UnitRows {
  const uint8_t* prev[3];
  const uint8_t* cur[3];
  const uint8_t* next[3];
  uint8_t* dst;
};

UnitRows RowsAround(const uint8_t* const src[3], int32_t step, uint8_t* dst, int32_t dstStep, int32_t y) {
  UnitRows r;
  for (int j = 0; j < 3; ++j) {
    r.prev[j] = Row(src[0], step, y - 1 + j);
    r.cur[j] = Row(src[1], step, y - 1 + j);
    r.next[j] = Row(src[2], step, y - 1 + j);
  }
  r.dst = Row(dst, dstStep, y);
  return r;
}

// The portable 1x1-mask row, pixels x0..x1-1, each written before the next
// is read (so that a destination on a source gives the base build's bytes).
void UnitMaskRowPortable(const UnitRows& r, int32_t x0, int32_t x1, int32_t threshold, int32_t blurFlag,
                         const uint16_t* t) {
  for (int32_t x = x0; x < x1; ++x) {
    const int c = r.cur[1][x];
    Temporal prev, next;
    prev.colocated = r.prev[1][x];
    next.colocated = r.next[1][x];
    uint64_t s = 0;
    for (int j = 0; j < 3; ++j)
      for (int32_t u = x - 1; u <= x + 1; ++u) {
        s += r.cur[j][u];
        Take(prev, c, r.prev[j][u], threshold);
        Take(next, c, r.next[j][u], threshold);
      }
    r.dst[x] = AdaptiveMean(t, 9, s, prev, next, blurFlag);
  }
}

#if FK_SIMD_LEVEL != FK_TARGET_BASE
// ---- vector 1x1 mask ----------------------------------------------------------------

// What the temporal windows add: nothing (a threshold of 0 or less), the
// co-located samples (blurFlag 0), one window and the other's co-located
// sample (blurFlag 1, and 2 with the frames exchanged), or both windows.
enum class Adds { kNothing, kColocated, kOneWindow, kBothWindows };

// The factors t[9 + k] for the k temporal samples added (k up to 18).
struct UnitFactors {
  uint16_t t9, t11;
  Table16x32 added;
};

UnitFactors FactorsOf(const uint16_t* t) {
  UnitFactors f{t[9], t[11], {}};
  for (int k = 0; k < 32; ++k) {
    const uint16_t e = k <= 18 ? t[9 + k] : 0;
    Table16& half = k < 16 ? f.added.low : f.added.high;
    half.lo[k % 16] = uint8_t(e & 0xFF);
    half.hi[k % 16] = uint8_t(e >> 8);
  }
  return f;
}

// The bytes of v within the threshold of the centre: |c - v| <= tm1, the
// threshold less one (255 for every threshold above 255).
template <typename V>
inline V NearMask(V centre, V v, V tm1) {
  return CmpEq8(SubsU8(AbsDiffU8(centre, v), tm1), Zero(v));
}

// A 16-bit sum per byte of a register, in the pairing of the packs.
template <typename V>
struct Sums {
  V lo, hi;
  void Add(V bytes) {
    lo = Add16(lo, WidenLo(bytes));
    hi = Add16(hi, WidenHi(bytes));
  }
  void Add(const Sums& o) {
    lo = Add16(lo, o.lo);
    hi = Add16(hi, o.hi);
  }
};

// fn on each of the nine registers of the 3x3 windows at x.. of three rows.
template <typename V, typename Fn>
inline void ForWindow(const uint8_t* const rows[3], int32_t x, Fn&& fn) {
  for (int j = 0; j < 3; ++j)
    for (int i = -1; i <= 1; ++i) fn(Load(rows[j] + x + i, V{}));
}

// The near samples of one temporal window: their count (bytes) and sums.
template <typename V>
inline void NearWindow(const uint8_t* const rows[3], int32_t x, V centre, V tm1, V* count, Sums<V>* sums) {
  ForWindow<V>(rows, x, [&](V v) {
    const V m = NearMask(centre, v, tm1);
    *count = Sub8(*count, m);
    sums->Add(And(m, v));
  });
}

// 0xFF where any sample of the window is near.
template <typename V>
inline V AnyNear(const uint8_t* const rows[3], int32_t x, V centre, V tm1) {
  V any = Zero(centre);
  ForWindow<V>(rows, x, [&](V v) { any = Or(any, NearMask(centre, v, tm1)); });
  return any;
}

// Pixels x0..x1-1 (whole registers) of a filtered row. a and b are the
// previous and next rows, exchanged for blurFlag 2.
template <Adds kAdds, typename V>
void UnitMaskBlocks(const uint8_t* const cur[3], const uint8_t* const a[3], const uint8_t* const b[3],
                    uint8_t* dst, int32_t x0, int32_t x1, const UnitFactors& f, int tm1) {
  const V zero = Zero(V{}), tm = Splat8(V{}, tm1);
  const V t9 = Splat16(V{}, f.t9), t11 = Splat16(V{}, f.t11), one = Splat8(V{}, 1);
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    const V centre = Load(cur[1] + x, V{});
    Sums<V> sum{zero, zero};
    ForWindow<V>(cur, x, [&](V v) { sum.Add(v); });
    V fLo = t9, fHi = t9;
    if constexpr (kAdds == Adds::kColocated) {
      const V within = Or(AnyNear(a, x, centre, tm), AnyNear(b, x, centre, tm));
      sum.Add(And(within, Load(a[1] + x, V{})));
      sum.Add(And(within, Load(b[1] + x, V{})));
      fLo = Select(UnpackLo8(within, within), t11, t9);
      fHi = Select(UnpackHi8(within, within), t11, t9);
    } else if constexpr (kAdds == Adds::kOneWindow) {
      V count = zero;
      Sums<V> within{zero, zero};
      NearWindow(a, x, centre, tm, &count, &within);
      const V none = AndNot(AnyNear(b, x, centre, tm), CmpEq8(count, zero));
      sum.Add(within);
      sum.Add(AndNot(none, Load(b[1] + x, V{})));
      Lookup16(f.added.low, Add8(count, AndNot(none, one)), &fLo, &fHi);
    } else if constexpr (kAdds == Adds::kBothWindows) {
      V count = zero;
      Sums<V> within{zero, zero};
      NearWindow(a, x, centre, tm, &count, &within);
      NearWindow(b, x, centre, tm, &count, &within);
      sum.Add(within);
      Lookup16x32(f.added, count, &fLo, &fHi);
    }
    Store(dst + x, PackUs16(MulhiU16(sum.lo, fLo), MulhiU16(sum.hi, fHi)));
  }
}

// A filtered row of n pixels from x0: registers of the widest width, or of
// 16 bytes for rows shorter than that, the last overlapping the one before
// (every pixel reads the sources only); rows shorter than 16 pixel by pixel.
template <Adds kAdds>
void UnitMaskRowV(const UnitRows& r, int32_t x0, int32_t n, int32_t threshold, int32_t blurFlag,
                  const uint16_t* t, const UnitFactors& f, int tm1) {
  const bool swapped = blurFlag == 2;
  const uint8_t* const* a = swapped ? r.next : r.prev;
  const uint8_t* const* b = swapped ? r.prev : r.next;
  const auto portable = [&](int32_t u0, int32_t u1) {
    UnitMaskRowPortable(r, x0 + u0, x0 + u1, threshold, blurFlag, t);
  };
  if (n >= kWideBytes) {
    fk::RowWithOverlappingTail<kWideBytes>(
        n, [&](int32_t u0, int32_t u1) { UnitMaskBlocks<kAdds, VWide>(r.cur, a, b, r.dst, x0 + u0, x0 + u1, f, tm1); },
        portable);
  } else {
    fk::RowWithOverlappingTail<16>(
        n, [&](int32_t u0, int32_t u1) { UnitMaskBlocks<kAdds, V128>(r.cur, a, b, r.dst, x0 + u0, x0 + u1, f, tm1); },
        portable);
  }
}

template <Adds kAdds>
void UnitMaskPlaneV(const uint8_t* const src[3], int32_t srcStep, uint8_t* dst, int32_t dstStep, IppiRect filtered,
                    int32_t threshold, int32_t blurFlag, const uint16_t* t) {
  const UnitFactors f = FactorsOf(t);
  const int tm1 = threshold > 255 ? 255 : std::max(threshold - 1, 0);
  for (int32_t y = filtered.y; y < filtered.y + filtered.height; ++y)
    UnitMaskRowV<kAdds>(RowsAround(src, srcStep, dst, dstStep, y), filtered.x, filtered.width, threshold,
                        blurFlag, t, f, tm1);
}
#endif  // FK_SIMD_LEVEL != FK_TARGET_BASE

}  // namespace

IppStatus ippiFilterDenoiseAdaptiveInitAlloc_8u_C1(IppiDenoiseAdaptiveState_8u_C1** ppState, IppiSize roiSize,
                                                   IppiSize maskSize) {
  if (ppState == nullptr) return ippStsNullPtrErr;
  if (fk::EmptySize(roiSize) || fk::EmptySize(maskSize) || roiSize.width < maskSize.width ||
      roiSize.height < maskSize.height)
    return ippStsSizeErr;
  auto* state = reinterpret_cast<IppiDenoiseAdaptiveState_8u_C1*>(
      fk::denoise::ScratchVector8u(int32_t(sizeof(IppiDenoiseAdaptiveState_8u_C1))));
  *ppState = state;
  if (state == nullptr) return ippStsMemAllocErr;
  *state = IppiDenoiseAdaptiveState_8u_C1{maskSize.width, maskSize.height, roiSize.width, roiSize.height, nullptr};
  // The table's byte count is a signed 32-bit count: a larger table cannot
  // be allocated.
  const int64_t length = fk::DenoiseAdaptiveTableLength(std::max(maskSize.width, maskSize.height));
  if (length <= INT32_MAX / 2) state->pTable = fk::denoise::ScratchVector16u(int32_t(length));
  if (state->pTable == nullptr) return ippStsMemAllocErr;
  state->pTable[0] = 1;
  for (int32_t i = 1; i < int32_t(length); ++i)
    state->pTable[i] = uint16_t(int32_t(std::floor(65535.0 / double(i) + 0.5)));
  return ippStsNoErr;
}

void DenoiseAdaptiveWindow(const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                           IppiSize srcSize, IppiRect filtered, IppiSize maskSize, int32_t threshold,
                           int32_t blurFlag, const uint16_t* pTable) {
  for (int32_t y = filtered.y; y < filtered.y + filtered.height; ++y) {
    uint8_t* d = Row(pDst, dstStep, y);
    for (int32_t x = filtered.x; x < filtered.x + filtered.width; ++x)
      d[x] = WindowPixel(pSrc, srcStep, srcSize, x, y, maskSize, threshold, blurFlag, pTable);
  }
}

void DenoiseAdaptiveUnitMask(const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                             IppiSize srcSize, IppiRect filtered, int32_t threshold, int32_t blurFlag,
                             const uint16_t* pTable) {
  if (blurFlag < 0 || blurFlag > 3) return;
  const auto portable = [&] {
    for (int32_t y = filtered.y; y < filtered.y + filtered.height; ++y)
      UnitMaskRowPortable(RowsAround(pSrc, srcStep, pDst, dstStep, y), filtered.x, filtered.x + filtered.width,
                          threshold, blurFlag, pTable);
  };
#if FK_SIMD_LEVEL == FK_TARGET_BASE
  (void)srcSize;
  portable();
#else
  // Registers of pixels are read before any is written: a destination on a
  // source goes pixel by pixel, as the base build does.
  const fk::denoise::Span out = fk::denoise::SpanOf(pDst, dstStep, srcSize.width, srcSize.height);
  for (int k = 0; k < 3; ++k)
    if (fk::denoise::Meet(out, fk::denoise::SpanOf(pSrc[k], srcStep, srcSize.width, srcSize.height)))
      return portable();
  const auto plane = [&](auto adds) {
    UnitMaskPlaneV<decltype(adds)::value>(pSrc, srcStep, pDst, dstStep, filtered, threshold, blurFlag, pTable);
  };
  using A = Adds;
  if (threshold <= 0)
    plane(std::integral_constant<A, A::kNothing>{});
  else if (blurFlag == 0)
    plane(std::integral_constant<A, A::kColocated>{});
  else if (blurFlag == 3)
    plane(std::integral_constant<A, A::kBothWindows>{});
  else
    plane(std::integral_constant<A, A::kOneWindow>{});
#endif
}

IppStatus ippiFilterDenoiseAdaptive_8u_C1R(const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst,
                                           int32_t dstStep, IppiSize srcSize, IppiRect roi, IppiSize maskSize,
                                           int32_t threshold, int32_t blurFlag,
                                           const IppiDenoiseAdaptiveState_8u_C1* pState) {
  if (fk::AnyNull(pSrc, pDst, pState)) return ippStsNullPtrErr;
  if (fk::AnyNull(pSrc[0], pSrc[1], pSrc[2], pState->pTable)) return ippStsNullPtrErr;
  if (fk::EmptySize(srcSize) || roi.width < 1 || roi.height < 1 || fk::EmptySize(maskSize)) return ippStsSizeErr;
  if (roi.x < 0 || roi.y < 0 || int64_t(roi.x) + roi.width > srcSize.width ||
      int64_t(roi.y) + roi.height > srcSize.height)
    return ippStsSizeErr;
  if (maskSize.height != pState->maskHeight || maskSize.width != pState->maskWidth ||
      roi.height != pState->roiHeight || roi.width != pState->roiWidth)
    return ippStsSizeErr;
  if (blurFlag < 0 || blurFlag > 3) return ippStsNoOperation;

  // The region's rows and columns on the image's border are copies.
  const bool top = roi.y == 0, bottom = roi.y + roi.height == srcSize.height;
  const bool left = roi.x == 0, right = roi.x + roi.width == srcSize.width;
  const IppiRect filtered{roi.x + left, roi.y + top, roi.width - left - right, roi.height - top - bottom};
  if (filtered.width > 0 && filtered.height > 0) {
    if (maskSize.width == 1 && maskSize.height == 1)
      DenoiseAdaptiveUnitMask(pSrc, srcStep, pDst, dstStep, srcSize, filtered, threshold, blurFlag, pState->pTable);
    else
      DenoiseAdaptiveWindow(pSrc, srcStep, pDst, dstStep, srcSize, filtered, maskSize, threshold, blurFlag,
                            pState->pTable);
  }
  const fk::Rows cur{pSrc[1], srcStep};
  const fk::Rows dst{pDst, dstStep};
  const int32_t last = roi.y + roi.height - 1;
  if (top) ippsCopy_8u(cur[roi.y] + roi.x, dst[roi.y] + roi.x, roi.width);
  if (bottom) ippsCopy_8u(cur[last] + roi.x, dst[last] + roi.x, roi.width);
  const IppiSize column{1, roi.height};
  if (left) ippiCopy_8u_C1R(cur[roi.y] + roi.x, srcStep, dst[roi.y] + roi.x, dstStep, column);
  if (right) {
    const int32_t x = roi.x + roi.width - 1;
    ippiCopy_8u_C1R(cur[roi.y] + x, srcStep, dst[roi.y] + x, dstStep, column);
  }
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
