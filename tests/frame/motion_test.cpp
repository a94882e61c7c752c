// Motion detection: the difference map and its mean in every mode at every
// dispatch level, the block matrix with its count of one more than the
// rows, the highlight, and the arguments that must write nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framekit.h"
#include "support/frames.h"

namespace fk {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;
using test::RandomBytes;

// The four mode flags in the order the library takes them. Any nonzero value counts as set; one
// test below passes 0xFF, 1, 2 and 0x80.
struct Flags {
  uint8_t grey, red, green, blue;
};

// The pixel count is the size of diff, so a and b must each hold at least three bytes for every
// byte of diff. Returns the mean difference.
uint64_t Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::vector<uint8_t>& diff, Flags f) {
  return MotionDetectionCompareImages(a.data(), b.data(), diff.data(), f.grey, f.red, f.green, f.blue,
                                      int32_t(diff.size()));
}

uint8_t One(std::vector<uint8_t> a, std::vector<uint8_t> b, Flags f) {
  // The fill of 0x77 is none of the values the tests expect, so a map byte that was not written
  // shows up.
  std::vector<uint8_t> diff(1, 0x77);
  Compare(a, b, diff, f);
  return diff[0];
}

TEST(MotionCompare, TheStatedExamples) {
  const Flags grey{1, 0, 0, 0}, red{0, 1, 0, 0}, redGreen{0, 1, 1, 0}, all{0, 1, 1, 1};
  // Grey compares the means of the two pixels: (10 + 20 + 30) / 3 = 20 against 0. Red is byte 2,
  // so the next line gives (200 - 50) / 3 = 50.
  EXPECT_EQ(One({10, 20, 30}, {0, 0, 0}, grey), 20);
  EXPECT_EQ(One({0, 0, 200}, {0, 0, 50}, red), 50);
  EXPECT_EQ(One({0, 60, 30}, {0, 90, 0}, redGreen), 0) << "opposite differences cancel";
  // Grey truncates each mean before subtracting, 4 / 3 - 2 / 3 = 1 - 0, while the next line
  // subtracts first and truncates (4 - 2) / 3 to 0.
  EXPECT_EQ(One({4, 0, 0}, {2, 0, 0}, all), 1) << "all three flags compare grey means";
  EXPECT_EQ(One({4, 0, 0}, {2, 0, 0}, Flags{0, 0, 0, 1}), 0) << "one channel is still divided by 3";
  EXPECT_EQ(One({255, 0, 0}, {0, 0, 0}, Flags{0, 0, 0, 1}), 85);
  EXPECT_EQ(One({255, 255, 0}, {0, 0, 0}, Flags{0, 0, 1, 1}), 170);
  EXPECT_EQ(One({0, 0, 0}, {255, 255, 255}, Flags{1, 1, 1, 1}), 255);

  // Identical images: a map of zeros and a mean of 0; the mean truncates.
  const auto img = RandomBytes(3 * 50, 3);
  std::vector<uint8_t> diff(50, 9);
  EXPECT_EQ(Compare(img, img, diff, grey), 0u);
  EXPECT_EQ(diff, std::vector<uint8_t>(50, 0));
  std::vector<uint8_t> a(9, 0), b = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  a[0] = 3;  // pixel 0 differs by floor(3/3) = 1, pixels 1 and 2 by 0: mean 1/3 -> 0
  std::vector<uint8_t> three(3);
  EXPECT_EQ(Compare(a, b, three, grey), 0u);
  a[3] = a[4] = 3;  // pixel 1 by 2: sum 3, mean 1
  EXPECT_EQ(Compare(a, b, three, grey), 1u);
}

TEST(MotionCompare, BlankModeClearsTheMap) {
  const auto a = RandomBytes(30, 1), b = RandomBytes(30, 2);
  GuardedBuffer diff(10, 0x5A);
  EXPECT_EQ(MotionDetectionCompareImages(a.data(), b.data(), diff.data(), 0, 0, 0, 0, 10), 0u);
  EXPECT_EQ(diff.bytes(), std::vector<uint8_t>(10, 0));
  EXPECT_TRUE(diff.Intact());
  // The images are not read then.
  diff.assign(std::vector<uint8_t>(10, 0x5A));
  EXPECT_EQ(MotionDetectionCompareImages(nullptr, nullptr, diff.data(), 0, 0, 0, 0, 10), 0u);
  EXPECT_EQ(diff.bytes(), std::vector<uint8_t>(10, 0));
}

