// The spatial effects against plain transcriptions of their rules, at every
// dispatch level where a kernel is involved, with guard bytes around the
// frames; and the sizes and arguments that must change nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "frame/effect_scratch.h"
#include "frame/random.h"
#include "framekit.h"
#include "support/frames.h"

namespace fk {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;
using test::RandomBytes;

// Pixel (x, y) of a packed frame.
uint8_t* Px(std::vector<uint8_t>& f, int32_t width, int64_t x, int64_t y) {
  // Rows follow each other without padding. The coordinates are 64-bit, so y * width is not
  // calculated in int32.
  return &f[size_t(3 * (y * width + x))];
}
const uint8_t* Px(const std::vector<uint8_t>& f, int32_t width, int64_t x, int64_t y) {
  return &f[size_t(3 * (y * width + x))];
}

// The seed fixes the contents, so a failing case can be repeated with the same bytes.
GuardedBuffer RandomFrame(size_t bytes, uint32_t seed) {
  GuardedBuffer b(bytes);
  b.assign(RandomBytes(bytes, seed));
  return b;
}

// ---- sharpen -------------------------------------------------------------------

int32_t Padded(int32_t width) { return (3 * width + 3) / 4 * 4; }

TEST(Sharpen, FiltersTheInteriorAndKeepsTheBorder) {
  ForEachCpuLevel([](int) {
    // Three is the smallest side with an interior: a 3x3 frame has exactly one pixel to filter.
    for (const int32_t w : {3, 4, 5, 7, 12, 13, 33})
      for (const int32_t h : {3, 4, 9}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        // Sharpen takes rows padded to a multiple of four bytes, unlike the packed frames used for
        // the other effects: a width of 5 has 15 bytes of pixels and a step of 16.
        const int32_t step = Padded(w);
        const size_t bytes = size_t(step) * h;
        // The scratch is random too, not zeroed, so a stray write to its border or row padding
        // shows.
        GuardedBuffer frame = RandomFrame(bytes, uint32_t(w * 31 + h)), scratch = RandomFrame(bytes, 5);
        const auto before = frame.bytes(), scratchBefore = scratch.bytes();
        std::vector<uint8_t> want = before, wantScratch = scratchBefore;
        // The first and last row are left out, and so are the first and last three bytes of pixels
        // in each row, which are the border columns.
        for (int32_t y = 1; y < h - 1; ++y)
          for (int32_t b = 3; b < 3 * (w - 1); ++b) {
            // Reads the untouched copy, so a neighbour that has already been filtered does not
            // feed into the next result. An offset of 3 bytes is the same channel one pixel along.
            const auto at = [&](int32_t dy, int32_t db) { return int(before[size_t(y + dy) * step + b + db]); };
            const int ring = at(-1, -3) + at(-1, 0) + at(-1, 3) + at(0, -3) + at(0, 3) + at(1, -3) + at(1, 0) + at(1, 3);
            // This is twice the centre less the mean of its eight neighbours: a centre of 100
            // among neighbours of 90 gives (1600 - 720) / 8 = 110. Halves go to the even number in
            // the default rounding mode, so 109.5 becomes 110 and 108.5 becomes 108.
            const double v = std::nearbyint((16.0 * at(0, 0) - ring) / 8.0);
            // The clamp comes before the cast, because a value such as -20 or 300 does not fit in
            // a byte. The scratch is expected to hold the same interior as the frame.
            want[size_t(y) * step + b] = wantScratch[size_t(y) * step + b] = uint8_t(std::fmin(255, std::fmax(0, v)));
          }
        EffectSharpen(frame.data(), w, h, scratch.data());
        EXPECT_EQ(frame.bytes(), want);
        EXPECT_EQ(scratch.bytes(), wantScratch) << "the scratch outside the interior is not written";
        EXPECT_TRUE(frame.Intact() && scratch.Intact());
      }
  });
}

TEST(Sharpen, FramesBelowThreePixelsAndBadArgumentsChangeNothing) {
  GuardedBuffer frame = RandomFrame(64, 1), scratch = RandomFrame(64, 2);
  const auto before = frame.bytes(), scratchBefore = scratch.bytes();
  // The sizes with real rows fit in the 64 bytes: 2x5 takes 40 and 5x2 takes 32. The pairs of
  // negative values have positive products, so each side must be tested by itself.
  const struct {
    int32_t w, h;
  } sizes[] = {{2, 5}, {5, 2}, {1, 1}, {0, 4}, {-1, -1}, {-3, -5}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 3}, {3, INT32_MIN}};
  for (const auto s : sizes) EffectSharpen(frame.data(), s.w, s.h, scratch.data());
  EffectSharpen(nullptr, 3, 3, scratch.data());
  EffectSharpen(frame.data(), 3, 3, nullptr);
  EXPECT_EQ(frame.bytes(), before);
  EXPECT_EQ(scratch.bytes(), scratchBefore);
  EXPECT_TRUE(frame.Intact() && scratch.Intact());
}

