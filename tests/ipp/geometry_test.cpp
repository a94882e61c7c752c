/*
 * Checks resizing, rotation and 4:2:2 resizing of 8-bit images against statuses, geometries with
 * known answers, stored bytes and a double-precision reference. Many resize tests go through
 * Resize, which gets its work buffer size from BufSize, runs the call at each CPU level between
 * guard bytes and returns the level 0 result. Levels have to agree to the byte, so one expectation
 * serves them all. Rotations about a centre first take their shift from ippiAddRotateShift and
 * then pass it on with the same angle. Where unwritten pixels matter, the destination starts from
 * a fill byte that marks them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "ipp/ipp.h"
#include "support/frames.h"

namespace fk::ipp {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;

// The random geometry test draws an index from 0 to 3 into this list, so a change in its length
// has to be carried over there. The rotation tests name their own modes and leave out ippLanczos.
constexpr int32_t kModes[] = {ippNearest, ippLinear, ippCubic, ippLanczos};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from a void
// function. A failed query leaves the size at -1, which a caller's cast to size_t turns into an
// enormous allocation, so a failure here does not pass unnoticed.
int32_t BufSize(IppiRect s, IppiRect d, int32_t channels, int32_t interpolation) {
  int32_t size = -1;
  EXPECT_EQ(ippiResizeGetBufSize(s, d, channels, interpolation, &size), ippStsNoErr);
  return size;
}

// A resize of a whole packed image into a packed dstRoi-sized image, with a
// work buffer of exactly the reported size and guard bytes around all three,
// at every level: the result of level 0, which every other level must give.
struct Resized {
  IppStatus status;
  std::vector<uint8_t> bytes;
};
// The factors are the exact ratios d / s, so with no shift the whole source covers the whole
// destination. A shift moves the image and leaves part of `fill` visible. The comparison between
// levels happens in here, and it relies on level 0 being visited first, because that visit fills
// the baseline.
Resized Resize(const std::vector<uint8_t>& src, IppiSize s, IppiSize d, int32_t channels,
               int32_t interpolation, double xShift = 0, double yShift = 0, uint8_t fill = 0x5C) {
  Resized baseline{};
  ForEachCpuLevel([&](int level) {
    GuardedBuffer in(src.size());
    in.assign(src);
    GuardedBuffer out(size_t(d.width) * d.height * channels, fill);
    const IppiRect sr{0, 0, s.width, s.height}, dr{0, 0, d.width, d.height};
    // Guarding the work buffer at exactly the reported size ties the two calls together: if
    // ippiResizeGetBufSize reports too little for this geometry, the resize runs into the guard
    // bytes.
    GuardedBuffer work(size_t(BufSize(sr, dr, channels, interpolation)));
    // The three- and four-channel functions share one signature, so a single pointer serves both
    // and the argument list is written once.
    auto fn = channels == 3 ? &ippiResizeSqrPixel_8u_C3R : &ippiResizeSqrPixel_8u_C4R;
    const IppStatus st = (*fn)(in.data(), s, s.width * channels, sr, out.data(), d.width * channels, dr,
                               double(d.width) / s.width, double(d.height) / s.height, xShift, yShift,
                               interpolation, work.data());
    EXPECT_TRUE(in.Intact() && out.Intact() && work.Intact());
    // Intact covers the guard bytes around the source, while this compares the source pixels
    // themselves.
    EXPECT_EQ(in.bytes(), src) << "the source is read only";
    if (level == 0) {
      baseline = {st, out.bytes()};
    } else {
      EXPECT_EQ(st, baseline.status);
      EXPECT_EQ(out.bytes(), baseline.bytes) << "mode " << interpolation << " C" << channels;
    }
  });
  return baseline;
}

// ---- a plain reference of the resampler ------------------------------------
// The filters in their textbook forms, evaluated in double at the mapped
// pixel centre with the edge samples repeated and the weights summing to 1.

double Sinc(double x) { return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// Sample p of a line of samples resized by `factor` (no shift).
double ReferenceSample(const std::vector<double>& line, double factor, int32_t p, int32_t mode) {
  // Maps the centre of destination sample p back to a source position, split into a whole part f
  // and a phase t in [0, 1). With factor 2 and p = 0, s = 0.25 - 0.5 = -0.25, so f = -1 and t =
  // 0.75.
  const double s = (p + 0.5) / factor - 0.5, f = std::floor(s), t = s - f;
  // Indexes outside the line read its first or last sample. In the example above, f = -1 and f + 1
  // = 0 both read sample 0, so the result is exactly that sample.
  auto at = [&](double i) { return line[size_t(std::clamp<double>(i, 0, double(line.size() - 1)))]; };
  // Nearest has no case of its own and would land in the Lanczos branch, so callers must pass one
  // of the filtering modes.
  switch (mode) {
    case ippLinear:
      return (1 - t) * at(f) + t * at(f + 1);
    case ippCubic: {  // Catmull-Rom in its matrix form
      // At t = 0 the weights are 0, 1, 0, 0 and the sample is returned unchanged. At t = 0.5 they
      // are -1/16, 9/16, 9/16, -1/16; the negative outer ones cause the overshoot that the step
      // test relies on.
      const double w[4] = {(-t * t * t + 2 * t * t - t) / 2, (3 * t * t * t - 5 * t * t + 2) / 2,
                           (-3 * t * t * t + 4 * t * t + t) / 2, (t * t * t - t * t) / 2};
      return w[0] * at(f - 1) + w[1] * at(f) + w[2] * at(f + 1) + w[3] * at(f + 2);
    }
    default: {  // three lobes
      double sum = 0, weights = 0;
      // Six taps cover the whole support: with t in [0, 1) the distances t - k run from t + 2 down
      // to t - 3, so a tap further out would lie beyond the three lobes.
      for (int k = -2; k <= 3; ++k) {
        const double w = Sinc(t - k) * Sinc((t - k) / 3);
        sum += w * at(f + k);
        weights += w;
      }
      // The windowed weights do not add up to exactly 1, and without this division a constant line
      // would not come back as the same constant.
      return sum / weights;
    }
  }
}

// Rows with two faults fix the order of the checks: pointers, then sizes, then factors, then
// interpolation. A source region that starts outside the image is reported as a wrong
// intersection, while a negative origin counts as a size error.
TEST(ResizeSqrPixel, StatusesInOrderAndNothingWritten) {
  // The buffers hold 8x8 pixels of four bytes, and both channel counts are called with a step of
  // 32. Three-channel rows use 24 of those bytes.
  std::vector<uint8_t> src(8 * 8 * 4, 1), dst(8 * 8 * 4, 9), buf(1 << 16);
  const IppiSize size{8, 8};
  const IppiRect whole{0, 0, 8, 8};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    bool nullSrc, nullDst, nullBuf;
    IppiSize size;
    IppiRect srcRoi, dstRoi;
    double fx, fy;
    int32_t interpolation;
    IppStatus expected;
  } cases[] = {
      {"null source", true, false, false, size, whole, whole, 1, 1, 2, ippStsNullPtrErr},
      {"null destination", false, true, false, size, whole, whole, 1, 1, 2, ippStsNullPtrErr},
      {"null buffer", false, false, true, size, whole, whole, 1, 1, 2, ippStsNullPtrErr},
      {"null before size", true, false, false, {0, 8}, whole, whole, 1, 1, 2, ippStsNullPtrErr},
      {"empty image", false, false, false, {0, 8}, whole, whole, 1, 1, 2, ippStsSizeErr},
      {"empty source region", false, false, false, size, {0, 0, 8, 0}, whole, 1, 1, 2, ippStsSizeErr},
      {"empty destination region", false, false, false, size, whole, {0, 0, 0, 8}, 1, 1, 2, ippStsSizeErr},
      {"negative source origin", false, false, false, size, {-1, 0, 8, 8}, whole, 1, 1, 2, ippStsSizeErr},
      {"negative destination origin", false, false, false, size, whole, {0, -1, 8, 8}, 1, 1, 2, ippStsSizeErr},
      {"size before factor", false, false, false, {8, 0}, whole, whole, 0, 1, 2, ippStsSizeErr},
      {"zero factor", false, false, false, size, whole, whole, 0, 1, 2, ippStsResizeFactorErr},
      {"negative factor", false, false, false, size, whole, whole, 1, -2, 2, ippStsResizeFactorErr},
      {"NaN factor", false, false, false, size, whole, whole, nan, 1, 2, ippStsResizeFactorErr},
      {"infinite factor", false, false, false, size, whole, whole, 1, inf, 2, ippStsResizeFactorErr},
      {"factor before interpolation", false, false, false, size, whole, whole, 0, 1, 3, ippStsResizeFactorErr},
      {"unknown interpolation 3", false, false, false, size, whole, whole, 1, 1, 3, ippStsInterpolationErr},
      {"unknown interpolation 0", false, false, false, size, whole, whole, 1, 1, 0, ippStsInterpolationErr},
      {"source region outside the image", false, false, false, size, {8, 0, 4, 4}, whole, 1, 1, 2, ippStsWrongIntersectROI},
  };
  ForEachCpuLevel([&](int) {
    for (const Case& c : cases) {
      for (int channels : {3, 4}) {
        auto fn = channels == 3 ? &ippiResizeSqrPixel_8u_C3R : &ippiResizeSqrPixel_8u_C4R;
        EXPECT_EQ(
            (*fn)(c.nullSrc ? nullptr : src.data(), c.size, 32, c.srcRoi, c.nullDst ? nullptr : dst.data(),
                  32, c.dstRoi, c.fx, c.fy, 0, 0, c.interpolation, c.nullBuf ? nullptr : buf.data()),
            c.expected)
            << c.what << " C" << channels;
        // Checked after each call and not once at the end, so that the message names the case that
        // wrote something.
        EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 9)) << c.what;
      }
    }
  });
}

TEST(ResizeGetBufSize, StatusesAndSizes) {
  // A recognisable value that the five failing calls below must leave alone.
  int32_t size = 77;
  const IppiRect r{0, 0, 16, 16};
  EXPECT_EQ(ippiResizeGetBufSize(r, r, 3, 2, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippiResizeGetBufSize({0, 0, 0, 16}, r, 3, 2, &size), ippStsSizeErr);
  EXPECT_EQ(ippiResizeGetBufSize(r, {0, 0, 16, 0}, 3, 2, &size), ippStsSizeErr);
  EXPECT_EQ(ippiResizeGetBufSize(r, r, 2, 2, &size), ippStsNumChannelsErr);
  EXPECT_EQ(ippiResizeGetBufSize(r, r, 3, 8, &size), ippStsInterpolationErr);
  EXPECT_EQ(size, 77) << "the size is written only on success";
  for (int32_t mode : kModes) {
    // The exact size is left to the library. What is tested is that it is positive, grows from 16
    // to 64 destination pixels a row, and does not shrink from three to four channels.
    const int32_t small = BufSize(r, r, 3, mode);
    EXPECT_GT(small, 0);
    EXPECT_GT(BufSize(r, {0, 0, 64, 16}, 3, mode), small) << "wider rows need more";
    EXPECT_GE(BufSize(r, r, 4, mode), small);
  }
}

TEST(ResizeSqrPixel, UniformImageStaysUniformInEveryMode) {
  // The shapes include a 1x1 source, where every tap falls on the same repeated pixel, a
  // single-row source, reductions to one pixel, and an unchanged size.
  const IppiSize shapes[][2] = {{{37, 23}, {61, 17}}, {{1, 1}, {9, 5}}, {{2, 3}, {1, 1}},
                                {{5, 1}, {13, 4}}, {{640, 360}, {211, 97}}, {{16, 16}, {16, 16}}};
  for (int channels : {3, 4})
    for (int32_t mode : kModes)
      for (const auto& shape : shapes) {
        const IppiSize s = shape[0], d = shape[1];
        std::vector<uint8_t> src(size_t(s.width) * s.height * channels);
        // The channels get distinct values, so a mix-up between them shows: 200, 227, 254 and, for
        // the fourth, 281, which wraps to 25 in a byte. The expected value below wraps in the same
        // way.
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(200 + i % channels * 27);
        const Resized r = Resize(src, s, d, channels, mode);
        ASSERT_EQ(r.status, ippStsNoErr);
        // No tolerance here: a weight sum that misses 1 or a wrong rounding would move 254 or 25
        // by one and fail.
        for (size_t i = 0; i < r.bytes.size(); ++i)
          ASSERT_EQ(r.bytes[i], uint8_t(200 + i % channels * 27))
              << "mode " << mode << " C" << channels << " " << s.width << "x" << s.height << " -> "
              << d.width << "x" << d.height << " at " << i;
      }
}

// With equal sizes the mapping gives s = p and a phase of 0, where the centre tap has the full
// weight and the others none. Even cubic and Lanczos must then return random bytes unchanged.
TEST(ResizeSqrPixel, FactorOneReproducesTheSource) {
  for (int channels : {3, 4})
    for (int32_t mode : kModes)
      for (IppiSize s : {IppiSize{1, 1}, IppiSize{3, 2}, IppiSize{31, 17}, IppiSize{64, 8}}) {
        const auto src = test::RandomBytes(size_t(s.width) * s.height * channels, 7);
        const Resized r = Resize(src, s, s, channels, mode);
        ASSERT_EQ(r.status, ippStsNoErr);
        EXPECT_EQ(r.bytes, src) << "mode " << mode << " C" << channels << " " << s.width << "x" << s.height;
      }
}

TEST(ResizeSqrPixel, IntegerShiftMovesWholePixelsAndLeavesTheRest) {
  const IppiSize s{20, 6};
  const auto src = test::RandomBytes(size_t(s.width) * s.height * 3, 3);
  for (int32_t mode : {ippNearest, ippLinear}) {
    // Destination pixel (x, y) takes source pixel (x - 3, y + 2). In the 20x6 image columns 0 to 2
    // and rows 4 and 5 have no source and must keep the fill byte.
    const Resized r = Resize(src, s, s, 3, mode, 3.0, -2.0, 0x5C);
    ASSERT_EQ(r.status, ippStsNoErr);
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t x = 0; x < s.width; ++x)
        for (int c = 0; c < 3; ++c) {
          const int32_t sx = x - 3, sy = y + 2;
          // Two bounds are enough, since x - 3 stays below the width and y + 2 is never negative.
          const bool inside = sx >= 0 && sy < s.height;
          const uint8_t expected = inside ? src[(size_t(sy) * s.width + sx) * 3 + c] : 0x5C;
          ASSERT_EQ(r.bytes[(size_t(y) * s.width + x) * 3 + c], expected) << x << "," << y;
        }
  }
}

// Destination columns 0 and 1 map to -0.25 and 0.25, both nearest to source column 0. In general
// column x takes x / 2, and rows behave alike.
TEST(ResizeSqrPixel, NearestDoublesPixelsAtFactorTwo) {
  const IppiSize s{7, 5}, d{14, 10};
  const auto src = test::RandomBytes(size_t(s.width) * s.height * 4, 11);
  const Resized r = Resize(src, s, d, 4, ippNearest);
  ASSERT_EQ(r.status, ippStsNoErr);
  for (int32_t y = 0; y < d.height; ++y)
    for (int32_t x = 0; x < d.width; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(r.bytes[(size_t(y) * d.width + x) * 4 + c],
                  src[(size_t(y / 2) * s.width + x / 2) * 4 + c]);
}

TEST(ResizeSqrPixel, RegionsAreHonoured) {
  // A 6x4 destination region at (2, 1) of a 10x6 image: nothing else moves.
  const IppiSize s{12, 8};
  const auto src = test::RandomBytes(size_t(s.width) * s.height * 3, 5);
  ForEachCpuLevel([&](int) {
    std::vector<uint8_t> dst(10 * 6 * 3, 0x33);
    const IppiRect dr{2, 1, 6, 4};
    // The work buffer is sized for the requested 6x4 region, not for the part of it that really
    // receives pixels.
    std::vector<uint8_t> buf(size_t(BufSize({0, 0, 12, 8}, dr, 3, ippCubic)));
    ASSERT_EQ(ippiResizeSqrPixel_8u_C3R(src.data(), s, 36, {0, 0, 12, 8}, dst.data(), 30, dr, 0.5, 0.5, 0, 0,
                                        ippCubic, buf.data()),
              ippStsNoErr);
    // Written: the region's pixels whose centre maps inside the source,
    // (x + 0.5) / 0.5 < 12 and (y + 0.5) / 0.5 < 8.
    int32_t written = 0;
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 10; ++x) {
        // The halved image covers 6x4 pixels from the origin of the destination, and the region
        // starts at (2, 1), so their overlap is columns 2 to 5 and rows 1 to 3. Column 5 maps to
        // 11, inside the 12 source columns, while column 6 maps to 13. The region's columns 6 and
        // 7 and its row 4 therefore stay untouched.
        const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
        const uint8_t* p = &dst[(size_t(y) * 10 + x) * 3];
        const bool untouched = p[0] == 0x33 && p[1] == 0x33 && p[2] == 0x33;
        if (!inside) {
          ASSERT_TRUE(untouched) << x << "," << y;
        }
        // The overlap has 4 * 3 = 12 pixels. The threshold of 10 allows for a resampled pixel that
        // happens to equal the fill in all three bytes and so looks unwritten.
        written += inside && !untouched;
      }
    EXPECT_GE(written, 10);
  });
}

TEST(ResizeSqrPixel, EveryLevelGivesTheBaselineBytes) {
  struct Shape {
    // The pairs are 480x270 to 320x180, an enlargement by about three, a strong reduction, and a
    // three-pixel-wide source spread over 40 columns. The fractional shift used below adds phases
    // that centred images would not produce.
    IppiSize s, d;
  } shapes[] = {{{1920 / 4, 1080 / 4}, {1280 / 4, 720 / 4}}, {{97, 41}, {301, 133}},
                {{64, 64}, {17, 9}}, {{3, 2}, {40, 3}}};
  for (int channels : {3, 4})
    for (int32_t mode : kModes)
      for (const Shape& sh : shapes) {
        const auto src = test::RandomBytes(size_t(sh.s.width) * sh.s.height * channels, 21);
        std::vector<uint8_t> baseline;
        ForEachCpuLevel([&](int level) {
          const Resized r = Resize(src, sh.s, sh.d, channels, mode, 0.25, -1.5);
          ASSERT_EQ(r.status, ippStsNoErr);
          if (level == 0)
            baseline = r.bytes;
          else
            ASSERT_EQ(r.bytes, baseline) << "level " << level << " mode " << mode << " C" << channels;
        });
      }
}

// Random geometries on buffers of exactly the sizes the images need (the
// sanitizer build reports any read or write past them), at every level.
TEST(ResizeSqrPixel, RandomGeometriesStayInsideTheBuffers) {
  // The fixed seed makes a failing round repeatable. Each draw advances the generator, so adding,
  // removing or reordering one changes all later geometries. The draws inside braces are evaluated
  // from left to right, as the language requires for braced lists.
  std::mt19937 gen(12345);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  for (int round = 0; round < 150; ++round) {
    const int channels = pick(0, 1) ? 3 : 4;
    const int32_t mode = kModes[pick(0, 3)];
    const IppiSize s{pick(1, 40), pick(1, 30)};
    // The region starts inside the image but may reach past its right and lower edges, up to 45
    // columns against an image of at most 40, so the call has to clip it.
    const IppiRect sr{pick(0, s.width - 1), pick(0, s.height - 1), pick(1, 45), pick(1, 35)};
    const IppiRect dr{pick(0, 5), pick(0, 5), pick(1, 70), pick(1, 50)};
    const int32_t srcStep = s.width * channels + pick(0, 3);
    // The step has to hold the region's right edge and not just its width, because the destination
    // pointer is that of the image origin. Up to three extra bytes make rows start at uneven
    // offsets.
    const int32_t dstStep = (dr.x + dr.width) * channels + pick(0, 3);
    const double fx = std::uniform_real_distribution<double>(0.1, 4.0)(gen);
    const double fy = std::uniform_real_distribution<double>(0.1, 4.0)(gen);
    const double xs = std::uniform_real_distribution<double>(-20, 20)(gen);
    const double ys = std::uniform_real_distribution<double>(-20, 20)(gen);
    // The last row ends at the last pixel: no slack after the image.
    std::vector<uint8_t> src(size_t(srcStep) * (s.height - 1) + size_t(s.width) * channels);
    test::FillRandom(src.data(), src.size(), uint32_t(round));
    // The destination ends right after the region's last pixel, in the same way as the source ends
    // after its last pixel.
    const size_t dstBytes = size_t(dstStep) * (dr.y + dr.height - 1) + size_t(dr.x + dr.width) * channels;
    std::vector<uint8_t> baseline;
    ForEachCpuLevel([&](int level) {
      std::vector<uint8_t> dst(dstBytes, 0x3C);
      std::vector<uint8_t> buf(size_t(BufSize(sr, dr, channels, mode)));
      auto fn = channels == 3 ? &ippiResizeSqrPixel_8u_C3R : &ippiResizeSqrPixel_8u_C4R;
      const IppStatus st = (*fn)(src.data(), s, srcStep, sr, dst.data(), dstStep, dr, fx, fy, xs, ys, mode, buf.data());
      // Both statuses are valid: an image reduced to a few pixels and shifted by up to 20 may miss
      // the destination region altogether. The destination bytes are compared between the levels
      // in either case.
      ASSERT_TRUE(st == ippStsNoErr || st == ippStsWrongIntersectROI) << st;
      if (level == 0)
        baseline = dst;
      else
        ASSERT_EQ(dst, baseline) << "round " << round << " level " << level;
    });
  }
}

// A steep ramp (40 a pixel) resized by 61/37 stays on its line, within 1,
// wherever every tap of the filter lies on the ramp: linear interpolation and
// the Catmull-Rom spline reproduce straight lines. (A cubic of another
// parameter leaves the line by up to 0.048 of the slope, 1.9 here.) Line k of
// the image ramps from pixel 2 + k, so that the ramps meet every phase of
// the destination grid; rows for the horizontal pass, columns for the
// vertical one.
TEST(ResizeSqrPixel, SteepRampStaysOnItsLine) {
  // Seven ramp pixels with slope 40 go from 0 to kTop = 240, which fits in a byte. The last line,
  // k = 26, ramps over pixels 28 to 34 of 37, so no ramp is cut off by the image edge.
  constexpr int32_t kLong = 37, kScaled = 61, kLines = 27, kSlope = 40, kRampPixels = 7;
  constexpr int32_t kTop = kSlope * (kRampPixels - 1);
  for (bool vertical : {false, true})
    for (int channels : {3, 4})
      for (int32_t mode : {ippLinear, ippCubic}) {
        const IppiSize s = vertical ? IppiSize{kLines, kLong} : IppiSize{kLong, kLines};
        const IppiSize d = vertical ? IppiSize{kLines, kScaled} : IppiSize{kScaled, kLines};
        // Byte c of sample i of line k: the ramp rising, or falling for odd c.
        auto at = [&](std::vector<uint8_t>& image, IppiSize size, int32_t k, int32_t i, int c) -> uint8_t& {
          // Swapping the roles of k and i turns the same lines into columns, so one set of checks
          // covers the horizontal and the vertical pass.
          const int32_t x = vertical ? k : i, y = vertical ? i : k;
          return image[(size_t(y) * size.width + x) * channels + c];
        };
        std::vector<uint8_t> src(size_t(s.width) * s.height * channels);
        for (int32_t k = 0; k < kLines; ++k)
          for (int32_t i = 0; i < kLong; ++i)
            for (int c = 0; c < channels; ++c) {
              const int32_t v = std::clamp(kSlope * (i - 2 - k), 0, kTop);
              at(src, s, k, i, c) = uint8_t(c % 2 ? kTop - v : v);
            }
        Resized r = Resize(src, s, d, channels, mode);
        ASSERT_EQ(r.status, ippStsNoErr);
        // Linear reads floor(u) and floor(u) + 1; cubic reads one sample more on each side.
        const int32_t reach = mode == ippLinear ? 0 : 1;  // taps before floor(u)
        int32_t checked = 0;
        for (int32_t k = 0; k < kLines; ++k)
          for (int32_t p = 0; p < kScaled; ++p) {
            const double u = (p + 0.5) * kLong / kScaled - 0.5;
            const int32_t first = int32_t(std::floor(u)) - reach, last = int32_t(std::floor(u)) + 1 + reach;
            // A tap on the flat part before or after the ramp would pull the result off the
            // straight line, so such samples are skipped.
            if (first < 2 + k || last > 2 + k + kRampPixels - 1) continue;
            ++checked;
            const double line = kSlope * (u - 2 - k);
            for (int c = 0; c < channels; ++c) {
              const double expected = c % 2 ? kTop - line : line;
              ASSERT_NEAR(at(r.bytes, d, k, p, c), expected, 1.0)
                  << (vertical ? "column " : "row ") << k << " at " << p << " mode " << mode << " C"
                  << channels;
            }
          }
        // Keeps the test from passing by skipping everything. Cubic is left with a stretch of four
        // source pixels a line, about 4 * 61 / 37 = 6.6 destination samples, so more than four a
        // line on average is within reach.
        EXPECT_GT(checked, 4 * kLines);
      }
}

// Impulse responses of the three-lobed Lanczos filter, exact to the byte, on
// either axis: 255 and 0 in a line of 64 (each byte within 0.49 of the
// plain reference), at factors 2, 5/3 and 31/12.
TEST(ResizeSqrPixel, LanczosImpulseResponsesToTheByte) {
  struct Response {
    int32_t scaled;
    std::vector<int> up, down;  // the impulse of 255 at 5, that of 0 at 6
  } responses[] = {
      {24,
       {64, 64, 64, 64, 64, 65, 70, 51, 39, 116, 235, 235, 116, 39, 51, 70, 65, 64, 64, 64, 64, 64, 64, 64},
       {64, 64, 64, 64, 64, 64, 64, 64, 62, 68, 73, 47, 7, 7, 47, 73, 68, 62, 64, 64, 64, 64, 64, 64}},
      {20,
       {64, 64, 64, 64, 65, 69, 42, 64, 205, 242, 104, 36, 64, 67, 64, 64, 64, 64, 64, 64},
       {64, 64, 64, 64, 64, 64, 63, 64, 73, 51, 4, 17, 64, 71, 62, 64, 64, 64, 64, 64}},
      {31,
       {64, 64, 64, 64, 64, 64, 64, 67, 69, 55, 36, 57, 138, 231, 251, 181,
        85, 38, 46, 66, 69, 65, 64, 64, 64, 64, 64, 64, 64,  64,  64},
       {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 62, 63, 70, 73, 57, 25,
        1,  8,  39, 66, 73, 67, 62, 63, 64, 64, 64, 64, 64, 64, 64}},
  };
  constexpr int32_t kLength = 12;
  std::vector<double> up(kLength, 64), down(kLength, 64);
  // Both impulses stand well inside the line of 12. The one of 255 drives the negative lobes below
  // 64, and the one of 0 drives them above it, so both directions of overshoot are recorded.
  up[5] = 255, down[6] = 0;
  // Byte 0 carries the impulse of 255, byte 1 a constant, byte 2 the impulse of 0.
  std::vector<uint8_t> src(size_t(kLength) * 3);
  // The three channels carry three independent signals through one resize. The constant 200
  // between the impulses would change if a neighbouring channel leaked into it.
  for (int32_t i = 0; i < kLength; ++i)
    src[3 * i] = uint8_t(up[i]), src[3 * i + 1] = 200, src[3 * i + 2] = uint8_t(down[i]);
  for (const Response& e : responses) {
    const double factor = double(e.scaled) / kLength;
    for (int32_t p = 0; p < e.scaled; ++p) {
      // The tables are checked against the reference before the library is. A tolerance below one
      // half leaves a single integer possible at each place, so a mistyped entry fails here. At
      // factor 2, samples 10 and 11 map to 4.75 and 5.25, symmetric about the impulse, and both
      // read 235.
      ASSERT_NEAR(e.up[p], ReferenceSample(up, factor, p, ippLanczos), 0.49) << e.scaled << " at " << p;
      ASSERT_NEAR(e.down[p], ReferenceSample(down, factor, p, ippLanczos), 0.49) << e.scaled << " at " << p;
    }
    for (bool vertical : {false, true}) {
      // An image one pixel wide or high has factor 1 on the other axis, so only one pass filters,
      // and both orientations must give the same table.
      const IppiSize s = vertical ? IppiSize{1, kLength} : IppiSize{kLength, 1};
      const IppiSize d = vertical ? IppiSize{1, e.scaled} : IppiSize{e.scaled, 1};
      const Resized r = Resize(src, s, d, 3, ippLanczos);
      ASSERT_EQ(r.status, ippStsNoErr);
      std::vector<int> gotUp, gotDown;
      for (int32_t p = 0; p < e.scaled; ++p) {
        gotUp.push_back(r.bytes[3 * p]);
        gotDown.push_back(r.bytes[3 * p + 2]);
        ASSERT_EQ(r.bytes[3 * p + 1], 200);
      }
      // Comparing whole vectors makes a failure print the full response instead of its first wrong
      // sample.
      EXPECT_EQ(gotUp, e.up) << "factor " << e.scaled << "/12" << (vertical ? " vertical" : "");
      EXPECT_EQ(gotDown, e.down) << "factor " << e.scaled << "/12" << (vertical ? " vertical" : "");
    }
  }
}

// The exact bytes of every interpolation, enlarging and reducing random
// images: a digest (FNV-1a) of each result. The filters' 14-bit weights
// move a byte only here and there by rounding, which no tolerance sees.
TEST(ResizeSqrPixel, ExactBytesOfEveryInterpolation) {
  struct Case {
    int channels;
    int32_t mode;
    IppiSize d;
    // The digest depends on the bytes of test::RandomBytes as well as on the resampler, so a
    // change to that generator, its seed or the image size invalidates all sixteen values.
    uint32_t digest;
  } cases[] = {
      {3, ippNearest, {61, 41}, 0x465c0aaa}, {3, ippLinear, {61, 41}, 0x60ac53fa},
      {3, ippCubic, {61, 41}, 0x2e9adc88},   {3, ippLanczos, {61, 41}, 0x18e889b8},
      {3, ippNearest, {29, 17}, 0x49dedab5}, {3, ippLinear, {29, 17}, 0x707955fb},
      {3, ippCubic, {29, 17}, 0x18276905},   {3, ippLanczos, {29, 17}, 0x3975c632},
      {4, ippNearest, {61, 41}, 0x9ff20603}, {4, ippLinear, {61, 41}, 0x0981b755},
      {4, ippCubic, {61, 41}, 0x75fbf32b},   {4, ippLanczos, {61, 41}, 0x3efa76fe},
      {4, ippNearest, {29, 17}, 0x178fbd64}, {4, ippLinear, {29, 17}, 0x1cdc7a8d},
      {4, ippCubic, {29, 17}, 0x7c900ce1},   {4, ippLanczos, {29, 17}, 0x421e897f},
  };
  const IppiSize s{37, 23};
  for (const Case& c : cases) {
    const Resized r =
        Resize(test::RandomBytes(size_t(s.width) * s.height * c.channels, 2024), s, c.d, c.channels, c.mode);
    ASSERT_EQ(r.status, ippStsNoErr);
    uint32_t digest = 2166136261u;
    // The XOR comes before the multiplication, as FNV-1a requires, and the unsigned product wraps
    // modulo 2^32. The result depends on the order of the bytes, so swapped pixels change it too.
    for (uint8_t b : r.bytes) digest = (digest ^ b) * 16777619u;
    EXPECT_EQ(digest, c.digest) << "C" << c.channels << " mode " << c.mode << " into " << c.d.width << "x"
                                << c.d.height << ": 0x" << std::hex << digest;
  }
}

// A 0/255 step overshoots in cubic and Lanczos; every output byte is the
// reference clamped to 0..255 (within 1), exactly 0 or 255 where the
// reference leaves that range, also in the last bytes of each row, which
// the vector passes leave to the scalar tail (rows of 21, 39 and 66 bytes).
TEST(ResizeSqrPixel, StepClampsToExactlyZeroAnd255InTheRowTails) {
  constexpr int32_t kLength = 16, kScaled = 27;
  std::vector<double> step(kLength, 0.0);
  // The lower eight samples are 0 and the upper eight 255, so the edge lies in the middle, far
  // from the repeated border samples.
  for (int32_t i = kLength / 2; i < kLength; ++i) step[i] = 255;
  for (int32_t mode : {ippCubic, ippLanczos})
    for (int32_t width : {7, 13, 22})
      for (bool vertical : {true, false}) {
        // The step runs down the rows (or along them) of a width x 16 image.
        const IppiSize s = vertical ? IppiSize{width, kLength} : IppiSize{kLength, width};
        // In the vertical case `width` is the row length and gives the uneven byte counts; in the
        // horizontal case it is the number of rows, each 27 pixels long.
        const IppiSize d = vertical ? IppiSize{width, kScaled} : IppiSize{kScaled, width};
        std::vector<uint8_t> src(size_t(s.width) * s.height * 3);
        for (int32_t y = 0; y < s.height; ++y)
          for (int32_t x = 0; x < s.width; ++x)
            for (int c = 0; c < 3; ++c)
              src[(size_t(y) * s.width + x) * 3 + c] = uint8_t(step[vertical ? y : x]);
        const Resized r = Resize(src, s, d, 3, mode);
        ASSERT_EQ(r.status, ippStsNoErr);
        int32_t clamped = 0;
        for (int32_t p = 0; p < kScaled; ++p) {
          // The reference is left unclamped so that the branches below can see how far it
          // overshoots. With cubic at phase 0.5, three taps on 0 and the last on 255 give -255 /
          // 16, about -15.9, which must come out as 0.
          const double ref = ReferenceSample(step, double(kScaled) / kLength, p, mode);
          for (int32_t q = 0; q < width; ++q)
            for (int c = 0; c < 3; ++c) {
              const int32_t x = vertical ? q : p, y = vertical ? p : q;
              const uint8_t got = r.bytes[(size_t(y) * d.width + x) * 3 + c];
              const auto where = ::testing::Message()
                                 << "mode " << mode << " width " << width << (vertical ? " row " : " column ")
                                 << p << " at " << q;
              // Beyond one whole unit outside the range, rounding differences cannot bring the
              // value back, so equality is demanded. Between the limits a difference of 1 is
              // allowed.
              if (ref < -1) {
                ASSERT_EQ(got, 0) << where;
              } else if (ref > 256) {
                ASSERT_EQ(got, 255) << where;
              } else {
                ASSERT_NEAR(got, std::clamp(ref, 0.0, 255.0), 1.0) << where;
              }
            }
          // Adds at most one for each destination position, whatever the width, because the
          // reference is the same across the step.
          clamped += ref < -1 || ref > 256;
        }
        EXPECT_GE(clamped, 2) << "the step overshoots on both sides";
      }
}

// ---- rotation -------------------------------------------------------------

TEST(Rotate, StatusesAndClippedRegions) {
  // Unlike the resize, which rejects a negative origin as a size error, the rotation clips its
  // regions. They fail only when empty or when nothing of them is left inside the image. An empty
  // region keeps the size error even where it also lies outside.
  const IppiSize size{8, 8};
  const IppiRect whole{0, 0, 8, 8};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    bool nullSrc, nullDst;
    IppiSize size;
    IppiRect srcRoi, dstRoi;
    double angle;
    int32_t interpolation;
    IppStatus expected;
  } cases[] = {
      {"null source", true, false, size, whole, whole, 10, 2, ippStsNullPtrErr},
      {"null destination", false, true, size, whole, whole, 10, 2, ippStsNullPtrErr},
      {"empty image", false, false, {0, 8}, whole, whole, 10, 2, ippStsSizeErr},
      {"empty source region", false, false, size, {0, 0, 0, 8}, whole, 10, 2, ippStsSizeErr},
      {"empty source region left of the image",
       false,
       false,
       size,
       {-9, 0, 0, 8},
       whole,
       10,
       2,
       ippStsSizeErr},
      {"empty destination region", false, false, size, whole, {0, 0, 8, -1}, 10, 2, ippStsSizeErr},
      {"NaN angle", false, false, size, whole, whole, nan, 2, ippStsAngleErr},
      {"infinite angle", false, false, size, whole, whole, HUGE_VAL, 2, ippStsAngleErr},
      {"unknown interpolation", false, false, size, whole, whole, 10, 16, ippStsInterpolationErr},
      {"source region right of and below the image",
       false,
       false,
       size,
       {9, 9, 2, 2},
       whole,
       10,
       2,
       ippStsWrongIntersectROI},
      {"source region left of the image",
       false,
       false,
       size,
       {-20, 0, 4, 8},
       whole,
       10,
       2,
       ippStsWrongIntersectROI},
      {"source region above the image",
       false,
       false,
       size,
       {0, -8, 8, 8},
       whole,
       10,
       2,
       ippStsWrongIntersectROI},
      {"source region ending at the origin",
       false,
       false,
       size,
       {-4, -4, 4, 4},
       whole,
       10,
       2,
       ippStsWrongIntersectROI},
      {"source region at INT32_MIN",
       false,
       false,
       size,
       {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
       whole,
       10,
       2,
       ippStsWrongIntersectROI},
      {"destination region above and left of the image",
       false,
       false,
       size,
       whole,
       {-8, -8, 8, 8},
       10,
       2,
       ippStsWrongIntersectROI},
  };
  ForEachCpuLevel([&](int) {
    for (const Case& c : cases)
      for (auto fn : {&ippiRotate_8u_C3R, &ippiRotate_8u_C4R}) {
        // Fresh buffers for each call, so a stray write by one case cannot be blamed on the next.
        std::vector<uint8_t> src(8 * 8 * 4, 1), dst(8 * 8 * 4, 9);
        EXPECT_EQ((*fn)(c.nullSrc ? nullptr : src.data(), c.size, 32, c.srcRoi,
                        c.nullDst ? nullptr : dst.data(), 32, c.dstRoi, c.angle, 0, 0, c.interpolation),
                  c.expected)
            << c.what;
        EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 9)) << c.what << ": nothing written";
      }
  });
  double xs = 0, ys = 0;
  // ippiAddRotateShift has its own checks, and both output pointers are required.
  EXPECT_EQ(ippiAddRotateShift(1, 1, 30, nullptr, &ys), ippStsNullPtrErr);
  EXPECT_EQ(ippiAddRotateShift(1, 1, nan, &xs, &ys), ippStsAngleErr);

  // Regions that reach above or left of their image are clipped to it: the
  // same pixels as the clipped region.
  const auto src = test::RandomBytes(8 * 8 * 3, 12);
  struct Clip {
    // The clipped rectangles are worked out by hand: {-3, -2, 8, 8} ends at (5, 6) and leaves {0,
    // 0, 5, 6}. The INT32_MAX row ends at column 8 and row 4, so it leaves the 8x4 upper part. The
    // destination image has no size argument, hence its width is cut on the left only, from 1000
    // to 999.
    IppiRect srcRoi, dstRoi, srcClipped, dstClipped;
  } clips[] = {
      {{-3, -2, 8, 8}, whole, {0, 0, 5, 6}, whole},
      {whole, {-3, -2, 8, 8}, whole, {0, 0, 5, 6}},
      {{8 - INT32_MAX, -5, INT32_MAX, 9}, {-1, 2, 1000, 5}, {0, 0, 8, 4}, {0, 2, 999, 5}},
  };
  ForEachCpuLevel([&](int) {
    for (const Clip& c : clips) {
      std::vector<uint8_t> a(8 * 8 * 3, 9), b(8 * 8 * 3, 9);
      ASSERT_EQ(
          ippiRotate_8u_C3R(src.data(), size, 24, c.srcRoi, a.data(), 24, c.dstRoi, 90, 0, 8, ippNearest),
          ippStsNoErr);
      ASSERT_EQ(ippiRotate_8u_C3R(src.data(), size, 24, c.srcClipped, b.data(), 24, c.dstClipped, 90, 0, 8,
                                  ippNearest),
                ippStsNoErr);
      EXPECT_EQ(a, b);
      // Without this, two calls that wrote nothing would count as equal.
      EXPECT_NE(a, std::vector<uint8_t>(a.size(), 9));
    }
  });
}

// Quarter turns about the centre move whole pixels, in every interpolation.
TEST(Rotate, QuarterTurnsAboutTheCentreAreExact) {
  const int32_t w = 10, h = 6;
  const auto src = test::RandomBytes(size_t(w) * h * 3, 9);
  struct Turn {
    // Angles outside 0..360 must act like their remainder: 450 is one quarter turn, -90 is three
    // and -180 is two.
    double angle;
    int32_t quarter;  // 1 = 90 degrees
  } turns[] = {{90, 1}, {180, 2}, {270, 3}, {-90, 3}, {450, 1}, {-180, 2}};
  ForEachCpuLevel([&](int) {
    for (const Turn& t : turns)
      for (int32_t mode : {ippNearest, ippLinear, ippCubic}) {
        double xs = 0, ys = 0;
        // The shift has to be computed for the same angle as the rotation, otherwise the turn is
        // not about the centre and the pixels no longer fall on the grid.
        ASSERT_EQ(ippiAddRotateShift(w * 0.5, h * 0.5, t.angle, &xs, &ys), ippStsNoErr);
        GuardedBuffer dst(size_t(w) * h * 3, 0xEE);
        ASSERT_EQ(ippiRotate_8u_C3R(src.data(), {w, h}, w * 3, {0, 0, w, h}, dst.data(), w * 3, {0, 0, w, h},
                                    t.angle, xs, ys, mode),
                  ippStsNoErr);
        ASSERT_TRUE(dst.Intact());
        for (int32_t Y = 0; Y < h; ++Y)
          for (int32_t X = 0; X < w; ++X) {
            // Inverse of the turn about (w/2, h/2) on pixel centres.
            const double dx = X + 0.5 - w * 0.5, dy = Y + 0.5 - h * 0.5;
            // Offset of the source pixel from the centre. For 90 degrees, destination (2, 0) has
            // dx = -2.5 and dy = -2.5, so u = 2.5 and v = -2.5, which is source pixel (7, 0).
            // Destination (0, 0) leads to source row -2 and stays unwritten.
            double u = 0, v = 0;
            switch (t.quarter) {
              case 1:
                u = -dy, v = dx;
                break;
              case 2:
                u = -dx, v = -dy;
                break;
              case 3:
                u = dy, v = -dx;
                break;
            }
            // Width and height are both even, so these come out as whole numbers and no
            // interpolation is involved. Sizes of which only one is odd would put quarter turns
            // halfway between pixels, and the exact comparison would fail.
            const double sx = u + w * 0.5 - 0.5, sy = v + h * 0.5 - 0.5;
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            for (int c = 0; c < 3; ++c) {
              const uint8_t got = dst[(size_t(Y) * w + X) * 3 + c];
              if (inside)
                ASSERT_EQ(got, src[(size_t(sy) * w + size_t(sx)) * 3 + c])
                    << t.angle << " mode " << mode << " at " << X << "," << Y;
              else
                ASSERT_EQ(got, 0xEE) << t.angle << " leaves " << X << "," << Y;
            }
          }
      }
  });
}

TEST(Rotate, UniformImageAndUntouchedCorners) {
  const int32_t w = 40, h = 30;
  std::vector<uint8_t> src(size_t(w) * h * 4);
  // The channels hold 10, 70, 130 and 190, none of them equal to the fill 0xEE, so written and
  // unwritten pixels cannot be confused.
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(10 + 60 * (i % 4));
  ForEachCpuLevel([&](int) {
    for (int32_t mode : {ippNearest, ippLinear, ippCubic}) {
      double xs = 0, ys = 0;
      ippiAddRotateShift(w * 0.5, h * 0.5, 45, &xs, &ys);
      GuardedBuffer dst(src.size(), 0xEE);
      ASSERT_EQ(ippiRotate_8u_C4R(src.data(), {w, h}, w * 4, {0, 0, w, h}, dst.data(), w * 4, {0, 0, w, h},
                                  45, xs, ys, mode),
                ippStsNoErr);
      ASSERT_TRUE(dst.Intact());
      // The corner lies (-19.5, -14.5) from the centre. Turned by 45 degrees, its components are
      // about 24.0 and 3.5 in size, and 24.0 exceeds both half extents, 20 and 15.
      EXPECT_EQ(dst[0], 0xEE) << "the corner has no source";
      const size_t centre = (size_t(h / 2) * w + w / 2) * 4;
      for (size_t i = 0; i < src.size(); i += 4) {
        // Skips pixels the rotation left alone. Any other pixel, including those along the slanted
        // edge, must have the full colour and no blend with the fill.
        if (dst[i] == 0xEE && dst[i + 1] == 0xEE) continue;
        for (int c = 0; c < 4; ++c) ASSERT_EQ(dst[i + c], uint8_t(10 + 60 * c)) << i;
      }
      // Proves that something was written, since the loop above would also accept an untouched
      // destination.
      EXPECT_EQ(dst[centre], 10);
    }
  });
}

TEST(Rotate, EveryLevelGivesTheBaselineBytes) {
  const int32_t w = 53, h = 37;
  // Sized for four channels and reused for three, where the rows are w * 3 bytes and the end of
  // the buffer is unused. The comparison still covers that end, so it has to stay alike at all
  // levels.
  const auto src = test::RandomBytes(size_t(w) * h * 4, 4);
  for (double angle : {30.0, -71.5, 90.0})
    for (int32_t mode : {ippNearest, ippLinear, ippCubic})
      for (int channels : {3, 4}) {
        std::vector<uint8_t> baseline;
        ForEachCpuLevel([&](int level) {
          double xs = 0, ys = 0;
          ippiAddRotateShift(w * 0.5, h * 0.5, angle, &xs, &ys);
          std::vector<uint8_t> dst(src.size(), 0);
          auto fn = channels == 3 ? &ippiRotate_8u_C3R : &ippiRotate_8u_C4R;
          ASSERT_EQ((*fn)(src.data(), {w, h}, w * channels, {0, 0, w, h}, dst.data(), w * channels,
                       {0, 0, w, h}, angle, xs, ys, mode),
                    ippStsNoErr);
          if (level == 0)
            baseline = dst;
          else
            ASSERT_EQ(dst, baseline) << "level " << level;
        });
      }
}

// ---- 4:2:2 ----------------------------------------------------------------

TEST(ResizeYUV422, StatusesIdentityAndDoubling) {
  const int32_t w = 8, h = 4;
  const auto src = test::RandomBytes(size_t(w) * h * 2, 8);
  ForEachCpuLevel([&](int) {
    // Large enough for the doubled image of 16x8 pixels, 256 bytes. The identity call fills the
    // first 64 of them.
    std::vector<uint8_t> dst(size_t(w) * h * 2 * 4, 0x11);
    const IppiRect whole{0, 0, w, h};
    EXPECT_EQ(ippiResizeYUV422_8u_C2R(nullptr, {w, h}, 16, whole, dst.data(), 16, {w, h}, 1, 1, 1),
              ippStsNullPtrErr);
    // Two neighbouring pixels share their chroma bytes, so an odd destination width such as 7 is
    // refused as a size error.
    EXPECT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 16, {7, h}, 1, 1, 1),
              ippStsSizeErr);
    EXPECT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 16, {w, 0}, 1, 1, 1),
              ippStsSizeErr);
    EXPECT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 16, {w, h}, 0, 1, 1),
              ippStsResizeFactorErr);
    EXPECT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 16, {w, h}, 1, 1, 2),
              ippStsInterpolationErr);
    // Looks at the destination once after the failing calls, and before the first successful one
    // writes to it.
    EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x11));

    ASSERT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 16, {w, h}, 1, 1, 1),
              ippStsNoErr);
    EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + src.size()), src);

    // Overwrites the identity result in the same buffer, now with rows of 32 bytes, so all 256
    // bytes are replaced.
    ASSERT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 32, {2 * w, 2 * h}, 2, 2, 1),
              ippStsNoErr);
    for (int32_t y = 0; y < 2 * h; ++y)
      for (int32_t x = 0; x < 2 * w; ++x) {
        const uint8_t* s = &src[size_t(y / 2) * 16];
        const uint8_t* d = &dst[size_t(y) * 32];
        // Luma sits in the even bytes and is taken from the nearest pixel on its own: x = 5 reads
        // source pixel 2.
        ASSERT_EQ(d[2 * x], s[2 * (x / 2)]) << "luma " << x << "," << y;
        // Destination pair x/2 has its centre at source pixel x/2 + 0.5: the
        // chroma of source pair (x / 2) / 2.
        const int32_t pair = (x / 2) / 2 * 2;
        // Chroma is chosen by pair, with one byte at the even and the other at the odd pixel.
        // Destination pixels 4 to 7 all use the source pair starting at pixel 2: even x reads byte
        // 5 and odd x byte 7. Choosing it by pixel, as for luma, would mix the two chroma bytes.
        ASSERT_EQ(d[2 * x + 1], s[2 * pair + 1 + ((x & 1) ? 2 : 0)]) << "chroma " << x << "," << y;
      }
  });
}

}  // namespace
}  // namespace fk::ipp
