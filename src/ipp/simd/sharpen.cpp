// The 3x3 sharpen of three-byte pixels, compiled once per target.
//
// Each sample becomes (16 * centre - the eight neighbours of its channel) / 8
// rounded to nearest with ties to even. The numerator is an integer, so the
// rounding is exact in integers: with v = 8q + r, q rises by one when r > 4,
// or r = 4 and q is odd, which (v + 3 + (q & 1)) >> 3 gives. The numerator
// lies in -2040..4080, so the vector blocks work in 16-bit lanes; a pixel's
// neighbours of the same channel are 3 bytes to either side.
#include <algorithm>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

inline Ipp8u SharpenSample(int32_t centre, int32_t neighbours) {
  const int32_t v = 16 * centre - neighbours;
  return Ipp8u(std::clamp((v + 3 + ((v >> 3) & 1)) >> 3, 0, 255));
}

// Samples x0..x1-1 of a row (bytes, three to a pixel).
void SharpenRowPortable(const Ipp8u* up, const Ipp8u* mid, const Ipp8u* down, Ipp8u* dst, int32_t x0,
                        int32_t x1) {
  for (int32_t x = x0; x < x1; ++x) {
    const int32_t neighbours =
        up[x - 3] + up[x] + up[x + 3] + mid[x - 3] + mid[x + 3] + down[x - 3] + down[x] + down[x + 3];
    dst[x] = SharpenSample(mid[x], neighbours);
  }
}

template <typename V>
V SharpenWords(V centre, V neighbours) {
  const V v = Sub16(Slli16<4>(centre), neighbours);
  const V odd = And(Srai16<3>(v), Splat16(V{}, 1));
  return Srai16<3>(Add16(Add16(v, Splat16(V{}, 3)), odd));
}

template <typename V>
void SharpenBlocks(const Ipp8u* up, const Ipp8u* mid, const Ipp8u* down, Ipp8u* dst, int32_t x0, int32_t x1) {
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    const V around[8] = {Load(up + x - 3, V{}),  Load(up + x, V{}),       Load(up + x + 3, V{}),
                         Load(mid + x - 3, V{}), Load(mid + x + 3, V{}),  Load(down + x - 3, V{}),
                         Load(down + x, V{}),    Load(down + x + 3, V{})};
    V lo = Zero(V{}), hi = Zero(V{});
    for (const V n : around) {
      lo = Add16(lo, WidenLo(n));
      hi = Add16(hi, WidenHi(n));
    }
    const V c = Load(mid + x, V{});
    Store(dst + x, PackUs16(SharpenWords(WidenLo(c), lo), SharpenWords(WidenHi(c), hi)));
  }
}

}  // namespace

IppStatus ippiFilterSharpen_8u_C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                                   IppiSize roi) {
  if (fk::AnyNull(src, dst)) return ippStsNullPtrErr;
  if (fk::EmptySize(roi) || roi.width > INT32_MAX / 3) return ippStsSizeErr;
  if (srcStep < 1 || dstStep < 1) return ippStsStepErr;
  const int32_t n = 3 * roi.width;
  const fk::Rows<const Ipp8u> source{src, srcStep};
  fk::ForEachRow(
      roi.height,
      [&](const Ipp8u* up, const Ipp8u* mid, const Ipp8u* down, Ipp8u* out) {
        fk::RowWithOverlappingTail<kWideBytes>(
            n, [&](int32_t x0, int32_t x1) { SharpenBlocks<VWide>(up, mid, down, out, x0, x1); },
            [&](int32_t x0, int32_t x1) { SharpenRowPortable(up, mid, down, out, x0, x1); });
      },
      fk::Rows<const Ipp8u>{source[-1], srcStep}, source, fk::Rows<const Ipp8u>{source[1], srcStep},
      fk::Rows<Ipp8u>{dst, dstStep});
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