// ---- marble --------------------------------------------------------------------

// The rule as written, a sine and a cosine for every pixel.
std::vector<uint8_t> ReferenceMarble(const std::vector<uint8_t>& frame, int32_t w, int32_t h, double scale,
                                     int32_t period) {
  // Reads come from one copy and writes go to the other, so a moved pixel is not picked up and
  // moved again. Pixels that nothing lands on keep their old value because the target starts as
  // the frame.
  std::vector<uint8_t> target = frame, source = frame;
  const auto round = [](double t) -> int64_t {
    // The test is written in the negative so that NaN is caught as well. The result -1 lies
    // outside any frame, so the pixel is dropped before a conversion to an integer that could not
    // hold it.
    if (!(t < 2147483648.0)) return -1;
    const int64_t n = int64_t(t);
    // An exact half rounds down: 2.5 gives 2 and 2.51 gives 3. The truncation works as a floor
    // here because the argument is an absolute value.
    return n + (t - double(n) > 0.5 ? 1 : 0);
  };
  for (int32_t y = 0; y < h; ++y) {
    // The cosine depends on the row alone and the sine on the column alone, yet both shift x and
    // y.
    const double c = scale * std::cos(double(y % period) / scale);
    for (int32_t x = 0; x < w; ++x) {
      const double s = scale * std::sin(double(x % period) / scale);
      // The grouping of the sums is part of the rule. Adding in another order could change the
      // last bit and tip a value that sits at a half to the other side.
      const int64_t tx = round(std::fabs((x - s) + c)), ty = round(std::fabs((y + c) - s));
      if (tx >= 0 && tx < w && ty >= 0 && ty < h) std::memcpy(Px(target, w, tx, ty), Px(source, w, x, y), 3);
    }
  }
  return target;
}

TEST(Marble, MatchesTheRule) {
  const struct {
    int32_t w, h;
    double scale;
    int32_t period;
  } cases[] = {{40, 30, 10.0, 20}, {33, 17, 3.5, 7}, {16, 16, -4.0, 5}, {25, 9, 1e-3, 3}, {20, 20, 1e6, 11},
               {31, 12, 2.25, INT32_MAX}, {7, 40, 6.0, 1}};
  // Two of the scales should leave the picture as it was. At 1e-3 the shift is at most 0.002, so
  // each pixel rounds back to its place; at 1e6 the cosine term is close to a million, so each
  // pixel lands outside the frame.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " scale " << c.scale << " period " << c.period);
    GuardedBuffer frame = RandomFrame(size_t(3) * c.w * c.h, uint32_t(c.w + c.h));
    const auto want = ReferenceMarble(frame.bytes(), c.w, c.h, c.scale, c.period);
    EffectMarble(frame.data(), c.w, c.h, c.scale, c.period);
    EXPECT_EQ(frame.bytes(), want);
    EXPECT_TRUE(frame.Intact());
  }
}

