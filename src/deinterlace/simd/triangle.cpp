// Centre-weighted triangle deinterlacing, compiled once per target.
//
// A filtered row r becomes ((s(r-1) + s(r+1)) * w + s(r) * c) >> 8. The
// vector blocks widen the samples to pairs of 16-bit lanes and multiply and
// add them into exact 32-bit results, a register of samples at a time; the
// rule is exact integer arithmetic, so a row's tail is one more block that
// overlaps the last.
#include <algorithm>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "deinterlace/deinterlace.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

namespace {

// The portable row: samples x0..x1-1.
void TriangleRowPortable(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* dst, int32_t x0,
                         int32_t x1, uint32_t w, uint32_t c) {
  for (int32_t x = x0; x < x1; ++x) dst[x] = uint8_t(((uint32_t(up[x]) + down[x]) * w + uint32_t(mid[x]) * c) >> 8);
}

// (sum, centre) pairs of 16-bit lanes times (w, c), shifted down: one exact
// result per sample, as 16-bit lanes in the order the packs expect.
template <typename V>
V TriangleWords(V sum, V centre, V weights) {
  return Packs32(Srli32<8>(Madd16(UnpackLo16(sum, centre), weights)),
                 Srli32<8>(Madd16(UnpackHi16(sum, centre), weights)));
}

template <typename V>
void TriangleBlocks(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* dst, int32_t x0,
                    int32_t x1, V weights) {
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    const V u = Load(up + x, V{}), m = Load(mid + x, V{}), d = Load(down + x, V{});
    const V lo = TriangleWords(Add16(WidenLo(u), WidenLo(d)), WidenLo(m), weights);
    const V hi = TriangleWords(Add16(WidenHi(u), WidenHi(d)), WidenHi(m), weights);
    Store(dst + x, PackUs16(lo, hi));
  }
}

void TriangleRow(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* dst, int32_t width,
                 uint32_t w, uint32_t c) {
  const VWide weights = Pair16(VWide{}, int16_t(w), int16_t(c));
  fk::RowWithOverlappingTail<kWideBytes>(
      width, [&](int32_t x0, int32_t x1) { TriangleBlocks(up, mid, down, dst, x0, x1, weights); },
      [&](int32_t x0, int32_t x1) { TriangleRowPortable(up, mid, down, dst, x0, x1, w, c); });
}

}  // namespace

IppStatus ippiDeinterlaceFilterTriangle_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, IppiSize roi, uint32_t centreWeight,
                                               uint32_t layout) {
  if (fk::AnyNull(pSrc, pDst)) return ippStsNullPtrErr;
  if (roi.height < 3 || roi.width < 1) return ippStsSizeErr;
  const uint32_t c = std::min<uint32_t>(centreWeight, 256);
  const uint32_t w = (256 - c) >> 1;
  const fk::Rows src{pSrc, srcStep};
  const fk::Rows dst{pDst, dstStep};
  const auto copy = [&](int32_t y) { ippiCopy_8u_C1R(src[y], srcStep, dst[y], dstStep, IppiSize{roi.width, 1}); };

  // A slice below the first finishes the last row of the slice above it and
  // leaves its own last row to the slice below.
  const bool first = layout != fk::IPP_CENTER && layout != fk::IPP_LOWER;
  const bool last = layout != fk::IPP_UPPER && layout != fk::IPP_CENTER;
  if (first) copy(0);
  const int32_t y0 = first ? 1 : -1, y1 = roi.height - 1;
  fk::ForEachRow(
      y1 - y0,
      [&](const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* out) {
        TriangleRow(up, mid, down, out, roi.width, w, c);
      },
      fk::Rows{src[y0 - 1], srcStep}, fk::Rows{src[y0], srcStep}, fk::Rows{src[y0 + 1], srcStep},
      fk::Rows{dst[y0], dstStep});
  if (last) copy(roi.height - 1);
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
