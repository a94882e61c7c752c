// Fixed-kernel filters, compiled once per target.
#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

// Positions [x0, x1) of one row, with the rows above and below.
void LowpassPortable(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* d, int32_t x0,
                     int32_t x1) {
  for (int32_t x = x0; x < x1; ++x) {
    const int sum = up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + mid[x] + mid[x + 1] + down[x - 1] + down[x] +
                    down[x + 1];
    d[x] = uint8_t(((sum + 5) * 455) >> 12);
  }
}

// (s + 5) * 455 >> 12 as the high half of (s + 5) * 7280.
template <typename V>
inline V ScaleHalf(V sum) {
  return MulhiU16(Add16(sum, Splat16(sum, 5)), Splat16(sum, 455 * 16));
}

template <typename V>
void LowpassBlocks(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* d, int32_t x0,
                   int32_t x1) {
  const uint8_t* rows[3] = {up, mid, down};
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    V lo = Zero(V{}), hi = Zero(V{});
    for (const uint8_t* r : rows) {
      for (int dx = -1; dx <= 1; ++dx) {
        const V v = Load(r + x + dx, V{});
        lo = Add16(lo, WidenLo(v));
        hi = Add16(hi, WidenHi(v));
      }
    }
    Store(d + x, PackUs16(ScaleHalf(lo), ScaleHalf(hi)));
  }
}

}  // namespace

// The rule is exact integer arithmetic and the destination is not the
// source: a row's tail is one more block that overlaps the last.
IppStatus ippiFilterLowpass_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                   IppiSize size, int32_t mask) {
  if (AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  if (mask != ippMskSize3x3) return ippStsMaskSizeErr;
  fk::ForEachRow(
      size.height,
      [&](const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* d) {
        fk::RowWithOverlappingTail<kWideBytes>(
            size.width, [&](int32_t x0, int32_t x1) { LowpassBlocks<VWide>(up, mid, down, d, x0, x1); },
            [&](int32_t x0, int32_t x1) { LowpassPortable(up, mid, down, d, x0, x1); });
      },
      fk::Rows{Row(pSrc, srcStep, -1), srcStep}, fk::Rows{pSrc, srcStep},
      fk::Rows{Row(pSrc, srcStep, 1), srcStep}, fk::Rows{pDst, dstStep});
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
