// Grey conversion of three-byte pixels and the duplication of grey pixels
// into three bytes, compiled once per target. Integer rules define every
// byte; the builds with byte shuffles (SSSE3 and later) take 16 pixels per
// 128-bit lane, the others run the portable rows. Source and destination
// never share bytes (their layouts differ), so a row's tail is one more
// block that overlaps the last.
#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "frame/numeric.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

struct GreyWeights {
  int32_t k[3];

  // Whether the 16-bit multiplies of the vector rows can take them.
  bool FitInt16() const {
    for (int32_t w : k)
      if (w < INT16_MIN || w > INT16_MAX) return false;
    return true;
  }
};

GreyWeights WeightsOf(const float coeffs[3]) {
  GreyWeights w{};
  for (int c = 0; c < 3; ++c) w.k[c] = fk::TruncToInt32(double(coeffs[c]) * 32768.0 + 0.5);
  return w;
}

void GreyRowPortable(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1, const GreyWeights& w) {
  for (int64_t x = x0; x < x1; ++x) {
    const int64_t sum =
        int64_t(w.k[0]) * s[3 * x] + int64_t(w.k[1]) * s[3 * x + 1] + int64_t(w.k[2]) * s[3 * x + 2] + 16384;
    const int64_t g = sum >> 15;
    d[x] = Ipp8u(g < 0 ? 0 : g > 255 ? 255 : g);
  }
}

void DupRowPortable(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1) {
  for (int64_t x = x0; x < x1; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
}

#if defined(__SSSE3__)
constexpr int32_t kBlockPixels = 16 * kWideLanes;

// Each 128-bit lane holds a group of 16 pixels; the group is read as four
// windows of 4 pixels (12 bytes), each spread into the 16-bit pairs (b, g)
// and (r, 1) of its pixels, so that two multiply-adds with (k0, k1) and
// (k2, 16384) give the 32-bit sums.
template <typename V>
void GreyBlocks(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1, const GreyWeights& w) {
  static constexpr int8_t kBlueGreen[16] = {0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1};
  static constexpr int8_t kRed[16] = {2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1};
  const V blueGreen = Pattern(V{}, kBlueGreen), red = Pattern(V{}, kRed), one = Splat32(V{}, 1 << 16);
  const V bg = Pair16(V{}, int16_t(w.k[0]), int16_t(w.k[1])), rk = Pair16(V{}, int16_t(w.k[2]), 16384);
  const auto sums = [&](V window) {
    const V r1 = Or(Shuffle8(window, red), one);
    return Srai32<15>(Add32(Madd16(Shuffle8(window, blueGreen), bg), Madd16(r1, rk)));
  };
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    V g[3];
    LoadGroups3(s + 3 * int64_t(x), g);
    const V p0 = sums(g[0]), p1 = sums(AlignBytes<12>(g[1], g[0])), p2 = sums(AlignBytes<8>(g[2], g[1])),
            p3 = sums(ShiftBytesRight<4>(g[2]));
    Store(d + x, PackUs16(Packs32(p0, p1), Packs32(p2, p3)));
  }
}

template <typename V>
void DupBlocks(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1) {
  const Pixels3<V> px;
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    V g[3];
    px.Spread(Load(s + x, V{}), g);
    StoreGroups3(d + 3 * int64_t(x), g);
  }
}
#endif

void GreyRow(const Ipp8u* s, Ipp8u* d, int32_t width, const GreyWeights& w) {
#if defined(__SSSE3__)
  if (w.FitInt16()) {
    fk::RowWithOverlappingTail<kBlockPixels>(
        width, [&](int32_t x0, int32_t x1) { GreyBlocks<VWide>(s, d, x0, x1, w); },
        [&](int32_t x0, int32_t x1) { GreyRowPortable(s, d, x0, x1, w); });
    return;
  }
#endif
  GreyRowPortable(s, d, 0, width, w);
}

void DupRow(const Ipp8u* s, Ipp8u* d, int32_t width) {
#if defined(__SSSE3__)
  fk::RowWithOverlappingTail<kBlockPixels>(
      width, [&](int32_t x0, int32_t x1) { DupBlocks<VWide>(s, d, x0, x1); },
      [&](int32_t x0, int32_t x1) { DupRowPortable(s, d, x0, x1); });
#else
  DupRowPortable(s, d, 0, width);
#endif
}

}  // namespace

IppStatus ippiColorToGray_8u_C3C1R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                                   IppiSize size, const float coeffs[3]) {
  if (AnyNull(src, dst, coeffs)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  const GreyWeights w = WeightsOf(coeffs);
  fk::ForEachRow(
      size.height, [&](const Ipp8u* s, Ipp8u* d) { GreyRow(s, d, size.width, w); }, fk::Rows{src, srcStep},
      fk::Rows{dst, dstStep});
  return ippStsNoErr;
}

IppStatus ippiDup_8u_C1C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  fk::ForEachRow(
      size.height, [&](const Ipp8u* s, Ipp8u* d) { DupRow(s, d, size.width); }, fk::Rows{src, srcStep},
      fk::Rows{dst, dstStep});
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
