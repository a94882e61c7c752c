#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "ipp/ipp.h"
#include "ipp/ipp.h"
#include "support/frames.h"

namespace fk::ipp {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;

constexpr int32_t kModes[] = {ippNearest, ippLinear, ippCubic, ippLanczos};

int32_t BufSize(IppiRect s, IppiRect d, int32_t channels, int32_t interpolation) {
  int32_t size = -1;
  EXPECT_EQ(ippiResizeGetBufSize(s, d, channels, interpolation, &size), ippStsNoErr);
  return size;
}

// A resize of a whole packed image into a packed dstRoi-sized image, with a
// work buffer of exactly the reported size and guard bytes around all three.
struct Resized {
  IppStatus status;
  std::vector<uint8_t> bytes;
};
Resized Resize(const std::vector<uint8_t>& src, IppiSize s, IppiSize d, int32_t channels,
               int32_t interpolation, double xShift = 0, double yShift = 0, uint8_t fill = 0x5C) {
  GuardedBuffer in(src.size());
  in.assign(src);
  GuardedBuffer out(size_t(d.width) * d.height * channels, fill);
  const IppiRect sr{0, 0, s.width, s.height}, dr{0, 0, d.width, d.height};
  GuardedBuffer work(size_t(BufSize(sr, dr, channels, interpolation)));
  auto fn = channels == 3 ? &ippiResizeSqrPixel_8u_C3R : &ippiResizeSqrPixel_8u_C4R;
  const IppStatus st = (*fn)(in.data(), s, s.width * channels, sr, out.data(), d.width * channels, dr,
                          double(d.width) / s.width, double(d.height) / s.height, xShift, yShift,
                          interpolation, work.data());
  EXPECT_TRUE(in.Intact() && out.Intact() && work.Intact());
  EXPECT_EQ(in.bytes(), src) << "the source is read only";
  return {st, out.bytes()};
}

TEST(ResizeSqrPixel, StatusesInOrderAndNothingWritten) {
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
  for (const Case& c : cases) {
    for (int channels : {3, 4}) {
      auto fn = channels == 3 ? &ippiResizeSqrPixel_8u_C3R : &ippiResizeSqrPixel_8u_C4R;
      EXPECT_EQ((*fn)(c.nullSrc ? nullptr : src.data(), c.size, 32, c.srcRoi,
                   c.nullDst ? nullptr : dst.data(), 32, c.dstRoi, c.fx, c.fy, 0, 0,
                   c.interpolation, c.nullBuf ? nullptr : buf.data()),
                c.expected)
          << c.what << " C" << channels;
      EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 9)) << c.what;
    }
  }
}

