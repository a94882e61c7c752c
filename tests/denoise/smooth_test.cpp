// Edge-preserving smoothing: the 3x3 lowpass it blurs with, the filter over
// regions of an image at every level, and the exported front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "denoise/scratch.h"
#include "denoise/denoise.h"
#include "framekit.h"
#include "ipp/ipp.h"
#include "support/frames.h"

namespace {

using fk::test::ForEachCpuLevel;
using fk::test::GuardedBuffer;

// Checks the smoothing filter by recomputing its output with a slow scalar model and comparing
// every destination byte, padding included, at each CPU level. The lowpass is tested first because
// the model uses its formula: it blurs the source, marks edges where the blurred values differ
// across a diagonal, and averages the samples that are not edges. SmoothImage builds repeatable
// source and destination pairs from a seed, so each level gets identical input and can be held to
// one expected image. The last tests run the exported front end, first against the filter itself
// and then with small, refused or allocation-starved frames that must stay unchanged.
size_t Bytes(int32_t step, int32_t rows) { return size_t(std::max(step, 0)) * size_t(std::max(rows, 0)); }
// The work space of a region.
size_t WorkBytes(int32_t rw, int32_t rh) { return 2 * Bytes(std::max(rw, 0) + 3, std::max(rh, 0) + 3); }

// ---- lowpass -----------------------------------------------------------------

TEST(Lowpass3x3, SumPlusFiveTimes455Over4096AtEveryLevel) {
  std::mt19937 gen(1);
  ForEachCpuLevel([&](int) {
    for (int32_t w : {1, 7, 15, 16, 17, 31, 32, 33, 64, 70}) {
      // The step leaves at least one extra column on each side of the w tested ones, and the
      // source has two extra rows, because the filter reads the neighbours of every sample in the
      // region.
      const int32_t h = 5, step = w + 2 + int32_t(gen() % 9);
      const std::vector<uint8_t> src = fk::test::RandomBytes(size_t(step) * (h + 2), uint32_t(w));
      GuardedBuffer dst(size_t(step) * h, 0x77);
      // The source pointer is moved one row down and one column right, so the region's first
      // sample has a full 3x3 neighbourhood inside the buffer.
      ASSERT_EQ(fk::ipp::ippiFilterLowpass_8u_C1R(src.data() + step + 1, step, dst.data(), step, IppiSize{w, h},
                                                  fk::ipp::ippMskSize3x3),
                0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < step; ++x) {
          // Bytes between the region's width and the step belong to the caller, so they must keep
          // their fill value.
          if (x >= w) {
            ASSERT_EQ(dst[size_t(y) * step + x], 0x77);
            continue;
          }
          int sum = 0;
          // Since the region starts at source position (1, 1), offsets 0 to 2 from (x, y) cover
          // the window centred on the sample being checked.
          for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) sum += src[size_t(y + j) * step + x + i];
          // The factor 455/4096 is slightly under 1/9, and the added 5 makes up for it. Nine
          // samples of 131 sum to 1179, and (1184 * 455) >> 12 gives 131 again; nine of 255 give
          // 255, so the result fits a byte.
          ASSERT_EQ(dst[size_t(y) * step + x], ((sum + 5) * 455) >> 12) << w << " at " << x << "," << y;
        }
      ASSERT_TRUE(dst.Intact());
    }
    uint8_t b[9] = {};
    EXPECT_EQ(fk::ipp::ippiFilterLowpass_8u_C1R(nullptr, 3, b, 3, IppiSize{1, 1}, 33), ippStsNullPtrErr);
    EXPECT_EQ(fk::ipp::ippiFilterLowpass_8u_C1R(b + 4, 3, b, 3, IppiSize{0, 1}, 33), ippStsSizeErr);
    EXPECT_EQ(fk::ipp::ippiFilterLowpass_8u_C1R(b + 4, 3, b, 3, IppiSize{1, 1}, 55), fk::ipp::ippStsMaskSizeErr);
  });
}

// ---- the filter, as a model ----------------------------------------------------

