// The grey conversion, the duplication of grey pixels into three bytes and
// the saturating subtraction, at every dispatch level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ipp/ipp.h"
#include "support/frames.h"

namespace fk::ipp {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;
using test::RandomBytes;

// Widths around the 16- and 32-pixel blocks, with rows of their own steps.
constexpr int32_t kWidths[] = {1, 2, 15, 16, 17, 31, 32, 33, 47, 100};

TEST(ColorToGray, WeightedSumOfEveryPixel) {
  const float weightSets[][3] = {{0.114f, 0.587f, 0.299f}, {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f},
                                 {-0.25f, 0.75f, 0.1f},    {1.0f, 1.0f, 1.0f}, {0.999f, -1.0f, 0.0f}};
  for (const auto& coeffs : weightSets)
    for (const int32_t width : kWidths) {
      const int32_t height = 3, srcStep = 3 * width + 5, dstStep = width + 3;
      const std::vector<uint8_t> src = RandomBytes(size_t(srcStep * height), uint32_t(width));
      int32_t k[3];
      for (int c = 0; c < 3; ++c) k[c] = int32_t(double(coeffs[c]) * 32768.0 + 0.5);
      ForEachCpuLevel([&](int) {
        GuardedBuffer dst(size_t(dstStep * height), 0xCC);
        ASSERT_EQ(ippiColorToGray_8u_C3C1R(src.data(), srcStep, dst.data(), dstStep, {width, height}, coeffs),
                  ippStsNoErr);
        ASSERT_TRUE(dst.Intact());
        for (int32_t y = 0; y < height; ++y)
          for (int32_t x = 0; x < dstStep; ++x) {
            int want = 0xCC;
            if (x < width) {
              const uint8_t* p = &src[size_t(y * srcStep + 3 * x)];
              const int64_t g =
                  (int64_t(k[0]) * p[0] + int64_t(k[1]) * p[1] + int64_t(k[2]) * p[2] + 16384) >> 15;
              want = int(std::clamp<int64_t>(g, 0, 255));
            }
            ASSERT_EQ(int(dst[size_t(y * dstStep + x)]), want)
                << "width " << width << " (" << x << ", " << y << ") weights " << coeffs[0];
          }
      });
    }
}

TEST(DupC1C3, EveryByteIntoThree) {
  for (const int32_t width : kWidths) {
    const int32_t height = 2, srcStep = width + 1, dstStep = 3 * width + 2;
    const std::vector<uint8_t> src = RandomBytes(size_t(srcStep * height), uint32_t(width));
    ForEachCpuLevel([&](int) {
      GuardedBuffer dst(size_t(dstStep * height), 0xCC);
      ASSERT_EQ(ippiDup_8u_C1C3R(src.data(), srcStep, dst.data(), dstStep, {width, height}), ippStsNoErr);
      ASSERT_TRUE(dst.Intact());
      for (int32_t y = 0; y < height; ++y)
        for (int32_t b = 0; b < dstStep; ++b)
          ASSERT_EQ(dst[size_t(y * dstStep + b)], b < 3 * width ? src[size_t(y * srcStep + b / 3)] : 0xCC);
    });
  }
}

TEST(SubC3, SaturatedScaledDifference) {
  for (const int32_t scale : {0, 1, 2, 8, 9, 31, -1, -3, -8, -40})
    for (const int32_t width : kWidths) {
      const int32_t height = 2, step = 3 * width + 1;
      const std::vector<uint8_t> a = RandomBytes(size_t(step * height), 1),
                                 b = RandomBytes(size_t(step * height), 2);
      ForEachCpuLevel([&](int) {
        GuardedBuffer d(b.size());
        d.assign(b);
        ASSERT_EQ(ippiSub_8u_C3IRSfs(a.data(), step, d.data(), step, {width, height}, scale), ippStsNoErr);
        ASSERT_TRUE(d.Intact());
        for (size_t i = 0; i < b.size(); ++i) {
          if (int32_t(i % size_t(step)) >= 3 * width) {
            ASSERT_EQ(d[i], b[i]);
            continue;
          }
          const int v = std::max(0, b[i] - a[i]);
          int want;
          if (scale >= 0) {
            // Half to even: v / 2^scale as a double is exact here.
            const double q = scale > 30 ? 0 : v / double(int64_t(1) << scale);
            want = int(std::nearbyint(q));
          } else {
            want = scale <= -8 ? (v ? 255 : 0) : std::min(255, v << -scale);
          }
          ASSERT_EQ(int(d[i]), std::min(want, 255)) << "scale " << scale << " byte " << i;
        }
      });
    }
}

TEST(GreyOperations, NullPointersThenSizes) {
  uint8_t buf[64] = {};
  const float coeffs[3] = {0.3f, 0.3f, 0.3f};
  EXPECT_EQ(ippiColorToGray_8u_C3C1R(buf, 3, buf, 1, {1, 1}, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippiColorToGray_8u_C3C1R(nullptr, 3, buf, 1, {0, 1}, coeffs), ippStsNullPtrErr);
  EXPECT_EQ(ippiColorToGray_8u_C3C1R(buf, 3, buf, 1, {1, 0}, coeffs), ippStsSizeErr);
  EXPECT_EQ(ippiDup_8u_C1C3R(buf, 1, nullptr, 3, {1, 1}), ippStsNullPtrErr);
  EXPECT_EQ(ippiDup_8u_C1C3R(buf, 1, buf, 3, {-1, 1}), ippStsSizeErr);
  EXPECT_EQ(ippiSub_8u_C3IRSfs(nullptr, 3, buf, 3, {1, 1}, 0), ippStsNullPtrErr);
  EXPECT_EQ(ippiSub_8u_C3IRSfs(buf, 3, buf, 3, {1, INT32_MIN}, 0), ippStsSizeErr);
}

}  // namespace
}  // namespace fk::ipp