// With period 1 both angles are 0: s = 0, c = scale, and every pixel goes to
// (|x + scale|, |y + scale|).
TEST(Marble, ExactHalvesRoundDownAndUnreachedPixelsKeepTheirValue) {
  const int32_t w = 6, h = 5;
  const auto src = RandomBytes(size_t(3) * w * h, 9);
  auto frame = src;
  EffectMarble(frame.data(), w, h, 0.5, 1);
  EXPECT_EQ(frame, src) << "x + 0.5 goes to x";

  frame = src;
  EffectMarble(frame.data(), w, h, 0.5000001, 1);
  auto want = src;
  // The last row and column are left out because their pixels would move outside the frame.
  for (int32_t y = 0; y + 1 < h; ++y)
    for (int32_t x = 0; x + 1 < w; ++x) std::memcpy(Px(want, w, x + 1, y + 1), Px(src, w, x, y), 3);
  EXPECT_EQ(frame, want) << "a move by (1, 1); row 0 and column 0 keep their pixels";

  // scale -0.5: x - 0.5 goes to x - 1, and columns 0 and 1 (rows 0 and 1)
  // both land on column 0 (row 0), where the later in memory order wins.
  frame = src;
  EffectMarble(frame.data(), w, h, -0.5, 1);
  want = src;
  // Writing in memory order reproduces the collisions: for x = 1 the target is |1 - 0.5| = 0.5,
  // rounded down to 0, which replaces what x = 0 put there.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      std::memcpy(Px(want, w, x == 0 ? 0 : x - 1, y == 0 ? 0 : y - 1), Px(src, w, x, y), 3);
  EXPECT_EQ(frame, want);
}

TEST(Marble, BadParametersAndAFailedAllocationChangeNothing) {
  const int32_t w = 9, h = 7;
  GuardedBuffer frame = RandomFrame(size_t(3) * w * h, 4);
  const auto before = frame.bytes();
  for (const int32_t period : {0, -1, INT32_MIN}) EffectMarble(frame.data(), w, h, 3.0, period);
  // The scale divides the angle, so both zeros are refused along with the values that are not
  // finite.
  for (const double scale : {double(NAN), double(INFINITY), -double(INFINITY), 0.0, -0.0}) EffectMarble(frame.data(), w, h, scale, 4);
  EffectMarble(nullptr, w, h, 3.0, 4);
  for (const int32_t bad : {0, -1, INT32_MIN}) {
    EffectMarble(frame.data(), bad, h, 3.0, 4);
    EffectMarble(frame.data(), w, bad, 3.0, 4);
  }
  // The product of the two sides is 9, a believable pixel count, although neither side is usable.
  EffectMarble(frame.data(), -3, -3, 3.0, 4);
  EffectMarble(frame.data(), INT32_MAX, 1, 3.0, 4);  // rows beyond int32
  // Parameters are valid this time, so only the failed allocation can keep the frame unchanged.
  // The setting is put back to 0 afterwards, as later tests would otherwise run with it.
  FailScratchAllocationForTesting(1);
  EffectMarble(frame.data(), w, h, 3.0, 4);
  FailScratchAllocationForTesting(0);
  EXPECT_EQ(frame.bytes(), before);
  EXPECT_TRUE(frame.Intact());
}

// ---- spray ---------------------------------------------------------------------

// The generator as the rule gives it, from state 1.
struct Lcg {
  uint32_t x = 1;
  int32_t operator()() {
    // Unsigned arithmetic wraps at 32 bits, and the sequence depends on that. From state 1 the
    // next state is 2745024, and its bits 16 to 30 give a first draw of 41. Draws range from 0 to
    // 32767.
    x = x * 214013u + 2531011u;
    return int32_t((x >> 16) & 0x7FFF);
  }
};