// Which positions a threshold makes edges, given the position's index i in
// its map row of n positions and its two diagonal differences.
enum class EdgeRule { kPlain, kGrouped };

// With a threshold of 0 or less the plain rule makes every position an edge, as differences are
// never negative. The grouped rule treats a negative threshold as 1 within groups of 16, then 8,
// then 4 positions, and makes the leftover tail all edges. For n = 31 the groups cover 16, 24,
// then 28 positions, so 28 to 30 are edges whatever their differences.
bool IsEdge(EdgeRule rule, int32_t threshold, int32_t i, int32_t n, int d1, int d2) {
  if (rule == EdgeRule::kGrouped && threshold < 0) {
    int32_t grouped = n / 16 * 16;
    if (n - grouped >= 8) grouped += 8;
    if (n - grouped >= 4) grouped += 4;
    if (i >= grouped) return true;
    threshold = 1;
  }
  return d1 >= threshold || d2 >= threshold;
}

// The smoothing written out position by position over maps keyed by region
// coordinates; returns the destination image.
std::vector<uint8_t> Model(const std::vector<uint8_t>& src, int32_t step, std::vector<uint8_t> dst, int32_t W,
                           int32_t H, IppiRect r, int32_t threshold, EdgeRule rule) {
  // Coordinates are relative to the region but may be negative or run past its size: the filter
  // reads image samples around the region, not only inside it.
  auto S = [&](int x, int y) { return int(src[size_t(r.y + y) * step + r.x + x]); };
  std::map<std::pair<int, int>, int> L, E;
  // A blurred value needs a source row above and below it, so the first blurred row is image row 1
  // or the row just above the region, whichever is later. In region coordinates that is 1, 0 or -1
  // for r.y of 0, 1 or more; columns work the same way.
  const int yA = r.y >= 2 ? -1 : (r.y == 1 ? 0 : 1);
  const int xA = r.x >= 2 ? -1 : (r.x == 1 ? 0 : 1);
  // The far ends stop at the second last image row and column for the same reason, and otherwise
  // reach one past the region's neighbour, because an edge test also looks one position down and
  // right.
  const int yB = std::min(r.height + 1, H - 2 - r.y), xB = std::min(r.width + 1, W - 2 - r.x);
  for (int y = yA; y <= yB; ++y)
    for (int x = xA; x <= xB; ++x) {
      int sum = 0;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) sum += S(x + i, y + j);
      L[{x, y}] = ((sum + 5) * 455) >> 12;
    }
  // The blurred map is extended by copying its outermost row or column wherever the image border
  // kept it from reaching far enough.
  int yA2 = yA, yB2 = yB, xA2 = xA, xB2 = xB;
  if (r.y < 2) {
    yA2 = yA - 1;
    for (int x = xA; x <= xB; ++x) L[{x, yA2}] = L[{x, yA}];
  }
  if (r.y + r.height >= H - 2) {
    yB2 = yB + 1;
    for (int x = xA; x <= xB; ++x) L[{x, yB2}] = L[{x, yB}];
  }
  // Columns are copied after rows and over the extended row range, so the corners are filled from
  // rows that already exist.
  if (r.x < 2) {
    xA2 = xA - 1;
    for (int y = yA2; y <= yB2; ++y) L[{xA2, y}] = L[{xA, y}];
  }
  if (r.x + r.width >= W - 2) {
    xB2 = xB + 1;
    for (int y = yA2; y <= yB2; ++y) L[{xB2, y}] = L[{xB, y}];
  }
  // Each position compares the two diagonals of the 2x2 block to its lower right, so the last row
  // and column of the map have no block of their own and the loops stop before them.
  for (int y = yA2; y < yB2; ++y)
    for (int x = xA2; x < xB2; ++x) {
      const int d1 = std::abs(L[{x, y}] - L[{x + 1, y + 1}]), d2 = std::abs(L[{x + 1, y}] - L[{x, y + 1}]);
      // The index passed on counts from the start of the map row, not from the region, because the
      // grouped rule depends on where the groups begin.
      E[{x, y}] = IsEdge(rule, threshold, x - xA2, xB2 - xA2, d1, d2) ? 255 : 0;
    }
  // Near the bottom or right of the image the averaging below still reads that last row or column,
  // so it is set to edge and never joins a mean.
  if (r.y + r.height >= H - 1)
    for (int x = xA2; x <= xB2; ++x) E[{x, yB2}] = 255;
  if (r.x + r.width >= W - 1)
    for (int y = yA2; y <= yB2; ++y) E[{xB2, y}] = 255;
  auto D = [&](int x, int y) -> uint8_t& { return dst[size_t(r.y + y) * step + r.x + x]; };
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      // Only samples on the image's own border are copied unconditionally; the rim of a region
      // lying inside the image is filtered like the rest. In images one or two samples wide every
      // sample is border, so the empty blurred map does not matter.
      const bool border = (r.y == 0 && y == 0) || (r.x == 0 && x == 0) || (r.x + r.width == W && x == r.width - 1) ||
                          (r.y + r.height == H && y == r.height - 1);
      if (border) {
        D(x, y) = uint8_t(S(x, y));
        continue;
      }
      if (E.at({x, y}) != 0) {
        D(x, y) = uint8_t(S(x, y));
        continue;
      }
      // Fixed-point reciprocals, about 65536 / n, indexed by the number of samples averaged. The
      // centre is not an edge here, so n is at least 1 and entry 0 is never used. Truncation shows
      // in the result: a lone sample of 100 gives (100 * 65535) >> 16 = 99, while nine of 131 give
      // (1179 * 7282) >> 16 = 131.
      static const uint32_t entry[10] = {1, 65535, 32768, 21845, 16384, 13107, 10923, 9362, 8192, 7282};
      uint32_t sum = 0, n = 0;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
          if (E.at({x + i, y + j}) == 0) {
            sum += uint32_t(S(x + i, y + j));
            ++n;
          }
      D(x, y) = uint8_t(std::min<uint32_t>((sum * entry[n]) >> 16, 255));
    }
  return dst;
}

