// The image operations of the effects and the keys: the 3x3 sharpen, the
// colour-key composition and the two-image mirror of three-byte pixels,
// against plain references at every dispatch level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ipp/ipp.h"
#include "support/frames.h"

namespace fk::ipp {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;
using test::RandomBytes;

// Widths on both sides of the 16- and 32-pixel (and 16- and 32-byte) blocks
// and of their tails.
const int32_t kWidths[] = {1, 2, 3, 5, 6, 10, 11, 15, 16, 17, 21, 31, 32, 33, 47, 48, 64, 65, 97};

// (16 c - s) / 8 in double, rounded to nearest with ties to even, clamped.
uint8_t SharpenReference(int c, int s) {
  // nearbyint follows the current rounding mode, which by default sends ties to the even
  // neighbour. std::round would turn 2.5 into 3 and disagree with the expected 2 for centre 2 and
  // neighbour sum 12.
  const double v = std::nearbyint((16.0 * c - s) / 8.0);
  // The clamp has to come before the conversion, because converting a double outside 0..255 to
  // uint8_t is undefined.
  return uint8_t(std::clamp(v, 0.0, 255.0));
}

// The sharpen of the roi at pixel (1, 1) of an image of (w + 2) x (h + 2)
// pixels with row step `step`, into a copy of `dst`.
std::vector<uint8_t> ReferenceSharpen(const std::vector<uint8_t>& src, std::vector<uint8_t> dst, int32_t step,
                                      int32_t w, int32_t h) {
  // The loops leave out the one-pixel border, which keeps the bytes of `dst`. Comparing whole
  // buffers therefore also proves that the border was not written.
  for (int32_t y = 1; y <= h; ++y)
    for (int32_t x = 1; x <= w; ++x)
      for (int c = 0; c < 3; ++c) {
        // Neighbours come from `src` and not from the copy being filled, so pixels already
        // sharpened never feed into later ones.
        const auto at = [&](int32_t yy, int32_t xx) { return int(src[size_t(yy) * step + 3 * size_t(xx) + c]); };
        int s = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (dy != 0 || dx != 0) s += at(y + dy, x + dx);
        dst[size_t(y) * step + 3 * size_t(x) + c] = SharpenReference(at(y, x), s);
      }
  return dst;
}

TEST(Sharpen, MatchesTheRuleAtEveryLevel) {
  ForEachCpuLevel([](int) {
    for (const int32_t w : kWidths)
      for (const int32_t h : {1, 2, 5}) {
        // Names the failing size, as one test body covers all the widths and heights.
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        // Rows of exactly the image's pixels plus a few bytes, so that a read
        // past the border shows in the sanitizer build.
        const int32_t step = 3 * (w + 2) + 2;
        const size_t bytes = size_t(step) * (h + 2);
        GuardedBuffer src(bytes), dst(bytes);
        src.assign(RandomBytes(bytes, uint32_t(w * 7 + h)));
        dst.assign(RandomBytes(bytes, uint32_t(w * 7 + h + 1)));
        // Has to run before the call under test: the reference takes its border and padding bytes
        // from the random contents `dst` has now.
        const auto want = ReferenceSharpen(src.bytes(), dst.bytes(), step, w, h);
        // Offset step + 3 is pixel (1, 1), so the filter finds a full ring of neighbours around
        // each roi pixel. For w = 1 and h = 1 the step is 11, the buffer 33 bytes, and the roi
        // pixel starts at byte 14.
        ASSERT_EQ(ippiFilterSharpen_8u_C3R(src.data() + step + 3, step, dst.data() + step + 3, step, {w, h}),
                  ippStsNoErr);
        EXPECT_EQ(dst.bytes(), want);
        EXPECT_TRUE(src.Intact() && dst.Intact());
      }
  });
}

TEST(Sharpen, RoundsHalvesToEvenAndClamps) {
  // A 1-pixel roi in a 3x3 image: the centre c and eight neighbours n give
  // (16c - 8n) / 8 = 2c - n.
  struct Case {
    int centre, ring;  // ring: neighbour values, all alike except `odd`
    // With an odd neighbour the sum s is 7 * ring + odd. For {2, 1, 5} that is 7 + 5 = 12. Zero
    // would be a valid pixel value, hence -1 as the marker.
    int odd;           // one neighbour of this value instead (-1: none)
    uint8_t expected;
  } cases[] = {
      {100, 100, -1, 100}, {255, 0, -1, 255}, {0, 255, -1, 0}, {200, 10, -1, 255},
      {1, 0, 4, 2},    // 12 / 8 = 1.5 -> 2
      {2, 1, 5, 2},    // (32 - 12) / 8 = 2.5 -> 2
      {3, 0, 4, 6},    // (48 - 4) / 8 = 5.5 -> 6
      {1, 1, 5, 0},    // (16 - 12) / 8 = 0.5 -> 0
  };
  ForEachCpuLevel([&](int) {
    for (const Case& c : cases) {
      std::vector<uint8_t> img(27);
      // Pixel 4 is the middle of the nine. With a row step of 9 bytes it starts at byte 9 + 3 =
      // 12, the offset passed to the filter.
      for (int p = 0; p < 9; ++p)
        for (int k = 0; k < 3; ++k) img[size_t(3 * p + k)] = uint8_t(p == 4 ? c.centre : c.ring);
      if (c.odd >= 0)
        for (int k = 0; k < 3; ++k) img[size_t(k)] = uint8_t(c.odd);
      std::vector<uint8_t> out(27, 0x77);
      ASSERT_EQ(ippiFilterSharpen_8u_C3R(img.data() + 12, 9, out.data() + 12, 9, {1, 1}), ippStsNoErr);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(out[size_t(12 + k)], c.expected) << c.centre << " " << c.odd;
      // Bytes 11 and 15 flank the single output pixel at 12..14, so a write one byte too wide on
      // either side shows.
      EXPECT_EQ(out[11], 0x77);
      EXPECT_EQ(out[15], 0x77);
    }
  });
}

// A key colour, a near miss in each byte, and random pixels.
std::vector<uint8_t> KeyedImage(size_t pixels, const uint8_t key[3], uint32_t seed) {
  std::vector<uint8_t> img = RandomBytes(3 * pixels, seed);
  const std::vector<uint8_t> pick = RandomBytes(pixels, seed + 1);
  for (size_t p = 0; p < pixels; ++p) {
    // Values below 96 out of 256 give about three eighths exact key pixels, the next 32 about one
    // eighth near misses, and the rest stay random.
    if (pick[p] < 96) std::memcpy(&img[3 * p], key, 3);
    if (pick[p] >= 96 && pick[p] < 128) {
      std::memcpy(&img[3 * p], key, 3);
      // The XOR mask is 1..7 and never 0, so the chosen byte always differs from the key. A pick
      // of 100 changes byte 100 % 3 = 1 by 1 + 100 % 7 = 3, for example 0x97 to 0x94.
      img[3 * p + pick[p] % 3] ^= uint8_t(1 + pick[p] % 7);
    }
  }
  return img;
}

TEST(ColorKey, MatchesTheRuleAtEveryLevelAlsoInPlace) {
  const uint8_t key[3] = {0x21, 0x97, 0x36};
  ForEachCpuLevel([&](int) {
    for (const int32_t w : kWidths)
      for (const int32_t h : {1, 3}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        // Three different steps make a mix-up of rows visible: for w = 5 they are 16, 20 and 15
        // bytes. The destination has no padding, so one byte too many in its last row reaches the
        // guard.
        const int32_t step1 = 3 * w + 1, step2 = 3 * w + 5, stepD = 3 * w;
        std::vector<uint8_t> src1 = RandomBytes(size_t(step1) * h, uint32_t(w));
        for (int32_t y = 0; y < h; ++y) {
          // Each row is built with its own seed and copied over the random bytes, leaving the
          // padding byte at the row end random.
          const auto row = KeyedImage(size_t(w), key, uint32_t(w + y));
          std::copy(row.begin(), row.end(), src1.begin() + ptrdiff_t(step1) * y);
        }
        const std::vector<uint8_t> src2 = RandomBytes(size_t(step2) * h, uint32_t(w + 50));
        GuardedBuffer dst(size_t(stepD) * h, 0x11);
        std::vector<uint8_t> want = dst.bytes();
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = &src1[size_t(y) * step1 + 3 * size_t(x)];
            // A pixel counts as a hit when all three bytes equal the key; one differing byte keeps
            // the pixel of the first source.
            const bool hit = std::equal(p, p + 3, key);
            const uint8_t* from = hit ? &src2[size_t(y) * step2 + 3 * size_t(x)] : p;
            std::memcpy(&want[size_t(y) * stepD + 3 * size_t(x)], from, 3);
          }
        ASSERT_EQ(ippiCompColorKey_8u_C3R(src1.data(), step1, src2.data(), step2, dst.data(), stepD, {w, h}, key),
                  ippStsNoErr);
        EXPECT_EQ(dst.bytes(), want);
        EXPECT_TRUE(dst.Intact());

        // Into either source, with that source's step.
        std::vector<uint8_t> over1 = src1, over2 = src2;
        ASSERT_EQ(ippiCompColorKey_8u_C3R(over1.data(), step1, src2.data(), step2, over1.data(), step1, {w, h}, key),
                  ippStsNoErr);
        ASSERT_EQ(ippiCompColorKey_8u_C3R(src1.data(), step1, over2.data(), step2, over2.data(), step2, {w, h}, key),
                  ippStsNoErr);
        // Rows are compared one by one over 3 * w bytes, because the steps of the sources differ
        // from stepD and their padding is not part of the result.
        for (int32_t y = 0; y < h; ++y) {
          EXPECT_EQ(0, std::memcmp(&over1[size_t(y) * step1], &want[size_t(y) * stepD], 3 * size_t(w)));
          EXPECT_EQ(0, std::memcmp(&over2[size_t(y) * step2], &want[size_t(y) * stepD], 3 * size_t(w)));
        }
      }
  });
}