std::vector<uint8_t> ReferenceSpray(std::vector<uint8_t> f, int32_t w, int32_t h, int32_t amount, Lcg& rand) {
  // Columns are the outer loop. The order decides which draws a pixel gets, and as the frame is
  // changed in place, also whether a pixel copies an original neighbour or one already replaced.
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) {
      // The sum is 64-bit so that INT32_MAX + 1 holds. A negative amount works too, as the
      // remainder takes the sign of the draw: for -7 the modulus is -6 and d is 0 to 5, while for
      // -2 it is -1 and d is 0.
      const int64_t d = rand() % (int64_t(amount) + 1);
      // The offset runs from -d to d: with d = 1 the draw modulo 3 gives x + 1, x or x - 1.
      // Separate statements fix the order of the draws as distance, column, row.
      const int64_t sx = x + d - rand() % (2 * d + 1);
      const int64_t sy = y + d - rand() % (2 * d + 1);
      // The three draws are already spent when the source falls outside, so the sequence stays in
      // step whether or not a pixel is copied.
      if (sx >= 0 && sx < w && sy >= 0 && sy < h) std::memmove(Px(f, w, x, y), Px(f, w, sx, sy), 3);
    }
  return f;
}

// Runs body on a thread of its own, whose generator starts at 1.
template <typename Body>
void OnFreshThread(Body body) {
  // Joining before returning keeps the caller's captured variables alive for the whole run and
  // makes their new values visible to the checks that follow.
  std::thread t(body);
  t.join();
}

TEST(Spray, DrawsThreeTimesAPixelFromTheThreadsGenerator) {
  const struct {
    int32_t w, h, amount;
  } cases[] = {{12, 9, 1}, {20, 15, 3}, {17, 11, 100}, {8, 8, INT32_MAX}, {10, 10, -2}, {9, 6, -7}, {5, 3, INT32_MIN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " amount " << c.amount);
    const auto src = RandomBytes(size_t(3) * c.w * c.h, uint32_t(c.amount));
    std::vector<uint8_t> got = src, again = src;
    uint32_t stateAfter = 0;
    OnFreshThread([&] {
      EffectSpray(got.data(), c.w, c.h, c.amount);
      // The state has to be read on the thread that drew, since the generator belongs to the
      // thread.
      stateAfter = ThreadRandState();
      EffectSpray(again.data(), c.w, c.h, c.amount);  // the sequence goes on
    });
    Lcg rand;
    const auto want = ReferenceSpray(src, c.w, c.h, c.amount, rand);
    EXPECT_EQ(got, want);
    // Equal states show that the same number of draws was made, which matching pixels alone would
    // not prove.
    EXPECT_EQ(stateAfter, rand.x);
    // The reference generator is passed by reference, so it goes on from the first pass just as
    // the thread's own does.
    EXPECT_EQ(again, ReferenceSpray(src, c.w, c.h, c.amount, rand));
  }
}

TEST(Spray, AmountZeroOrMinusOneAndBadSizesChangeNothingAndDrawNothing) {
  GuardedBuffer frame = RandomFrame(300, 6);
  const auto before = frame.bytes();
  uint32_t state = 0;
  OnFreshThread([&] {
    EffectSpray(frame.data(), 10, 10, 0);
    // For -1 the modulus amount + 1 would be 0, so this case has to be turned away before the
    // first division.
    EffectSpray(frame.data(), 10, 10, -1);
    EffectSpray(nullptr, 10, 10, 5);
    for (const int32_t bad : {0, -1, INT32_MIN}) {
      EffectSpray(frame.data(), bad, 10, 5);
      EffectSpray(frame.data(), 10, bad, 5);
    }
    EffectSpray(frame.data(), -10, -10, 5);
    EffectSpray(frame.data(), INT32_MAX, 1, 5);
    state = ThreadRandState();
  });
  EXPECT_EQ(frame.bytes(), before);
  EXPECT_TRUE(frame.Intact());
  // Still the starting state of a fresh thread: a refused call must not use up a draw, or later
  // sprays on that thread would change.
  EXPECT_EQ(state, 1u);
}

// ---- mosaic --------------------------------------------------------------------

std::vector<uint8_t> ReferenceMosaic(std::vector<uint8_t> f, int32_t w, int32_t cell, RECT r) {
  // A cell of one pixel changes nothing, and zero could not be used as a divisor below.
  if (cell <= 1) return f;
  for (int64_t y = r.top; y < r.bottom; ++y)
    for (int64_t x = r.left; x < r.right; ++x) {
      // Cells are counted from the corner of the region, not of the frame: with left = 1 and cell
      // = 3, column 5 takes 1 + 4 / 3 * 3 = 4. Cells cut off by the right or bottom edge still use
      // their own first pixel.
      const int64_t ax = r.left + (x - r.left) / cell * cell, ay = r.top + (y - r.top) / cell * cell;
      // Working in place gives the right result because a cell's first pixel is visited before the
      // others and maps to itself, so it still has its original value when they read it.
      std::memcpy(Px(f, w, x, y), Px(f, w, ax, ay), 3);
    }
  return f;
}