TEST(ResizeGetBufSize, StatusesAndSizes) {
  int32_t size = 77;
  const IppiRect r{0, 0, 16, 16};
  EXPECT_EQ(ippiResizeGetBufSize(r, r, 3, 2, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippiResizeGetBufSize({0, 0, 0, 16}, r, 3, 2, &size), ippStsSizeErr);
  EXPECT_EQ(ippiResizeGetBufSize(r, {0, 0, 16, 0}, 3, 2, &size), ippStsSizeErr);
  EXPECT_EQ(ippiResizeGetBufSize(r, r, 2, 2, &size), ippStsNumChannelsErr);
  EXPECT_EQ(ippiResizeGetBufSize(r, r, 3, 8, &size), ippStsInterpolationErr);
  EXPECT_EQ(size, 77) << "the size is written only on success";
  for (int32_t mode : kModes) {
    const int32_t small = BufSize(r, r, 3, mode);
    EXPECT_GT(small, 0);
    EXPECT_GT(BufSize(r, {0, 0, 64, 16}, 3, mode), small) << "wider rows need more";
    EXPECT_GE(BufSize(r, r, 4, mode), small);
  }
}

TEST(ResizeSqrPixel, UniformImageStaysUniformInEveryMode) {
  const IppiSize shapes[][2] = {{{37, 23}, {61, 17}}, {{1, 1}, {9, 5}}, {{2, 3}, {1, 1}},
                                {{5, 1}, {13, 4}}, {{640, 360}, {211, 97}}, {{16, 16}, {16, 16}}};
  for (int channels : {3, 4})
    for (int32_t mode : kModes)
      for (const auto& shape : shapes) {
        const IppiSize s = shape[0], d = shape[1];
        std::vector<uint8_t> src(size_t(s.width) * s.height * channels);
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(200 + i % channels * 27);
        const Resized r = Resize(src, s, d, channels, mode);
        ASSERT_EQ(r.status, ippStsNoErr);
        for (size_t i = 0; i < r.bytes.size(); ++i)
          ASSERT_EQ(r.bytes[i], uint8_t(200 + i % channels * 27))
              << "mode " << mode << " C" << channels << " " << s.width << "x" << s.height << " -> "
              << d.width << "x" << d.height << " at " << i;
      }
}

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
    const Resized r = Resize(src, s, s, 3, mode, 3.0, -2.0, 0x5C);
    ASSERT_EQ(r.status, ippStsNoErr);
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t x = 0; x < s.width; ++x)
        for (int c = 0; c < 3; ++c) {
          const int32_t sx = x - 3, sy = y + 2;
          const bool inside = sx >= 0 && sy < s.height;
          const uint8_t expected = inside ? src[(size_t(sy) * s.width + sx) * 3 + c] : 0x5C;
          ASSERT_EQ(r.bytes[(size_t(y) * s.width + x) * 3 + c], expected) << x << "," << y;
        }
  }
}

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
  std::vector<uint8_t> dst(10 * 6 * 3, 0x33);
  const IppiRect dr{2, 1, 6, 4};
  std::vector<uint8_t> buf(size_t(BufSize({0, 0, 12, 8}, dr, 3, ippCubic)));
  ASSERT_EQ(ippiResizeSqrPixel_8u_C3R(src.data(), s, 36, {0, 0, 12, 8}, dst.data(), 30, dr, 0.5,
                                      0.5, 0, 0, ippCubic, buf.data()),
            ippStsNoErr);
  // Written: the region's pixels whose centre maps inside the source,
  // (x + 0.5) / 0.5 < 12 and (y + 0.5) / 0.5 < 8.
  int32_t written = 0;
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
      const uint8_t* p = &dst[(size_t(y) * 10 + x) * 3];
      const bool untouched = p[0] == 0x33 && p[1] == 0x33 && p[2] == 0x33;
      if (!inside) {
        ASSERT_TRUE(untouched) << x << "," << y;
      }
      written += inside && !untouched;
    }
  EXPECT_GE(written, 10);
}