std::vector<uint8_t> ReferenceDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, Flags f) {
  std::vector<uint8_t> d(a.size() / 3);
  // All three colour flags together select the grey comparison, which can give a different result
  // from adding up three channel differences.
  const bool grey = f.grey != 0 || (f.red != 0 && f.green != 0 && f.blue != 0);
  for (size_t i = 0; i < d.size(); ++i) {
    const uint8_t* p = &a[3 * i];
    const uint8_t* q = &b[3 * i];
    if (grey) {
      d[i] = uint8_t(std::abs((p[0] + p[1] + p[2]) / 3 - (q[0] + q[1] + q[2]) / 3));
    } else {
      int e = 0;
      if (f.red) e += p[2] - q[2];
      if (f.green) e += p[1] - q[1];
      if (f.blue) e += p[0] - q[0];
      // Signs are kept until the sum is complete, so channels that move in opposite directions
      // cancel. At most two channels reach this branch, so the largest result is 510 / 3 = 170.
      d[i] = uint8_t(std::abs(e) / 3);
    }
  }
  return d;
}

TEST(MotionCompare, EveryModeAtEveryLevel) {
  ForEachCpuLevel([](int) {
    // Several counts lie on, just below and just above multiples of 16, so a routine that works in
    // blocks is tried with and without a remainder.
    for (const int32_t n : {1, 15, 16, 17, 31, 32, 33, 100, 1000, 1027}) {
      // Differences of every size: images alike, near, far and random.
      auto a = RandomBytes(3 * size_t(n), uint32_t(n)), b = RandomBytes(3 * size_t(n), uint32_t(n) + 1);
      // Every fourth byte of b is moved to within 3 of a, which falls on each of the three
      // channels in turn. The sum wraps at a byte, so 1 less 3 becomes 254 and makes a large
      // difference instead.
      for (size_t i = 0; i < a.size(); i += 4) b[i] = uint8_t(a[i] + (i % 7) - 3);
      for (int mode = 0; mode < 16; ++mode) {
        // Bits 0 to 3 of the mode switch on grey, red, green and blue. Mode 14 sets the three
        // colours without grey and must still compare grey means.
        const Flags f{uint8_t(mode & 1 ? 0xFF : 0), uint8_t(mode & 2 ? 1 : 0), uint8_t(mode & 4 ? 2 : 0),
                      uint8_t(mode & 8 ? 0x80 : 0)};
        if (mode == 0) continue;
        SCOPED_TRACE(::testing::Message() << n << " pixels, flags " << mode);
        const auto want = ReferenceDiff(a, b, f);
        uint64_t sum = 0;
        for (const uint8_t v : want) sum += v;
        GuardedBuffer diff(size_t(n), 0xEE);
        // The mean is the sum of the map divided by the pixel count and truncated, so it has to
        // agree with the map bytes checked next.
        EXPECT_EQ(MotionDetectionCompareImages(a.data(), b.data(), diff.data(), f.grey, f.red, f.green, f.blue, n),
                  sum / uint64_t(n));
        EXPECT_EQ(diff.bytes(), want);
        EXPECT_TRUE(diff.Intact());
      }
    }
  });
}

TEST(MotionCompare, CountsBelowOneAndNullPointersWriteNothing) {
  const auto a = RandomBytes(30, 1), b = RandomBytes(30, 2);
  GuardedBuffer diff(10, 0x5A);
  const auto before = diff.bytes();
  for (const int32_t n : {0, -5, -1, INT32_MIN})
    for (const uint8_t grey : {0, 1}) {
      EXPECT_EQ(MotionDetectionCompareImages(a.data(), b.data(), diff.data(), grey, 1, 0, 0, n), 0u);
      // Blank mode clears the map, but not with a count below 1, so the count has to be checked in
      // that mode too.
      EXPECT_EQ(MotionDetectionCompareImages(a.data(), b.data(), diff.data(), 0, 0, 0, 0, n), 0u);
    }
  EXPECT_EQ(MotionDetectionCompareImages(nullptr, b.data(), diff.data(), 1, 0, 0, 0, 10), 0u);
  EXPECT_EQ(MotionDetectionCompareImages(a.data(), nullptr, diff.data(), 0, 1, 0, 0, 10), 0u);
  EXPECT_EQ(MotionDetectionCompareImages(a.data(), b.data(), nullptr, 1, 0, 0, 0, 10), 0u);
  // Blank mode does without the images but not without the map.
  EXPECT_EQ(MotionDetectionCompareImages(a.data(), b.data(), nullptr, 0, 0, 0, 0, 10), 0u);
  EXPECT_EQ(diff.bytes(), before);
  EXPECT_TRUE(diff.Intact());
}