// A source image with its destination, both using one step. Equal sizes, padding and seed give
// equal sources, which lets each level start from a fresh copy of the same image.
struct SmoothImage {
  SmoothImage(int32_t W, int32_t H, int32_t pad, uint32_t seed)
      : W(W), H(H), step(W + pad), src(Bytes(step, H)), dst(Bytes(step, H), 0x77) {
    // Smooth areas, steps and noise, so that both edges and flat parts occur.
    std::mt19937 gen(seed);
    const int noise = 1 + int(gen() % 24);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < step; ++x) {
        // Patches 7 wide and 5 high take the values 40, 100 and 160 in turn; at x = 14, y = 5 the
        // index is (2 + 1) % 3 = 0, giving 40.
        const int base = ((x / 7 + y / 5) % 3) * 60 + 40;
        src[size_t(y) * step + x] = uint8_t(std::clamp(base + int(gen() % noise), 0, 255));
      }
  }
  IppStatus Run(IppiRect roi, int32_t threshold, GuardedBuffer& work) {
    return fk::ippiFilterDenoiseSmooth_8u_C1R(src.data(), step, dst.data(), step, IppiSize{W, H}, roi, threshold,
                                              work.data());
  }
  // The step must stay declared ahead of the buffers, because members are initialised in
  // declaration order and both buffer sizes are computed from it.
  int32_t W, H, step;
  GuardedBuffer src, dst;
};