TEST(ResizeSqrPixel, EveryLevelGivesTheBaselineBytes) {
  struct Shape {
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
  std::mt19937 gen(12345);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  for (int round = 0; round < 150; ++round) {
    const int channels = pick(0, 1) ? 3 : 4;
    const int32_t mode = kModes[pick(0, 3)];
    const IppiSize s{pick(1, 40), pick(1, 30)};
    const IppiRect sr{pick(0, s.width - 1), pick(0, s.height - 1), pick(1, 45), pick(1, 35)};
    const IppiRect dr{pick(0, 5), pick(0, 5), pick(1, 70), pick(1, 50)};
    const int32_t srcStep = s.width * channels + pick(0, 3);
    const int32_t dstStep = (dr.x + dr.width) * channels + pick(0, 3);
    const double fx = std::uniform_real_distribution<double>(0.1, 4.0)(gen);
    const double fy = std::uniform_real_distribution<double>(0.1, 4.0)(gen);
    const double xs = std::uniform_real_distribution<double>(-20, 20)(gen);
    const double ys = std::uniform_real_distribution<double>(-20, 20)(gen);
    // The last row ends at the last pixel: no slack after the image.
    std::vector<uint8_t> src(size_t(srcStep) * (s.height - 1) + size_t(s.width) * channels);
    test::FillRandom(src.data(), src.size(), uint32_t(round));
    const size_t dstBytes = size_t(dstStep) * (dr.y + dr.height - 1) + size_t(dr.x + dr.width) * channels;
    std::vector<uint8_t> baseline;
    ForEachCpuLevel([&](int level) {
      std::vector<uint8_t> dst(dstBytes, 0x3C);
      std::vector<uint8_t> buf(size_t(BufSize(sr, dr, channels, mode)));
      auto fn = channels == 3 ? &ippiResizeSqrPixel_8u_C3R : &ippiResizeSqrPixel_8u_C4R;
      const IppStatus st = (*fn)(src.data(), s, srcStep, sr, dst.data(), dstStep, dr, fx, fy, xs, ys, mode, buf.data());
      ASSERT_TRUE(st == ippStsNoErr || st == ippStsWrongIntersectROI) << st;
      if (level == 0)
        baseline = dst;
      else
        ASSERT_EQ(dst, baseline) << "round " << round << " level " << level;
    });
  }
}

// ---- rotation -------------------------------------------------------------

TEST(Rotate, Statuses) {
  std::vector<uint8_t> src(8 * 8 * 4, 1), dst(8 * 8 * 4, 9);
  const IppiRect whole{0, 0, 8, 8};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (auto fn : {&ippiRotate_8u_C3R, &ippiRotate_8u_C4R}) {
    EXPECT_EQ((*fn)(nullptr, {8, 8}, 32, whole, dst.data(), 32, whole, 10, 0, 0, 2), ippStsNullPtrErr);
    EXPECT_EQ((*fn)(src.data(), {8, 8}, 32, whole, nullptr, 32, whole, 10, 0, 0, 2), ippStsNullPtrErr);
    EXPECT_EQ((*fn)(src.data(), {0, 8}, 32, whole, dst.data(), 32, whole, 10, 0, 0, 2), ippStsSizeErr);
    EXPECT_EQ((*fn)(src.data(), {8, 8}, 32, {0, 0, 0, 8}, dst.data(), 32, whole, 10, 0, 0, 2), ippStsSizeErr);
    EXPECT_EQ((*fn)(src.data(), {8, 8}, 32, whole, dst.data(), 32, {0, 0, 8, -1}, 10, 0, 0, 2), ippStsSizeErr);
    EXPECT_EQ((*fn)(src.data(), {8, 8}, 32, whole, dst.data(), 32, whole, nan, 0, 0, 2), ippStsAngleErr);
    EXPECT_EQ((*fn)(src.data(), {8, 8}, 32, whole, dst.data(), 32, whole, HUGE_VAL, 0, 0, 2), ippStsAngleErr);
    EXPECT_EQ((*fn)(src.data(), {8, 8}, 32, whole, dst.data(), 32, whole, 10, 0, 0, 16), ippStsInterpolationErr);
    EXPECT_EQ((*fn)(src.data(), {8, 8}, 32, {9, 9, 2, 2}, dst.data(), 32, whole, 10, 0, 0, 2),
              ippStsWrongIntersectROI);
    EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 9));
  }
  double xs = 0, ys = 0;
  EXPECT_EQ(ippiAddRotateShift(1, 1, 30, nullptr, &ys), ippStsNullPtrErr);
  EXPECT_EQ(ippiAddRotateShift(1, 1, nan, &xs, &ys), ippStsAngleErr);
}