std::vector<uint8_t> ReferenceMirror(const std::vector<uint8_t>& src, std::vector<uint8_t> dst, int32_t srcStep,
                                     int32_t dstStep, IppiSize s, int axis) {
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x) {
      // Axis 0 reverses the rows and axis 1 the columns: with width 3, column 0 takes source
      // column 2. Pixels move as whole triples, so the byte order inside a pixel stays.
      const int32_t sy = axis == 0 ? s.height - 1 - y : y, sx = axis == 1 ? s.width - 1 - x : x;
      std::memcpy(&dst[size_t(y) * dstStep + 3 * size_t(x)], &src[size_t(sy) * srcStep + 3 * size_t(sx)], 3);
    }
  return dst;
}

TEST(MirrorC3, BothAxesMatchTheReferenceAtEveryLevel) {
  ForEachCpuLevel([](int) {
    for (const int32_t w : kWidths)
      for (const int32_t h : {2, 3})
        for (int axis = 0; axis < 2; ++axis) {
          // Mirroring columns needs a width of at least 2; a width of 1 gives ippStsSizeErr, as
          // the status test below expects. The heights start at 2 for the same reason on axis 0.
          if (axis == 1 && w < 2) continue;
          SCOPED_TRACE(::testing::Message() << w << "x" << h << " axis " << axis);
          const int32_t srcStep = 3 * w + 3, dstStep = 3 * w;
          const auto src = RandomBytes(size_t(srcStep) * h, uint32_t(w + 10 * axis));
          GuardedBuffer dst(size_t(dstStep) * h, 0x42);
          const auto want = ReferenceMirror(src, dst.bytes(), srcStep, dstStep, {w, h}, axis);
          ASSERT_EQ(ippiMirror_8u_C3R(src.data(), srcStep, dst.data(), dstStep, {w, h}, axis), ippStsNoErr);
          EXPECT_EQ(dst.bytes(), want);
          EXPECT_TRUE(dst.Intact());
        }
  });
}