TEST(DenoiseSmooth, RefusedArgumentsWriteNothing) {
  ForEachCpuLevel([](int) {
    SmoothImage img(10, 10, 2, 1);
    GuardedBuffer work(2 * 13 * 13, 0x55);
    // Some cases break two rules at once to fix the order of the checks. A null work pointer wins
    // over a 0x0 size, an empty image wins over a region of one row, and a region under three rows
    // wins over one that lies outside the image. In the last case x + width does not fit in 32
    // bits.
    struct Case {
      IppStatus expected;
      bool nullSrc, nullDst, nullWork;
      IppiSize size;
      IppiRect roi;
    } cases[] = {
        {ippStsNullPtrErr, true, false, false, {10, 10}, {0, 0, 10, 10}},
        {ippStsNullPtrErr, false, true, false, {10, 10}, {0, 0, 10, 10}},
        {ippStsNullPtrErr, false, false, true, {0, 0}, {0, 0, 10, 1}},
        {ippStsSizeErr, false, false, false, {0, 10}, {0, 0, 10, 1}},
        {ippStsSizeErr, false, false, false, {10, -2}, {0, 0, 10, 10}},
        {ippStsErr, false, false, false, {10, 10}, {0, 0, 10, 2}},
        {ippStsErr, false, false, false, {10, 10}, {3, 8, 4, 2}},
        {ippStsErr, false, false, false, {10, 10}, {20, 30, 4, 2}},
        {ippStsSizeErr, false, false, false, {10, 10}, {1, 0, 10, 10}},
        {ippStsSizeErr, false, false, false, {10, 10}, {0, 8, 10, 3}},
        {ippStsSizeErr, false, false, false, {10, 10}, {-1, 0, 5, 5}},
        {ippStsSizeErr, false, false, false, {10, 10}, {0, -1, 5, 5}},
        {ippStsSizeErr, false, false, false, {10, 10}, {2, 2, 0, 5}},
        {ippStsSizeErr, false, false, false, {10, 10}, {INT32_MAX, 0, 2, 5}},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(fk::ippiFilterDenoiseSmooth_8u_C1R(c.nullSrc ? nullptr : img.src.data(), img.step,
                                                   c.nullDst ? nullptr : img.dst.data(), img.step, c.size, c.roi,
                                                   5, c.nullWork ? nullptr : work.data()),
                c.expected)
          << c.roi.x << "," << c.roi.y << " " << c.roi.width << "x" << c.roi.height;
      EXPECT_EQ(img.dst.bytes(), std::vector<uint8_t>(img.dst.size(), 0x77));
      EXPECT_EQ(work.bytes(), std::vector<uint8_t>(work.size(), 0x55));
    }
  });
}

// Regions at every kind of position in images of many widths; thresholds
// negative, zero, ordinary and above 255. Level 0 follows the plain edge
// rule; the vector levels follow it from 0 up and the grouped rule below.
TEST(DenoiseSmooth, EveryLevelFollowsItsEdgeRule) {
  std::mt19937 gen(3);
  for (int trial = 0; trial < 160; ++trial) {
    const int32_t W = 1 + int32_t(gen() % 60), H = 3 + int32_t(gen() % 20);
    // Regions have at least three rows, the fewest the filter accepts, and the position is then
    // drawn so that the region stays inside the image.
    const int32_t rw = 1 + int32_t(gen() % W), rh = 3 + int32_t(gen() % (H - 2));
    const int32_t x = int32_t(gen() % (W - rw + 1)), y = int32_t(gen() % (H - rh + 1));
    const IppiRect roi{x, y, rw, rh};
    const int32_t thresholds[] = {-5, 0, 1, 3, 8, 20, 300};
    const int32_t threshold = thresholds[trial % 7];
    // Built only for its step: the random padding is drawn once here, outside the level loop, so
    // that every level works on the same layout.
    SmoothImage seed(W, H, int32_t(gen() % 5), uint32_t(trial));
    ForEachCpuLevel([&](int level) {
      SmoothImage img(W, H, seed.step - W, uint32_t(trial));
      GuardedBuffer work(WorkBytes(rw, rh), 0x55);
      ASSERT_EQ(img.Run(roi, threshold, work), 0);
      const EdgeRule rule = level == 0 ? EdgeRule::kPlain : EdgeRule::kGrouped;
      const auto expected = Model(img.src.bytes(), img.step, std::vector<uint8_t>(img.dst.size(), 0x77), W, H, roi,
                                  threshold, rule);
      ASSERT_EQ(img.dst.bytes(), expected) << W << "x" << H << " roi " << x << "," << y << " " << rw << "x" << rh
                                           << " threshold " << threshold;
      ASSERT_TRUE(img.dst.Intact() && work.Intact());
    });
  }
}