// ---- block matrix ----------------------------------------------------------------

std::vector<uint8_t> Matrix(int32_t w, int32_t h, int32_t columns, int32_t rows, const std::vector<uint8_t>& diff) {
  // The 0xCD fill tells an entry that was set to 0 from one that was left alone. Columns and rows
  // must not be negative here, since the size is computed in size_t.
  std::vector<uint8_t> m(size_t(columns) * rows, 0xCD);
  MotionDetectionBuildMatrix(w, h, columns, rows, m.data(), diff.data());
  return m;
}

TEST(MotionMatrix, CountsOneMoreThanTheRowsOfEachBlock) {
  // 8x8 of 100 in 2x2 blocks of 4x4: 1600 / (4 * 5) = 80.
  EXPECT_EQ(Matrix(8, 8, 2, 2, std::vector<uint8_t>(64, 100)), std::vector<uint8_t>(4, 80));
  // Width 10 in 3 columns: blocks 3 wide over columns 0..8; column 9 counts
  // nowhere. One row of blocks, 2 high: sum over (3 * 3).
  std::vector<uint8_t> diff(20, 0);
  // The three blocks hold 10, 20 and 30 in six pixels each, with sums 60, 120 and 180; column 9
  // holds 255, so counting it anywhere would change a result. Divided by 3 * (2 + 1) the sums give
  // 6, 13 and 20.
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 10; ++x) diff[size_t(y * 10 + x)] = uint8_t(x == 9 ? 255 : 10 * (x / 3 + 1));
  EXPECT_EQ(Matrix(10, 2, 3, 1, diff), (std::vector<uint8_t>{60 / 9, 120 / 9, 180 / 9}));
  // A uniform v in blocks of bh rows gives trunc(v * bh / (bh + 1)).
  EXPECT_EQ(Matrix(4, 6, 1, 2, std::vector<uint8_t>(24, 200)), std::vector<uint8_t>(2, 150));
  // Entry j * columns + i belongs to block column i, block row j.
  std::vector<uint8_t> quad(16, 0);
  // Each block is 2 by 2, so a uniform v comes out as 4 * v / (2 * 3): 30, 60, 90 and 120 give 20,
  // 40, 60 and 80, read along the rows of blocks.
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) quad[size_t(4 * y + x)] = uint8_t(x < 2 ? (y < 2 ? 30 : 90) : (y < 2 ? 60 : 120));
  EXPECT_EQ(Matrix(4, 4, 2, 2, quad), (std::vector<uint8_t>{20, 40, 60, 80}));
}

TEST(MotionMatrix, BlocksWithoutPixelsGetZero) {
  const std::vector<uint8_t> diff(12, 200);
  // More rows than the height: blocks without rows.
  EXPECT_EQ(Matrix(4, 3, 2, 5, diff), std::vector<uint8_t>(10, 0));
  // More columns than the width: blocks 0 pixels wide.
  EXPECT_EQ(Matrix(4, 3, 6, 1, diff), std::vector<uint8_t>(6, 0));
  // Widths and heights below 1.
  for (const auto [w, h] : {std::pair{0, 3}, {4, 0}, {-4, 3}, {4, -3}, {-4, -3}, {INT32_MIN, INT32_MIN}})
    EXPECT_EQ(Matrix(w, h, 2, 2, diff), std::vector<uint8_t>(4, 0)) << w << "x" << h;
}

TEST(MotionMatrix, ColumnsOrRowsBelowOneAndNullPointersWriteNothing) {
  const std::vector<uint8_t> diff(64, 100);
  GuardedBuffer m(16, 0xCD);
  const auto before = m.bytes();
  for (const auto [c, r] : {std::pair{0, 2}, {2, 0}, {-1, 2}, {2, -1}, {-2, -2}, {INT32_MIN, INT32_MIN}, {INT32_MIN, -1}})
    MotionDetectionBuildMatrix(8, 8, c, r, m.data(), diff.data());
  MotionDetectionBuildMatrix(8, 8, 2, 2, nullptr, diff.data());
  MotionDetectionBuildMatrix(8, 8, 2, 2, m.data(), nullptr);
  EXPECT_EQ(m.bytes(), before);
  EXPECT_TRUE(m.Intact());
}

