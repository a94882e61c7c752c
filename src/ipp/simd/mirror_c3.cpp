// The two-image mirror of three-byte pixels, compiled once per target.
//
// Rows are reversed 16 pixels at a time: the three 16-byte blocks of the
// output each gather their bytes from the blocks of the source group by
// byte shuffles. The last pixels of a row take one more group that overlaps
// the previous one, which gives the same bytes since dst does not overlap
// src.
#include <cstring>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

// Output pixels x0..x1-1 of a row of `width` pixels: dst pixel x is src
// pixel width-1-x.
void ReverseRowPortable(const Ipp8u* src, Ipp8u* dst, int32_t width, int32_t x0, int32_t x1) {
  for (int64_t x = x0; x < x1; ++x) std::memcpy(dst + 3 * x, src + 3 * (int64_t(width) - 1 - x), 3);
}

#if defined(__SSSE3__)
// [output block][source block]: the source byte of each output byte that
// lies in that source block, -128 elsewhere.
struct ReversePatterns {
  int8_t from[3][3][16];
};
constexpr ReversePatterns MakeReversePatterns() {
  ReversePatterns t{};
  for (int j = 0; j < 3; ++j)
    for (int b = 0; b < 16; ++b) {
      const int out = 16 * j + b, in = 3 * (15 - out / 3) + out % 3;
      for (int k = 0; k < 3; ++k) t.from[j][k][b] = int8_t(in / 16 == k ? in % 16 : -128);
    }
  return t;
}
constexpr ReversePatterns kReverse = MakeReversePatterns();

void ReverseRowBlocks(const Ipp8u* src, Ipp8u* dst, int32_t width, int32_t x0, int32_t x1) {
  using V = V128;
  for (int64_t x = x0; x < x1; x += 16) {
    const Ipp8u* s = src + 3 * (int64_t(width) - 16 - x);
    const V in[3] = {Load(s, V{}), Load(s + 16, V{}), Load(s + 32, V{})};
    for (int j = 0; j < 3; ++j) {
      V out = Zero(V{});
      for (int k = 0; k < 3; ++k) out = Or(out, Shuffle8(in[k], Pattern(V{}, kReverse.from[j][k])));
      Store(dst + 3 * x + 16 * j, out);
    }
  }
}
#endif

void ReverseRow(const Ipp8u* src, Ipp8u* dst, int32_t width) {
#if defined(__SSSE3__)
  fk::RowWithOverlappingTail<16>(
      width, [&](int32_t x0, int32_t x1) { ReverseRowBlocks(src, dst, width, x0, x1); },
      [&](int32_t x0, int32_t x1) { ReverseRowPortable(src, dst, width, x0, x1); });
#else
  ReverseRowPortable(src, dst, width, 0, width);
#endif
}

}  // namespace

IppStatus ippiMirror_8u_C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                            int32_t axis) {
  if (fk::AnyNull(src, dst)) return ippStsNullPtrErr;
  if (fk::EmptySize(size)) return ippStsSizeErr;
  if (axis != ippAxsHorizontal && axis != ippAxsVertical) return ippStsMirrorFlipErr;
  if (axis == ippAxsHorizontal) {
    if (size.height < 2) return ippStsSizeErr;
    for (int32_t y = 0; y < size.height; ++y)
      ippiCopy_8u_C3R(fk::Row(src, srcStep, size.height - 1 - y), srcStep, fk::Row(dst, dstStep, y), dstStep,
                      IppiSize{size.width, 1});
    return ippStsNoErr;
  }
  if (size.width < 2) return ippStsSizeErr;
  fk::ForEachRow(
      size.height, [&](const Ipp8u* s, Ipp8u* d) { ReverseRow(s, d, size.width); },
      fk::Rows<const Ipp8u>{src, srcStep}, fk::Rows<Ipp8u>{dst, dstStep});
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