// Wide rows, so that the vector groups and their tails all occur.
TEST(DenoiseSmooth, WideRegionsAtEveryLevel) {
  for (int32_t W : {40, 67, 100, 131, 260}) {
    for (int32_t threshold : {-1, 0, 4, 12}) {
      SmoothImage seed(W, 9, 3, uint32_t(W));
      // The first region touches all four image borders, the second none, and the third only the
      // right and bottom ones.
      const IppiRect regions[] = {{0, 0, W, 9}, {2, 1, W - 5, 6}, {1, 3, W - 1, 6}};
      for (const IppiRect& roi : regions) {
        ForEachCpuLevel([&](int level) {
          SmoothImage img(W, 9, 3, uint32_t(W));
          GuardedBuffer work(WorkBytes(roi.width, roi.height));
          ASSERT_EQ(img.Run(roi, threshold, work), 0);
          const auto expected = Model(img.src.bytes(), img.step, std::vector<uint8_t>(img.dst.size(), 0x77), W, 9,
                                      roi, threshold, level == 0 ? EdgeRule::kPlain : EdgeRule::kGrouped);
          ASSERT_EQ(img.dst.bytes(), expected) << W << " threshold " << threshold << " roi x " << roi.x;
        });
      }
    }
  }
}

TEST(DenoiseSmooth, ThresholdZeroCopiesAndUniformRegionsStay) {
  ForEachCpuLevel([](int level) {
    SmoothImage img(50, 12, 0, 4);
    GuardedBuffer work(WorkBytes(50, 12));
    const IppiRect whole{0, 0, 50, 12};
    ASSERT_EQ(img.Run(whole, 0, work), 0);
    EXPECT_EQ(img.dst.bytes(), img.src.bytes());
    // Only level 0 copies everything for a negative threshold; under the grouped rule it acts as 1
    // for all but the tail.
    if (level == 0) {
      ASSERT_EQ(img.Run(whole, -7, work), 0);
      EXPECT_EQ(img.dst.bytes(), img.src.bytes());
    }
    // A flat image has no differences, so only the fixed last row and column are edges. Means are
    // then taken over 9, 6 or 4 samples, and the reciprocals for those counts return 131 exactly.
    std::fill(img.src.data(), img.src.data() + img.src.size(), 131);
    ASSERT_EQ(img.Run(whole, 1, work), 0);
    EXPECT_EQ(img.dst.bytes(), img.src.bytes());
  });
}

// The source and destination may be one image; every level then gives the
// bytes of level 0.
TEST(DenoiseSmooth, InPlaceMatchesLevelZero) {
  // Holds the result of level 0, which has to be visited before the others for the comparison to
  // mean anything.
  std::vector<uint8_t> base;
  ForEachCpuLevel([&](int level) {
    SmoothImage img(77, 11, 1, 6);
    GuardedBuffer work(WorkBytes(77, 11));
    ASSERT_EQ(fk::ippiFilterDenoiseSmooth_8u_C1R(img.src.data(), img.step, img.src.data(), img.step,
                                                 IppiSize{77, 11}, IppiRect{0, 0, 77, 11}, 6, work.data()),
              0);
    if (level == 0)
      base = img.src.bytes();
    else
      EXPECT_EQ(img.src.bytes(), base);
  });
}

// ---- front end ---------------------------------------------------------------