// ---- highlight -------------------------------------------------------------------

TEST(MotionHighlight, KeepsOneChannelAboveTheThreshold) {
  const auto run = [](int32_t mode, int32_t threshold, uint8_t d) {
    std::vector<uint8_t> px = {10, 20, 30};
    const uint8_t diff[1] = {d};
    MotionDetectionHighlight(px.data(), diff, 1, mode, threshold);
    return px;
  };
  // The comparison is strict: a difference of 11 over threshold 10 tints the pixel and 10 does
  // not. Mode 0 keeps red, which is byte 2.
  EXPECT_EQ(run(0, 10, 11), (std::vector<uint8_t>{0, 0, 30}));
  EXPECT_EQ(run(0, 10, 10), (std::vector<uint8_t>{10, 20, 30}));
  EXPECT_EQ(run(1, 10, 11), (std::vector<uint8_t>{0, 20, 0}));
  for (const int32_t blue : {2, -1, INT32_MIN, INT32_MAX}) EXPECT_EQ(run(blue, 10, 11), (std::vector<uint8_t>{10, 0, 0}));
  EXPECT_EQ(run(0, -1, 0), (std::vector<uint8_t>{0, 0, 30})) << "a negative threshold tints every pixel";
  // The threshold is compared at its full width: cut to a byte, INT32_MIN would be 0, and a
  // difference of 0 would not exceed it.
  EXPECT_EQ(run(0, INT32_MIN, 0), (std::vector<uint8_t>{0, 0, 30}));
  EXPECT_EQ(run(0, 254, 255), (std::vector<uint8_t>{0, 0, 30}));
  EXPECT_EQ(run(0, 255, 255), (std::vector<uint8_t>{10, 20, 30}));
  EXPECT_EQ(run(0, INT32_MAX, 255), (std::vector<uint8_t>{10, 20, 30}));
}

TEST(MotionHighlight, EveryLevelGivesTheRule) {
  ForEachCpuLevel([](int) {
    for (const int32_t n : {1, 16, 17, 32, 33, 77, 1000})
      for (const int32_t mode : {0, 1, 2})
        for (const int32_t threshold : {-1, 0, 1, 100, 200, 254, 255}) {
          SCOPED_TRACE(::testing::Message() << n << " pixels, mode " << mode << ", threshold " << threshold);
          const auto diff = RandomBytes(size_t(n), uint32_t(n + threshold));
          GuardedBuffer frame(3 * size_t(n));
          frame.assign(RandomBytes(3 * size_t(n), uint32_t(n)));
          std::vector<uint8_t> want = frame.bytes();
          const int kept = mode == 0 ? 2 : mode == 1 ? 1 : 0;
          for (int32_t i = 0; i < n; ++i)
            if (diff[size_t(i)] > threshold)
              for (int c = 0; c < 3; ++c)
                if (c != kept) want[size_t(3 * i + c)] = 0;
          MotionDetectionHighlight(frame.data(), diff.data(), n, mode, threshold);
          EXPECT_EQ(frame.bytes(), want);
          EXPECT_TRUE(frame.Intact());
        }
  });
}

TEST(MotionHighlight, CountsBelowOneAndNullPointersChangeNothing) {
  GuardedBuffer frame(30, 0x44);
  // Every difference of 255 is above the threshold of 0, so a call that went ahead would clear
  // bytes of 0x44 and be noticed.
  const std::vector<uint8_t> diff(10, 255);
  const auto before = frame.bytes();
  for (const int32_t n : {0, -1, INT32_MIN}) MotionDetectionHighlight(frame.data(), diff.data(), n, 0, 0);
  MotionDetectionHighlight(nullptr, diff.data(), 10, 0, 0);
  MotionDetectionHighlight(frame.data(), nullptr, 10, 0, 0);
  EXPECT_EQ(frame.bytes(), before);
  EXPECT_TRUE(frame.Intact());
}

}  // namespace
}  // namespace fk
