// Geometry operations: dispatch entries, the work-buffer size, the
// coefficient tables of the resampler and the rotation shifts.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/checks.h"
#include "dispatch/dispatch.h"
#include "ipp/geometry_plan.h"
#include "ipp/ipp.h"

namespace fk::ipp::geometry {
namespace {

// Prepares resampling and rotation so that the per-level kernels only have to move pixels. For a
// resize, PrepareResize tests the arguments, clips the source, finds the destination range of each
// axis and then has BuildAxis fill index and weight tables inside the caller's buffer. MakeLayout
// alone decides where those tables lie, and the size query uses it too, so the reported size and
// the actual use agree. Rotation needs no tables: its arguments are tested and its regions clipped
// before the kernel runs. No state is kept between calls.
constexpr int64_t kSectionAlign = 64;

int64_t AlignUp(int64_t n) { return (n + kSectionAlign - 1) / kSectionAlign * kSectionAlign; }

// Keys' cubic convolution kernel with a = -0.5.
double Cubic(double t) {
  constexpr double a = -0.5;
  t = std::fabs(t);
  // At t = 0.5 this gives 0.5625 and the branch below gives -0.0625 at t = 1.5, so a sample
  // halfway between pixels gets weights -0.0625, 0.5625, 0.5625, -0.0625, which sum to 1.
  if (t < 1.0) return ((a + 2.0) * t - (a + 3.0)) * t * t + 1.0;
  if (t < 2.0) return ((a * t - 5.0 * a) * t + 8.0 * a) * t - 4.0 * a;
  return 0.0;
}

// Three-lobed Lanczos window.
double Lanczos3(double t) {
  t = std::fabs(t);
  // The quotient below would be 0 / 0 at the centre, where its limit is 1.
  if (t < 1e-12) return 1.0;
  if (t >= 3.0) return 0.0;
  const double pt = std::numbers::pi * t;
  return 3.0 * std::sin(pt) * std::sin(pt / 3.0) / (pt * pt);
}

// Any code other than linear and cubic falls through to Lanczos, so unknown codes must be rejected
// beforehand through FilterTaps. Nearest does not get here, because BuildAxis returns before it
// needs weights.
double Kernel(int32_t interpolation, double t) {
  switch (interpolation) {
    case ippLinear:
      return std::max(0.0, 1.0 - std::fabs(t));
    case ippCubic:
      return Cubic(t);
    default:
      return Lanczos3(t);
  }
}

// The sections of the work buffer, as offsets from its 64-byte aligned start.
struct Layout {
  int64_t xIndex, xWeight, yIndex, yWeight, ring, total;
  int32_t ringStride;
};

// Sections follow one another, each rounded up to 64 bytes; index entries take 4 bytes, weights
// and ring values 2. For dw = 100, dh = 50, 3 channels and 2 taps the offsets are 0, 448, 896,
// 1152 and 1408; the ring takes 1280 bytes and the total is 2752. Nearest has empty weight and
// ring sections.
Layout MakeLayout(int32_t dw, int32_t dh, int32_t channels, int32_t taps) {
  Layout l{};
  const bool filtered = taps > 1;
  l.xIndex = 0;
  l.xWeight = l.xIndex + AlignUp(int64_t(dw) * 4);
  l.yIndex = l.xWeight + (filtered ? AlignUp(int64_t(dw) * taps * 2) : 0);
  l.yWeight = l.yIndex + AlignUp(int64_t(dh) * 4);
  l.ring = l.yWeight + (filtered ? AlignUp(int64_t(dh) * taps * 2) : 0);
  const int64_t stride = int64_t(dw) * channels + kRowPadding;
  // A stride of 0 marks a row too long for int32; both callers test for it before using the
  // layout.
  l.ringStride = stride > INT32_MAX ? 0 : int32_t(stride);
  // Room to align a caller's buffer that is not 64-byte aligned.
  l.total = l.ring + (filtered ? AlignUp(stride * taps * 2) : 0) + kSectionAlign;
  return l;
}

// A positive factor keeps the mapping increasing, which WrittenRange relies on to find one
// contiguous run.
bool ValidFactor(double f) { return std::isfinite(f) && f > 0.0; }

// Destination positions of [start, start + count) whose mapped point
// (p + 0.5 - shift) / factor lies in [lo, hi): a contiguous range.
void WrittenRange(int32_t start, int32_t count, double factor, double shift, int32_t lo, int32_t hi,
                  int32_t* begin, int32_t* end) {
  *begin = *end = start;
  bool found = false;
  for (int64_t i = 0; i < count; ++i) {
    // The same expression as in BuildAxis, so both round alike. With factor 2, shift 0 and [1, 3),
    // positions 2 to 5 qualify, giving begin 2 and end 6. If none qualifies, both stay at start.
    const double u = (double(start + i) + 0.5 - shift) / factor;
    const bool inside = u >= double(lo) && u < double(hi);
    if (inside && !found) {
      found = true;
      *begin = int32_t(start + i);
    }
    if (inside) *end = int32_t(start + i + 1);
    if (!inside && found) break;
  }
}

// Fills one axis's index (and, for a filter, weight) table.
void BuildAxis(Axis* a, int32_t interpolation, int32_t fullTaps, double factor, double shift, int32_t lo,
               int32_t len) {
  // Last source position of the region, inclusive, unlike the exclusive hi of WrittenRange.
  const int32_t hi = lo + len - 1;
  const int32_t n = a->end - a->begin;
  if (fullTaps == 1) {
    a->taps = a->stride = 1;
    for (int32_t i = 0; i < n; ++i) {
      const double u = (double(a->begin + i) + 0.5 - shift) / factor;
      a->index[i] = std::clamp(int32_t(std::floor(u)), lo, hi);
    }
    return;
  }
  // A region narrower than the filter has fewer samples to read, but the stride stays at the full
  // tap count, which is the spacing MakeLayout reserved.
  const int32_t taps = std::min(fullTaps, len);
  a->taps = taps;
  a->stride = fullTaps;
  constexpr int32_t one = 1 << kWeightBits;
  for (int32_t i = 0; i < n; ++i) {
    // Sample position in source pixel-centre coordinates.
    const double s = (double(a->begin + i) + 0.5 - shift) / factor - 0.5;
    const double fl = std::floor(s);
    // First tap of the full filter: linear starts at floor(s), cubic one pixel earlier, Lanczos
    // two. With factor 2 and no shift, position 3 gives s = 1.25, so linear reads pixels 1 and 2
    // with weights 0.75 and 0.25, stored as 12288 and 4096.
    const int64_t base = int64_t(fl) - (fullTaps / 2 - 1);
    double w[6];
    double sum = 0.0;
    for (int32_t k = 0; k < fullTaps; ++k) {
      w[k] = Kernel(interpolation, s - double(base + k));
      sum += w[k];
    }
    int32_t q[6];
    int32_t qsum = 0, largest = 0;
    for (int32_t k = 0; k < fullTaps; ++k) {
      // Dividing by the sum matters for Lanczos, whose sampled weights do not add up to exactly 1.
      q[k] = int32_t(std::lround(w[k] / sum * one));
      qsum += q[k];
      if (std::abs(q[k]) > std::abs(q[largest])) largest = k;
    }
    // The rounding remainder goes to the largest weight, where it changes the filter least in
    // proportion.
    q[largest] += one - qsum;  // exact unit sum: uniform stays uniform
    // Taps outside the source repeat its edge pixels: their weights move to
    // the edge, so every output reads `taps` neighbouring pixels.
    const int64_t start = std::clamp<int64_t>(base, lo, int64_t(hi) - taps + 1);
    int16_t* out = a->weight + int64_t(i) * fullTaps;
    int32_t folded[6] = {0, 0, 0, 0, 0, 0};
    for (int32_t k = 0; k < fullTaps; ++k) {
      const int64_t c = std::clamp<int64_t>(base + k, lo, hi);
      // Cubic at s = 0.5 with lo = 0 has base -1 and weights -1024, 9216, 9216, -1024. The first
      // two both land on pixel 0, giving 8192, 9216, -1024, 0 from start 0.
      folded[c - start] += q[k];
    }
    for (int32_t k = 0; k < fullTaps; ++k) out[k] = int16_t(folded[k]);
    a->index[i] = int32_t(start);
  }
}

IppStatus GetBufSize(IppiRect srcRoi, IppiRect dstRoi, int32_t nChannel, int32_t interpolation,
                     int32_t* size) {
  if (size == nullptr) return ippStsNullPtrErr;
  if (srcRoi.width < 1 || srcRoi.height < 1 || dstRoi.width < 1 || dstRoi.height < 1) return ippStsSizeErr;
  if (nChannel != 1 && nChannel != 3 && nChannel != 4) return ippStsNumChannelsErr;
  const int32_t taps = FilterTaps(interpolation);
  if (taps == 0) return ippStsInterpolationErr;
  // Only the destination region, channels and taps determine the size; srcRoi is merely tested for
  // emptiness.
  const int64_t n = BufferSize(dstRoi.width, dstRoi.height, nChannel, taps);
  if (n < 0) return ippStsMemAllocErr;
  *size = int32_t(n);
  return ippStsNoErr;
}

// The shifts are added to, so the caller must initialise them. For centre (10, 20) and 90 degrees,
// s = 1 and c = 0, which adds -10 to *xShift and 30 to *yShift.
IppStatus AddRotateShift(double xCenter, double yCenter, double angle, double* xShift, double* yShift) {
  if (AnyNull(xShift, yShift)) return ippStsNullPtrErr;
  if (!std::isfinite(angle)) return ippStsAngleErr;
  double s, c;
  RotationSinCos(angle, &s, &c);
  // The centre must map onto itself: shift = centre - R * centre.
  *xShift += xCenter - (xCenter * c + yCenter * s);
  *yShift += yCenter - (-xCenter * s + yCenter * c);
  return ippStsNoErr;
}

}  // namespace

int32_t FilterTaps(int32_t interpolation) {
  switch (interpolation) {
    case ippNearest:
      return 1;
    case ippLinear:
      return 2;
    case ippCubic:
      return 4;
    case ippLanczos:
      return 6;
    default:
      return 0;
  }
}

int64_t BufferSize(int32_t dw, int32_t dh, int32_t channels, int32_t taps) {
  const Layout l = MakeLayout(dw, dh, channels, taps);
  if (l.ringStride == 0 || l.total > INT32_MAX) return -1;
  return l.total;
}

// Edges are computed in 64 bits because x + width can exceed int32. A region at x = -5 of width 20
// in an image 10 wide becomes x = 0, width 10. *out is left untouched when nothing remains.
bool ClipToImage(IppiRect roi, IppiSize size, IppiRect* out) {
  const int64_t x0 = std::max<int64_t>(roi.x, 0), y0 = std::max<int64_t>(roi.y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(roi.x) + roi.width, size.width);
  const int64_t y1 = std::min<int64_t>(int64_t(roi.y) + roi.height, size.height);
  if (x1 <= x0 || y1 <= y0) return false;
  *out = IppiRect{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
  return true;
}

IppStatus PrepareResize(const Ipp8u* src, IppiSize srcSize, IppiRect srcRoi, const Ipp8u* dst,
                        IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift,
                        int32_t interpolation, Ipp8u* buffer, int32_t channels, Plan* plan) {
  if (AnyNull(src, dst, buffer)) return ippStsNullPtrErr;
  if (EmptySize(srcSize) || srcRoi.width < 1 || srcRoi.height < 1 || dstRoi.width < 1 || dstRoi.height < 1 ||
      srcRoi.x < 0 || srcRoi.y < 0 || dstRoi.x < 0 || dstRoi.y < 0)
    return ippStsSizeErr;
  if (!ValidFactor(xFactor) || !ValidFactor(yFactor)) return ippStsResizeFactorErr;
  const int32_t taps = FilterTaps(interpolation);
  if (taps == 0) return ippStsInterpolationErr;
  if (!std::isfinite(xShift) || !std::isfinite(yShift)) return ippStsSizeErr;
  // The plan holds absolute end positions as int32, so the region's far edge must fit too.
  if (int64_t(dstRoi.x) + dstRoi.width > INT32_MAX || int64_t(dstRoi.y) + dstRoi.height > INT32_MAX)
    return ippStsSizeErr;
  IppiRect s;
  if (!ClipToImage(srcRoi, srcSize, &s)) return ippStsWrongIntersectROI;
  const Layout l = MakeLayout(dstRoi.width, dstRoi.height, channels, taps);
  if (l.ringStride == 0 || l.total > INT32_MAX) return ippStsSizeErr;

  Plan& p = *plan;
  // Reached only after every test has passed, so a failing call leaves the caller's plan
  // unchanged.
  p = Plan{};
  p.channels = channels;
  p.nearest = taps == 1;
  p.src = s;
  WrittenRange(dstRoi.x, dstRoi.width, xFactor, xShift, s.x, s.x + s.width, &p.x.begin, &p.x.end);
  WrittenRange(dstRoi.y, dstRoi.height, yFactor, yShift, s.y, s.y + s.height, &p.y.begin, &p.y.end);
  // If either axis is empty no pixel is written, so both are emptied and the call succeeds with
  // null table pointers.
  if (p.x.begin == p.x.end || p.y.begin == p.y.end) {
    p.x.end = p.x.begin;
    p.y.end = p.y.begin;
    return ippStsNoErr;
  }
  // Skips at most 63 bytes to reach a 64-byte boundary, which the extra 64 in the layout's total
  // pays for.
  auto* base = reinterpret_cast<Ipp8u*>((reinterpret_cast<uintptr_t>(buffer) + kSectionAlign - 1) &
                                        ~uintptr_t(kSectionAlign - 1));
  p.x.index = reinterpret_cast<int32_t*>(base + l.xIndex);
  p.y.index = reinterpret_cast<int32_t*>(base + l.yIndex);
  if (!p.nearest) {
    p.x.weight = reinterpret_cast<int16_t*>(base + l.xWeight);
    p.y.weight = reinterpret_cast<int16_t*>(base + l.yWeight);
    p.ring = reinterpret_cast<int16_t*>(base + l.ring);
    p.ringRows = taps;
    p.ringStride = l.ringStride;
  }
  // BuildAxis reads begin and end, so the ranges must be set first. It gets the clipped region, so
  // edge pixels repeat at that region's border even where the image continues.
  BuildAxis(&p.x, interpolation, taps, xFactor, xShift, s.x, s.width);
  BuildAxis(&p.y, interpolation, taps, yFactor, yShift, s.y, s.height);
  return ippStsNoErr;
}

IppStatus PrepareRotate(const Ipp8u* src, IppiSize srcSize, IppiRect srcRoi, const Ipp8u* dst,
                        IppiRect dstRoi, double angle, double xShift, double yShift, int32_t interpolation,
                        IppiRect* srcClipped, IppiRect* dstClipped) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(srcSize) || srcRoi.width < 1 || srcRoi.height < 1 || dstRoi.width < 1 || dstRoi.height < 1)
    return ippStsSizeErr;
  // A non-finite shift is reported with the angle's status here, whereas the resize reports it as
  // a size error.
  if (!std::isfinite(angle) || !std::isfinite(xShift) || !std::isfinite(yShift)) return ippStsAngleErr;
  if (interpolation != ippNearest && interpolation != ippLinear && interpolation != ippCubic)
    return ippStsInterpolationErr;
  if (!ClipToImage(srcRoi, srcSize, srcClipped)) return ippStsWrongIntersectROI;
  // Unlike the resize, a negative destination position is accepted and cut off; a region wholly
  // above or left of the origin gives the intersection status.
  if (!ClipToImage(dstRoi, IppiSize{INT32_MAX, INT32_MAX}, dstClipped)) return ippStsWrongIntersectROI;
  return ippStsNoErr;
}

}  // namespace fk::ipp::geometry