// Quarter turns about the centre move whole pixels, in every interpolation.
TEST(Rotate, QuarterTurnsAboutTheCentreAreExact) {
  const int32_t w = 10, h = 6;
  const auto src = test::RandomBytes(size_t(w) * h * 3, 9);
  struct Turn {
    double angle;
    int32_t quarter;  // 1 = 90 degrees
  } turns[] = {{90, 1}, {180, 2}, {270, 3}, {-90, 3}, {450, 1}, {-180, 2}};
  for (const Turn& t : turns)
    for (int32_t mode : {ippNearest, ippLinear, ippCubic}) {
      double xs = 0, ys = 0;
      ASSERT_EQ(ippiAddRotateShift(w * 0.5, h * 0.5, t.angle, &xs, &ys), ippStsNoErr);
      GuardedBuffer dst(size_t(w) * h * 3, 0xEE);
      ASSERT_EQ(ippiRotate_8u_C3R(src.data(), {w, h}, w * 3, {0, 0, w, h}, dst.data(), w * 3,
                                  {0, 0, w, h}, t.angle, xs, ys, mode),
                ippStsNoErr);
      ASSERT_TRUE(dst.Intact());
      for (int32_t Y = 0; Y < h; ++Y)
        for (int32_t X = 0; X < w; ++X) {
          // Inverse of the turn about (w/2, h/2) on pixel centres.
          const double dx = X + 0.5 - w * 0.5, dy = Y + 0.5 - h * 0.5;
          double u = 0, v = 0;
          switch (t.quarter) {
            case 1: u = -dy, v = dx; break;
            case 2: u = -dx, v = -dy; break;
            case 3: u = dy, v = -dx; break;
          }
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
}

TEST(Rotate, UniformImageAndUntouchedCorners) {
  const int32_t w = 40, h = 30;
  std::vector<uint8_t> src(size_t(w) * h * 4);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(10 + 60 * (i % 4));
  for (int32_t mode : {ippNearest, ippLinear, ippCubic}) {
    double xs = 0, ys = 0;
    ippiAddRotateShift(w * 0.5, h * 0.5, 45, &xs, &ys);
    GuardedBuffer dst(src.size(), 0xEE);
    ASSERT_EQ(ippiRotate_8u_C4R(src.data(), {w, h}, w * 4, {0, 0, w, h}, dst.data(), w * 4,
                                {0, 0, w, h}, 45, xs, ys, mode),
              ippStsNoErr);
    ASSERT_TRUE(dst.Intact());
    EXPECT_EQ(dst[0], 0xEE) << "the corner has no source";
    const size_t centre = (size_t(h / 2) * w + w / 2) * 4;
    for (size_t i = 0; i < src.size(); i += 4) {
      if (dst[i] == 0xEE && dst[i + 1] == 0xEE) continue;
      for (int c = 0; c < 4; ++c) ASSERT_EQ(dst[i + c], uint8_t(10 + 60 * c)) << i;
    }
    EXPECT_EQ(dst[centre], 10);
  }
}

TEST(Rotate, EveryLevelGivesTheBaselineBytes) {
  const int32_t w = 53, h = 37;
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
  std::vector<uint8_t> dst(size_t(w) * h * 2 * 4, 0x11);
  const IppiRect whole{0, 0, w, h};
  EXPECT_EQ(ippiResizeYUV422_8u_C2R(nullptr, {w, h}, 16, whole, dst.data(), 16, {w, h}, 1, 1, 1), ippStsNullPtrErr);
  EXPECT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 16, {7, h}, 1, 1, 1), ippStsSizeErr);
  EXPECT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 16, {w, 0}, 1, 1, 1), ippStsSizeErr);
  EXPECT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 16, {w, h}, 0, 1, 1), ippStsResizeFactorErr);
  EXPECT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 16, {w, h}, 1, 1, 2), ippStsInterpolationErr);
  EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x11));

  ASSERT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 16, {w, h}, 1, 1, 1), ippStsNoErr);
  EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + src.size()), src);

  ASSERT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {w, h}, 16, whole, dst.data(), 32, {2 * w, 2 * h}, 2, 2, 1),
            ippStsNoErr);
  for (int32_t y = 0; y < 2 * h; ++y)
    for (int32_t x = 0; x < 2 * w; ++x) {
      const uint8_t* s = &src[size_t(y / 2) * 16];
      const uint8_t* d = &dst[size_t(y) * 32];
      ASSERT_EQ(d[2 * x], s[2 * (x / 2)]) << "luma " << x << "," << y;
      // Destination pair x/2 has its centre at source pixel x/2 + 0.5: the
      // chroma of source pair (x / 2) / 2.
      const int32_t pair = (x / 2) / 2 * 2;
      ASSERT_EQ(d[2 * x + 1], s[2 * pair + 1 + ((x & 1) ? 2 : 0)]) << "chroma " << x << "," << y;
    }
}

}  // namespace
}  // namespace fk::ipp