TEST(Mosaic, CellsTakeTheirTopLeftPixel) {
  const struct {
    int32_t w, h, cell;
  } cases[] = {{8, 8, 4}, {10, 10, 4}, {13, 7, 3}, {5, 9, 2}, {16, 4, 16}, {7, 7, 100}, {9, 9, INT32_MAX}};
  // When the cell is larger than the frame, as with 100 or INT32_MAX, the whole picture takes the
  // colour of pixel (0, 0).
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " cell " << c.cell);
    GuardedBuffer frame = RandomFrame(size_t(3) * c.w * c.h, uint32_t(c.cell));
    const auto want = ReferenceMosaic(frame.bytes(), c.w, c.cell, RECT{0, 0, c.w, c.h});
    EffectMosaic(frame.data(), c.w, c.h, c.cell);
    EXPECT_EQ(frame.bytes(), want);
    EXPECT_TRUE(frame.Intact());
  }
  // 10x10 with cell 4: the last band and column are 2 pixels.
  std::vector<uint8_t> f = RandomBytes(300, 3);
  const auto src = f;
  EffectMosaic(f.data(), 10, 10, 4);
  for (int32_t y = 8; y < 10; ++y)
    for (int32_t x = 8; x < 10; ++x) EXPECT_EQ(0, std::memcmp(Px(f, 10, x, y), &src[size_t(3 * (8 * 10 + 8))], 3));
}