namespace fk::ipp {

void RotationSinCos(double angle, double* sinA, double* cosA) {
  // fmod keeps the sign of the angle, so -90 becomes 270 and yields sine -1, cosine 0. Without
  // these cases the library would return tiny non-zero values for some quarter turns, because pi
  // is not exact in a double.
  double r = std::fmod(angle, 360.0);
  if (r < 0) r += 360.0;
  if (r == 0.0) {
    *sinA = 0.0, *cosA = 1.0;
  } else if (r == 90.0) {
    *sinA = 1.0, *cosA = 0.0;
  } else if (r == 180.0) {
    *sinA = 0.0, *cosA = -1.0;
  } else if (r == 270.0) {
    *sinA = -1.0, *cosA = 0.0;
  } else {
    const double rad = angle * (std::numbers::pi / 180.0);
    *sinA = std::sin(rad);
    *cosA = std::cos(rad);
  }
}

}  // namespace fk::ipp

using fk::ipp::Ipp8u;

// Size and shift are computed by one function at every level, so a buffer size does not depend on
// the level that later uses it.
FK_TABLE(fk::ipp, ippiResizeGetBufSize, fk::ipp::geometry::GetBufSize, fk::ipp::geometry::GetBufSize,
         fk::ipp::geometry::GetBufSize, fk::ipp::geometry::GetBufSize, fk::ipp::geometry::GetBufSize,
         fk::ipp::geometry::GetBufSize, fk::ipp::geometry::GetBufSize);