// Rows that carry two faults pin the order of the checks: a null pointer wins over an empty roi,
// and an empty roi wins over a bad step.
TEST(EffectOperations, StatusesInOrderWriteNothing) {
  // 300 bytes are ten rows of 30, and the offset 33 used for the sharpen is pixel (1, 1), which
  // leaves room for its border.
  std::vector<uint8_t> a = RandomBytes(300, 1), b = RandomBytes(300, 2), d = RandomBytes(300, 3);
  const std::vector<uint8_t> before = d;
  const uint8_t key[3] = {1, 2, 3};
  struct Case {
    // The calls run while the array is being initialised, in the order of the rows, so `got`
    // already holds the finished status when the loop below compares it.
    IppStatus got, expected;
  } cases[] = {
      {ippiFilterSharpen_8u_C3R(nullptr, 30, d.data(), 30, {0, 0}), ippStsNullPtrErr},
      {ippiFilterSharpen_8u_C3R(a.data() + 33, 30, nullptr, 30, {2, 2}), ippStsNullPtrErr},
      {ippiFilterSharpen_8u_C3R(a.data() + 33, 0, d.data() + 33, 30, {0, 2}), ippStsSizeErr},
      {ippiFilterSharpen_8u_C3R(a.data() + 33, 30, d.data() + 33, 30, {2, -1}), ippStsSizeErr},
      {ippiFilterSharpen_8u_C3R(a.data() + 33, 30, d.data() + 33, 0, {2, 2}), ippStsStepErr},
      {ippiFilterSharpen_8u_C3R(a.data() + 33, -30, d.data() + 33, 30, {2, 2}), ippStsStepErr},
      {ippiCompColorKey_8u_C3R(a.data(), 30, b.data(), 30, d.data(), 30, {0, 0}, nullptr), ippStsNullPtrErr},
      {ippiCompColorKey_8u_C3R(nullptr, 0, b.data(), 30, d.data(), 30, {0, 0}, key), ippStsNullPtrErr},
      {ippiCompColorKey_8u_C3R(a.data(), 0, b.data(), 30, d.data(), 30, {0, 4}, key), ippStsSizeErr},
      {ippiCompColorKey_8u_C3R(a.data(), 30, b.data(), 30, d.data(), 30, {INT32_MIN, 4}, key), ippStsSizeErr},
      {ippiCompColorKey_8u_C3R(a.data(), 30, b.data(), 0, d.data(), 30, {4, 4}, key), ippStsStepErr},
      {ippiCompColorKey_8u_C3R(a.data(), 30, b.data(), 30, d.data(), -30, {4, 4}, key), ippStsStepErr},
      {ippiMirror_8u_C3R(nullptr, 30, d.data(), 30, {2, 2}, 1), ippStsNullPtrErr},
      {ippiMirror_8u_C3R(a.data(), 30, d.data(), 30, {1, 4}, 1), ippStsSizeErr},
      {ippiMirror_8u_C3R(a.data(), 30, d.data(), 30, {4, 1}, 0), ippStsSizeErr},
      {ippiMirror_8u_C3R(a.data(), 30, d.data(), 30, {0, 4}, 0), ippStsSizeErr},
      {ippiMirror_8u_C3R(a.data(), 30, d.data(), 30, {4, 4}, 2), ippStsMirrorFlipErr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
  // One comparison after all the calls is enough, since each row is an error and none may touch
  // `d`.
  EXPECT_EQ(d, before);
}

}  // namespace
}  // namespace fk::ipp