TEST(Mosaic, RegionChangesOnlyItsPixels) {
  const int32_t w = 9, h = 8;
  const RECT rects[] = {{2, 2, 6, 6}, {1, 3, 9, 8}, {0, 0, 1, 8}, {4, 7, 9, 8}};
  // Some regions are not a multiple of the cell: {1, 3, 9, 8} with cell 3 has columns 1-3, 4-6 and
  // 7-8, and rows 3-5 and 6-7. Others touch the right or bottom edge of the frame.
  for (const RECT r : rects)
    for (const int32_t cell : {2, 3}) {
      GuardedBuffer frame = RandomFrame(size_t(3) * w * h, uint32_t(r.left + 10 * r.top + cell));
      const auto want = ReferenceMosaic(frame.bytes(), w, cell, r);
      EffectMosaicROI(frame.data(), w, h, cell, &r);
      EXPECT_EQ(frame.bytes(), want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
      EXPECT_TRUE(frame.Intact());
    }
  // {2, 2, 6, 6} with cell 2: nothing outside 2 <= x, y < 6.
  std::vector<uint8_t> f = RandomBytes(size_t(3) * w * h, 8);
  const auto src = f;
  const RECT r{2, 2, 6, 6};
  EffectMosaicROI(f.data(), w, h, 2, &r);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (x < 2 || x >= 6 || y < 2 || y >= 6)
        EXPECT_EQ(0, std::memcmp(Px(f, w, x, y), &src[size_t(3 * (y * w + x))], 3));
}

TEST(Mosaic, EmptyRegionsSmallCellsAndBadSizesChangeNothing) {
  const int32_t w = 8, h = 8;
  GuardedBuffer frame = RandomFrame(size_t(3) * w * h, 2);
  const auto before = frame.bytes();
  // Regions are empty when an end equals its start or lies before it. The last one would fool a
  // subtraction: INT32_MIN - INT32_MAX wraps to a width of 1 in 32 bits, so the ends have to be
  // compared directly.
  const RECT empty[] = {{4, 2, 4, 6}, {5, 2, 3, 6}, {2, 4, 6, 4}, {2, 5, 6, 1}, {INT32_MAX, 0, INT32_MIN, 8}};
  for (const RECT& r : empty) EffectMosaicROI(frame.data(), w, h, 2, &r);
  const RECT whole{0, 0, w, h};
  for (const int32_t cell : {1, 0, -5, INT32_MIN}) {
    EffectMosaic(frame.data(), w, h, cell);
    EffectMosaicROI(frame.data(), w, h, cell, &whole);
  }
  EffectMosaicROI(frame.data(), w, h, 2, nullptr);
  EffectMosaic(nullptr, w, h, 2);
  for (const int32_t bad : {0, -1, INT32_MIN}) {
    EffectMosaic(frame.data(), bad, h, 2);
    EffectMosaic(frame.data(), w, bad, 2);
    EffectMosaicROI(frame.data(), bad, h, 2, &whole);
    EffectMosaicROI(frame.data(), w, bad, 2, &whole);
  }
  // Minus eight squared is 64, the true pixel count of this frame, so a check of the product alone
  // would accept it.
  EffectMosaic(frame.data(), -8, -8, 2);
  EffectMosaic(frame.data(), INT32_MIN, INT32_MIN, 2);
  EXPECT_EQ(frame.bytes(), before);
  EXPECT_TRUE(frame.Intact());
}

// ---- mirrors and shake ------------------------------------------------------------

TEST(Mirrors, MatchTheRulesAtEveryLevel) {
  ForEachCpuLevel([](int) {
    // The widths include values on and around 32 and 64 pixels, so full and partly filled blocks
    // of a row both occur, along with rows of a single pixel.
    for (const int32_t w : {1, 2, 3, 4, 5, 31, 32, 33, 34, 64, 65, 97})
      for (const int32_t h : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const size_t bytes = size_t(3) * w * h;
        GuardedBuffer down = RandomFrame(bytes, uint32_t(w + 100 * h)), right = RandomFrame(bytes, uint32_t(w + h));
        std::vector<uint8_t> wantDown = down.bytes(), wantRight = right.bytes();
        // The loop runs one step past the half, which is harmless. With four rows, k = 2 copies
        // row 2 onto row 1, but row 2 already holds row 1 from the step before; with three rows, k
        // = 1 copies the middle row onto itself.
        for (int32_t k = 0; k <= h / 2; ++k)
          std::memcpy(&wantDown[size_t(3) * w * (h - 1 - k)], &wantDown[size_t(3) * w * k], size_t(3) * w);
        // The same rule by columns: the left half is mirrored onto the right, and an odd width
        // keeps its middle column.
        for (int32_t y = 0; y < h; ++y)
          for (int32_t i = 0; i <= w / 2; ++i) std::memmove(Px(wantRight, w, w - 1 - i, y), Px(wantRight, w, i, y), 3);
        EffectMirrorDown(down.data(), w, h);
        EffectMirrorRight(right.data(), w, h);
        EXPECT_EQ(down.bytes(), wantDown);
        EXPECT_EQ(right.bytes(), wantRight);
        EXPECT_TRUE(down.Intact() && right.Intact());
      }
  });
  // Three rows: row 0 onto row 2, row 1 kept; four: 0 onto 3 and 1 onto 2.
  std::vector<uint8_t> f = {1, 1, 1, 2, 2, 2, 3, 3, 3};
  EffectMirrorDown(f.data(), 1, 3);
  EXPECT_EQ(f, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 1, 1, 1}));
  f = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  EffectMirrorDown(f.data(), 1, 4);
  EXPECT_EQ(f, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1}));
  f = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  EffectMirrorRight(f.data(), 5, 1);
  EXPECT_EQ(f, (std::vector<uint8_t>{0, 0, 0, 1, 1, 1, 2, 2, 2, 1, 1, 1, 0, 0, 0}));
}

