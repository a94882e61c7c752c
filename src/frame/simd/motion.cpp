// Kernels of the motion detection, compiled once per target: the difference
// map with its sum, and the highlight.
//
// The vector blocks split groups of 16 pixels into byte planes. Sums of
// three bytes and of three byte differences stay within -765..765, and
// their quotient by 3 is the high half of the product with 21846 (exact
// there: the error is below s / 98304), so 16-bit lanes hold every step.
#include <cstdlib>

#include "common/rows.h"
#include "common/vec.h"
#include "frame/frame.h"

namespace FK_SIMD_NS {

using fk::MotionChannels;

namespace {

uint64_t DifferencePortable(const uint8_t* image1, const uint8_t* image2, uint8_t* diff, int32_t x0, int32_t x1,
                            MotionChannels ch) {
  uint64_t sum = 0;
  for (int64_t x = x0; x < x1; ++x) {
    const uint8_t* a = image1 + 3 * x;
    const uint8_t* b = image2 + 3 * x;
    int32_t d;
    if (ch.grey) {
      d = std::abs((a[0] + a[1] + a[2]) / 3 - (b[0] + b[1] + b[2]) / 3);
    } else {
      const int32_t e = (ch.blue ? a[0] - b[0] : 0) + (ch.green ? a[1] - b[1] : 0) + (ch.red ? a[2] - b[2] : 0);
      d = std::abs(e) / 3;
    }
    diff[x] = uint8_t(d);
    sum += uint64_t(d);
  }
  return sum;
}

void HighlightPortable(uint8_t* frame, const uint8_t* diff, int32_t x0, int32_t x1, int32_t kept,
                       int32_t threshold) {
  for (int64_t x = x0; x < x1; ++x)
    if (diff[x] > threshold)
      for (int c = 0; c < 3; ++c)
        if (c != kept) frame[3 * x + c] = 0;
}

#if defined(__SSSE3__)
constexpr int32_t kBlock = 16 * kWideLanes;

template <typename V>
V QuotientBy3(V sum) {
  return MulhiU16(sum, Splat16(V{}, 21846));
}

// The planes of the pixels of a group at p.
template <typename V>
void LoadPlanes(const uint8_t* p, const Pixels3<V>& px, V (&planes)[3]) {
  V g[3];
  LoadGroups3(p, g);
  px.Split(g, planes);
}

// Floor of the mean of each pixel's three bytes, a byte per pixel.
template <typename V>
V GreyMeans(const V (&p)[3]) {
  const V lo = Add16(Add16(WidenLo(p[0]), WidenLo(p[1])), WidenLo(p[2]));
  const V hi = Add16(Add16(WidenHi(p[0]), WidenHi(p[1])), WidenHi(p[2]));
  return PackUs16(QuotientBy3(lo), QuotientBy3(hi));
}

// |the sum of the selected channels' differences| / 3, a byte per pixel.
template <typename V>
V ChannelDifference(const V (&a)[3], const V (&b)[3], const V (&selected)[3]) {
  V lo = Zero(V{}), hi = Zero(V{});
  for (int c = 0; c < 3; ++c) {
    lo = Add16(lo, And(Sub16(WidenLo(a[c]), WidenLo(b[c])), selected[c]));
    hi = Add16(hi, And(Sub16(WidenHi(a[c]), WidenHi(b[c])), selected[c]));
  }
  return PackUs16(QuotientBy3(Abs16(lo)), QuotientBy3(Abs16(hi)));
}

template <typename V>
uint64_t DifferenceBlocks(const uint8_t* image1, const uint8_t* image2, uint8_t* diff, int32_t x0, int32_t x1,
                          MotionChannels ch) {
  const V selected[3] = {Splat16(V{}, ch.blue ? -1 : 0), Splat16(V{}, ch.green ? -1 : 0),
                         Splat16(V{}, ch.red ? -1 : 0)};
  const Pixels3<V> px;
  V total = Zero(V{});
  for (int64_t x = x0; x < x1; x += kBlock) {
    V a[3], b[3];
    LoadPlanes(image1 + 3 * x, px, a);
    LoadPlanes(image2 + 3 * x, px, b);
    const V d = ch.grey ? AbsDiffU8(GreyMeans(a), GreyMeans(b)) : ChannelDifference(a, b, selected);
    Store(diff + x, d);
    total = Add64(total, SadU8(d, Zero(V{})));
  }
  return SumLanes64(total);
}

// Clears the bytes `clear` of every pixel whose difference exceeds the
// threshold (every pixel when `all`); groups without such a pixel are not
// written.
template <typename V>
void HighlightBlocks(uint8_t* frame, const uint8_t* diff, int32_t x0, int32_t x1, const uint8_t (&clear)[3],
                     int32_t threshold, bool all) {
  const Pixels3<V> px;
  V clearBytes[3];
  PixelPattern3(V{}, clear, clearBytes);
  const V t = Splat8(V{}, all ? 0 : threshold);
  for (int64_t x = x0; x < x1; x += kBlock) {
    const V within = all ? Zero(V{}) : CmpEq8(SubsU8(Load(diff + x, V{}), t), Zero(V{}));
    if (AllOnes(within)) continue;
    V keep[3], g[3];
    px.Spread(within, keep);
    LoadGroups3(frame + 3 * x, g);
    for (int k = 0; k < 3; ++k) g[k] = AndNot(AndNot(keep[k], clearBytes[k]), g[k]);
    StoreGroups3(frame + 3 * x, g);
  }
}
#endif

}  // namespace

uint64_t MotionDifferenceMap(const uint8_t* image1, const uint8_t* image2, uint8_t* diff, int32_t pixels,
                             MotionChannels channels) {
  uint64_t sum = 0;
#if defined(__SSSE3__)
  fk::RowWithScalarTail<kBlock>(
      pixels,
      [&](int32_t x0, int32_t x1) { sum += DifferenceBlocks<VWide>(image1, image2, diff, x0, x1, channels); },
      [&](int32_t x0, int32_t x1) { sum += DifferencePortable(image1, image2, diff, x0, x1, channels); });
#else
  if (pixels > 0) sum = DifferencePortable(image1, image2, diff, 0, pixels, channels);
#endif
  return sum;
}

void MotionHighlightPixels(uint8_t* frame, const uint8_t* diff, int32_t pixels, int32_t kept, int32_t threshold) {
  // No byte exceeds 255; every byte exceeds a negative threshold.
  if (threshold >= 255) return;
#if defined(__SSSE3__)
  uint8_t clear[3] = {0xFF, 0xFF, 0xFF};
  clear[kept] = 0;
  fk::RowWithScalarTail<kBlock>(
      pixels,
      [&](int32_t x0, int32_t x1) {
        HighlightBlocks<VWide>(frame, diff, x0, x1, clear, threshold, threshold < 0);
      },
      [&](int32_t x0, int32_t x1) { HighlightPortable(frame, diff, x0, x1, kept, threshold); });
#else
  if (pixels > 0) HighlightPortable(frame, diff, 0, pixels, kept, threshold);
#endif
}

}  // namespace FK_SIMD_NS