TEST(DenoiseSnr, MatchesTheFilterOverTheWholePlane) {
  ForEachCpuLevel([](int) {
    for (int32_t w : {1, 2, 5, 16, 33}) {
      for (int32_t h : {3, 4, 10}) {
        GuardedBuffer frame(size_t(3) * w * h);
        fk::test::FillRandom(frame.data(), frame.size(), uint32_t(w * h));
        std::vector<uint8_t> expected(frame.size());
        std::vector<uint8_t> work(WorkBytes(3 * w, h));
        // The frame is filtered as one plane three times as wide as its pixels, so horizontal
        // neighbours are adjacent bytes rather than the same channel of adjacent pixels. This must
        // run before the front end, which overwrites the frame.
        ASSERT_EQ(fk::ippiFilterDenoiseSmooth_8u_C1R(frame.data(), 3 * w, expected.data(), 3 * w, IppiSize{3 * w, h},
                                                     IppiRect{0, 0, 3 * w, h}, 40, work.data()),
                  0);
        EffectDenoiseSNR(frame.data(), w, h, nullptr, 40);
        EXPECT_EQ(frame.bytes(), expected) << w << "x" << h;
        EXPECT_TRUE(frame.Intact());
      }
    }
  });
}

// One pixel by three rows: the 3x3 plane's centre is its only inner sample;
// the row below it and the column right of it are edges, so its mean takes
// itself and its left, upper-left and upper neighbours.
TEST(DenoiseSnr, OnePixelWideFrame) {
  ForEachCpuLevel([](int) {
    GuardedBuffer frame(9);
    const uint8_t values[9] = {10, 20, 30, 40, 51, 60, 70, 80, 90};
    std::copy(values, values + 9, frame.data());
    // The single blurred value is copied to all positions, so every difference is 0 and stays
    // below the threshold of 1. The centre becomes 121 / 4 = 30.
    EffectDenoiseSNR(frame.data(), 1, 3, nullptr, 1);
    EXPECT_EQ(frame.bytes(), (std::vector<uint8_t>{10, 20, 30, 40, (10 + 20 + 40 + 51) / 4, 60, 70, 80, 90}));
  });
}

TEST(DenoiseSnr, FramesTheFilterRefusesStayAsTheyWere) {
  for (int32_t h : {0, 1, 2}) {
    GuardedBuffer frame(3 * 8 * 2 + 1, 0);
    fk::test::FillRandom(frame.data(), frame.size(), 5);
    const auto before = frame.bytes();
    EffectDenoiseSNR(frame.data(), 8, h, nullptr, 5);
    EXPECT_EQ(frame.bytes(), before) << h << " rows";
  }
  // A null frame has nothing to compare; the call only has to return.
  EffectDenoiseSNR(nullptr, 8, 8, nullptr, 5);
  GuardedBuffer frame(16, 3);
  EffectDenoiseSNR(frame.data(), 0, 5, nullptr, 5);
  EffectDenoiseSNR(frame.data(), -4, 5, nullptr, 5);
  EXPECT_EQ(frame.bytes(), std::vector<uint8_t>(16, 3));
}

// Frames in buffers of exactly their size, for the sanitizer build.
TEST(DenoiseSnr, SmallFramesInExactBuffers) {
  ForEachCpuLevel([](int) {
    for (int32_t w : {1, 2, 3, 4, 5, 6, 7, 11, 12, 21, 40})
      for (int32_t h : {1, 2, 3, 4, 6})
        for (int32_t threshold : {-3, 0, 2, 9}) {
          // No result is compared here; the run is about which bytes are touched, including
          // heights 1 and 2, which the filter refuses.
          std::vector<uint8_t> frame = fk::test::RandomBytes(size_t(3) * w * h, uint32_t(w + h));
          EffectDenoiseSNR(frame.data(), w, h, nullptr, threshold);
        }
  });
}

TEST(DenoiseSnr, RefusedAllocationsLeaveTheFrame) {
  // Each round makes a different allocation fail, so the frame must survive both a failure at the
  // start and one after an earlier allocation succeeded. The setting goes back to 0 before
  // anything else runs.
  for (int nth : {1, 2}) {
    GuardedBuffer frame(3 * 20 * 20);
    fk::test::FillRandom(frame.data(), frame.size(), 8);
    const auto before = frame.bytes();
    fk::FailScratchAllocationForTesting(nth);
    EffectDenoiseSNR(frame.data(), 20, 20, nullptr, 5);
    fk::FailScratchAllocationForTesting(0);
    EXPECT_EQ(frame.bytes(), before) << "allocation " << nth;
  }
}

}  // namespace