// The shake as written: even columns up from the top, odd ones down from
// the bottom, pixel by pixel.
std::vector<uint8_t> ReferenceShake(std::vector<uint8_t> f, int32_t w, int32_t h, int32_t divisor) {
  // A divisor of 1 gives a shift of the full height, so neither loop has a row to move. A divisor
  // above the height gives 0, and each pixel is copied onto itself.
  const int32_t s = h / divisor;
  // Even columns are walked from the top, so the row being read has not been overwritten yet. The
  // last s rows are not written in these columns and keep their pixels.
  if (s < h)
    for (int32_t y = s; y < h; ++y)
      for (int32_t x = 0; x < w; x += 2) std::memmove(Px(f, w, x, y - s), Px(f, w, x, y), 3);
  // Odd columns move the other way and must start at the bottom for the same reason: with h = 10
  // and s = 2, row 7 goes to 9 before row 5 replaces row 7. The first s rows keep theirs.
  if (h - s - 1 >= 0)
    for (int32_t y = h - s - 1; y >= 0; --y)
      for (int32_t x = 1; x < w; x += 2) std::memmove(Px(f, w, x, y + s), Px(f, w, x, y), 3);
  return f;
}

TEST(ShakeDown, MatchesTheRuleAtEveryLevel) {
  ForEachCpuLevel([](int) {
    for (const int32_t w : {1, 2, 3, 31, 32, 33, 63, 64, 65, 100})
      for (const int32_t h : {1, 2, 10, 13})
        for (const int32_t divisor : {1, 2, 3, 5, 10, 14, INT32_MAX}) {
          SCOPED_TRACE(::testing::Message() << w << "x" << h << " divisor " << divisor);
          // The divisor goes into the seed as an unsigned number, so adding INT32_MAX to the area
          // does not overflow a signed sum.
          GuardedBuffer frame = RandomFrame(size_t(3) * w * h, uint32_t(w * h) + uint32_t(divisor));
          const auto want = ReferenceShake(frame.bytes(), w, h, divisor);
          EffectShakeDown(frame.data(), w, h, divisor);
          EXPECT_EQ(frame.bytes(), want);
          EXPECT_TRUE(frame.Intact());
        }
  });
}

TEST(ShakeDown, HeightTenDivisorFive) {
  // Two columns whose pixels carry their row numbers.
  const int32_t w = 2, h = 10;
  std::vector<uint8_t> f(size_t(3) * w * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) std::memset(Px(f, w, x, y), y, 3);
  EffectShakeDown(f.data(), w, h, 5);
  for (int32_t y = 0; y < h; ++y) {
    // The shift is 10 / 5 = 2. Rows 0 to 7 of the even column show 2 to 9 and rows 8 and 9 stay;
    // in the odd column rows 2 to 9 show 0 to 7 and rows 0 and 1 stay.
    EXPECT_EQ(Px(f, w, 0, y)[0], y < 8 ? y + 2 : y) << "even column, row " << y;
    EXPECT_EQ(Px(f, w, 1, y)[0], y >= 2 ? y - 2 : y) << "odd column, row " << y;
  }
}

TEST(MirrorsAndShake, BadArgumentsChangeNothing) {
  GuardedBuffer frame = RandomFrame(96, 7);
  const auto before = frame.bytes();
  for (const int32_t divisor : {0, -1, INT32_MIN}) EffectShakeDown(frame.data(), 4, 8, divisor);
  // The frame is 96 bytes, exactly 4x8 pixels. The size -4 by -8 has the same product of 32, so it
  // is refused only if the signs are tested one by one.
  const struct {
    int32_t w, h;
  } sizes[] = {{0, 8}, {4, 0}, {-1, -1}, {-4, -8}, {INT32_MIN, INT32_MIN}, {INT32_MIN, 1}, {INT32_MAX, 1}, {4, INT32_MIN}};
  for (const auto s : sizes) {
    EffectMirrorDown(frame.data(), s.w, s.h);
    EffectMirrorRight(frame.data(), s.w, s.h);
    EffectShakeDown(frame.data(), s.w, s.h, 2);
  }
  EffectMirrorDown(nullptr, 4, 8);
  EffectMirrorRight(nullptr, 4, 8);
  EffectShakeDown(nullptr, 4, 8, 2);
  EXPECT_EQ(frame.bytes(), before);
  EXPECT_TRUE(frame.Intact());
}

}  // namespace
}  // namespace fk