FK_TABLE(fk::ipp, ippiAddRotateShift, fk::ipp::geometry::AddRotateShift, fk::ipp::geometry::AddRotateShift,
         fk::ipp::geometry::AddRotateShift, fk::ipp::geometry::AddRotateShift,
         fk::ipp::geometry::AddRotateShift, fk::ipp::geometry::AddRotateShift,
         fk::ipp::geometry::AddRotateShift);
FK_SIMD_TABLE(fk::ipp, ippiResizeSqrPixel_8u_C3R);
FK_SIMD_TABLE(fk::ipp, ippiResizeSqrPixel_8u_C4R);
FK_SIMD_TABLE(fk::ipp, ippiResizeYUV422_8u_C2R);
// The rotations test their arguments and clip their regions once, for every
// level, before the level's kernel runs.
namespace simd = fk::simd;
using fk::ipp::geometry::RotateEntry;
// The third and fourth slots share the ssse3 kernel; the slots run from base up to avx2, and their
// order must be kept.
FK_TABLE(fk::ipp, ippiRotate_8u_C3R, RotateEntry<simd::base::ippiRotate_8u_C3R>,
         RotateEntry<simd::sse3::ippiRotate_8u_C3R>, RotateEntry<simd::ssse3::ippiRotate_8u_C3R>,
         RotateEntry<simd::ssse3::ippiRotate_8u_C3R>, RotateEntry<simd::sse41::ippiRotate_8u_C3R>,
         RotateEntry<simd::avx::ippiRotate_8u_C3R>, RotateEntry<simd::avx2::ippiRotate_8u_C3R>);
FK_TABLE(fk::ipp, ippiRotate_8u_C4R, RotateEntry<simd::base::ippiRotate_8u_C4R>,
         RotateEntry<simd::sse3::ippiRotate_8u_C4R>, RotateEntry<simd::ssse3::ippiRotate_8u_C4R>,
         RotateEntry<simd::ssse3::ippiRotate_8u_C4R>, RotateEntry<simd::sse41::ippiRotate_8u_C4R>,
         RotateEntry<simd::avx::ippiRotate_8u_C4R>, RotateEntry<simd::avx2::ippiRotate_8u_C4R>);
