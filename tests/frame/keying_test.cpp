// The chroma key table and blend, and the colour key: the stated examples,
// a plain transcription of the blend at every dispatch level with tables
// of every kind, and the arguments that must change nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "framekit.h"
#include "support/frames.h"

namespace fk {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;
using test::RandomBytes;

ChromaAlphaMap Table(int32_t low, int32_t high) {
  ChromaAlphaMap m;
  ChromaKeyLoadAlphaMap(&m, low, high);
  return m;
}
// Here d is the sum of the key byte's margins over the two other bytes. For a keyed pixel each
// margin is 1 to 255, so d runs from 2 to 510 and alpha[0] belongs to d 2.
double A(const ChromaAlphaMap& m, int d) { return m.alpha[d - 2]; }

TEST(ChromaKeyTable, RampsFromLowToHigh) {
  const ChromaAlphaMap m = Table(10, 20);
  EXPECT_EQ(m.low, 10.0);
  EXPECT_EQ(m.high, 20.0);
  for (int d = 2; d <= 10; ++d) EXPECT_EQ(A(m, d), 1.0) << d;
  // Strictly between the thresholds the weight falls in a straight line: d 15 gives (20 - 15) / 10
  // = 0.5. At 10 it is still exactly 1.0 and at 20 already exactly 0.0.
  for (int d = 11; d < 20; ++d) EXPECT_EQ(A(m, d), (20.0 - d) / 10.0) << d;
  for (int d = 20; d <= 510; ++d) EXPECT_EQ(A(m, d), 0.0) << d;
  EXPECT_DOUBLE_EQ(A(m, 11), 0.9);
  EXPECT_EQ(A(m, 15), 0.5);
  EXPECT_DOUBLE_EQ(A(m, 19), 0.1);
}

TEST(ChromaKeyTable, NoRampWhenLowIsNotBelowHighAndExtremeThresholds) {
  // Without a ramp, low alone decides and high has no say: with 40 and 12, d 12 to 40 still gives
  // 1.0 and d 41 gives 0.0.
  for (const auto [low, high] : {std::pair{30, 30}, std::pair{40, 12}}) {
    const ChromaAlphaMap m = Table(low, high);
    for (int d = 2; d <= 510; ++d) EXPECT_EQ(A(m, d), d <= low ? 1.0 : 0.0) << d;
  }
  // The differences are taken without int32 overflow.
  const ChromaAlphaMap wide = Table(INT32_MIN, INT32_MAX);
  // The span of 4294967295 does not fit in int32, so the expectation is written in doubles; the
  // weight comes out near 0.5.
  EXPECT_EQ(A(wide, 2), (2147483647.0 - 2) / 4294967295.0);
  // Low is above every d, so even 510 stays at 1.0. In the next table high is 1, below the
  // smallest d, so even 2 is at 0.0.
  const ChromaAlphaMap all = Table(INT32_MAX, INT32_MIN);
  EXPECT_EQ(A(all, 510), 1.0);
  const ChromaAlphaMap none = Table(INT32_MIN, 1);
  EXPECT_EQ(A(none, 2), 0.0);
  // Nothing is asserted here: with a null table the call just has to return without a crash.
  ChromaKeyLoadAlphaMap(nullptr, 1, 2);
}

// The blend as written, pixel by pixel, in double.
std::vector<uint8_t> ReferenceChromaKey(std::vector<uint8_t> f, const std::vector<uint8_t>& bg,
                                        const ChromaAlphaMap& m, int32_t channel) {
  // Pixels are stored blue, green, red, so code 1 picks byte 1, code 2 picks byte 0 and any other
  // code picks byte 2.
  const int kb = channel == 1 ? 1 : channel == 2 ? 0 : 2;
  for (size_t p = 0; p < f.size() / 3; ++p) {
    uint8_t* px = &f[3 * p];
    const int k = px[kb], o1 = px[(kb + 1) % 3], o2 = px[(kb + 2) % 3];
    // The key byte must exceed both others strictly, so a tie leaves the pixel alone. This also
    // keeps the table index from going below 0: the smallest margins, 1 and 1, give index 0.
    if (!(k > o1 && k > o2)) continue;
    const double a = m.alpha[(k - o1) + (k - o2) - 2];
    uint8_t out[3];
    for (int c = 0; c < 3; ++c) {
      const double v = bg[3 * p + size_t(c)] * (1 - a) + px[c] * a;
      // Converting NaN, an infinity or a value beyond int32 is undefined in C++, so those become 0
      // instead. Values in range are truncated and then wrap to a byte: weight 2.0 for 200 over 0
      // gives 400, stored as 144.
      out[c] = std::isfinite(v) && std::fabs(v) < 2147483648.0 ? uint8_t(int32_t(v)) : 0;
    }
    std::memcpy(px, out, 3);
  }
  return f;
}

void Key(std::vector<uint8_t>& f, int32_t w, int32_t h, const std::vector<uint8_t>& bg, const ChromaAlphaMap& m,
         int32_t channel) {
  ChromaKey(f.data(), w, h, bg.data(), &m, nullptr, nullptr, channel);
}

TEST(ChromaKey, TheStatedExamples) {
  const ChromaAlphaMap m = Table(10, 20);
  const auto one = [&](std::vector<uint8_t> f, std::vector<uint8_t> b, int32_t channel = 1) {
    Key(f, 1, 1, b, m, channel);
    return f;
  };
  // With the ramp from 10 to 20, margins 255 + 255 give d 510 and weight 0, 5 + 5 give d 10 and
  // weight 1, and 10 + 10 give d 20 and weight 0.
  EXPECT_EQ(one({0, 255, 0}, {9, 8, 7}), (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(one({100, 105, 100}, {9, 8, 7}), (std::vector<uint8_t>{100, 105, 100}));
  EXPECT_EQ(one({100, 110, 100}, {9, 8, 7}), (std::vector<uint8_t>{9, 8, 7}));
  // d 14, a 0.6: 100 over 0 gives 60, 107 over 0 gives trunc(64.2) = 64.
  EXPECT_EQ(one({100, 107, 100}, {0, 0, 0}), (std::vector<uint8_t>{60, 64, 60}));
  // d 19, a 0.1: 0 over 255 gives trunc(229.5) = 229.
  EXPECT_EQ(one({0, 10, 1}, {255, 255, 255})[0], 229);
  EXPECT_EQ(one({0, 200, 200}, {1, 2, 3}), (std::vector<uint8_t>{0, 200, 200}));
  // Channel codes: 2 blue, 1 green, anything else red.
  EXPECT_EQ(one({200, 0, 0}, {1, 2, 3}, 2), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(one({200, 0, 0}, {1, 2, 3}, 1), (std::vector<uint8_t>{200, 0, 0}));
  for (const int32_t red : {0, 3, -1, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(one({0, 0, 200}, {1, 2, 3}, red), (std::vector<uint8_t>{1, 2, 3})) << red;
    EXPECT_EQ(one({0, 200, 0}, {1, 2, 3}, red), (std::vector<uint8_t>{0, 200, 0})) << red;
  }
}

// Frames with pixels in every zone of the table for the key channel: weak,
// ramped and strong dominance, ties, and random pixels.
std::vector<uint8_t> KeyingFrame(size_t pixels, int kb, uint32_t seed) {
  std::vector<uint8_t> f = RandomBytes(3 * pixels, seed);
  const std::vector<uint8_t> pick = RandomBytes(2 * pixels, seed + 7);
  for (size_t p = 0; p < pixels; ++p) {
    uint8_t* px = &f[3 * p];
    const int o1 = (kb + 1) % 3, o2 = (kb + 2) % 3;
    const int lift = pick[2 * p + 1];
    switch (pick[2 * p] % 4) {
      case 0:  // dominated by a random margin, often within a ramp
        // The margin over the larger byte is 0 to 39 and the result is capped at 255; a margin of
        // 0 makes this a tie as well.
        px[kb] = uint8_t(std::min(255, std::max(px[o1], px[o2]) + lift % 40));
        break;
      case 1:  // strongly keyed
        px[kb] = 255;
        px[o1] = uint8_t(lift % 50);
        break;
      case 2:  // a tie
        px[kb] = px[o1];
        break;
      default:
        break;
    }
  }
  return f;
}

TEST(ChromaKey, EveryLevelGivesTheRuleForTablesOfEveryKind) {
  // These cover a short ramp, a ramp over the whole range, a step between 60 and 61, all 0.0, all
  // 1.0, and a ramp ending at 3, where d 2 alone gets a weight in between, (3 - 2) / 8 = 0.125.
  std::vector<ChromaAlphaMap> tables = {Table(10, 20), Table(2, 510), Table(60, 61), Table(0, 0),
                                        Table(600, 700), Table(-5, 3)};
  // A host's table of its own: weights outside 0..1, NaN, signed zeros and
  // runs of 0.0 and 1.0 that are not at the ends.
  ChromaAlphaMap odd = Table(5, 80);
  const double specials[] = {2.0, -1.0, NAN, -0.0, 1.0, 0.0, 1e300, 0.999999, 1.0000001, INFINITY};
  // Every third d gets a special value, picked by its last digit: d 12 gets the NaN and d 30 gets
  // 2.0. The entries between them keep the ramp from 5 to 80.
  for (int d = 2; d <= 510; ++d)
    if (d % 3 == 0) odd.alpha[d - 2] = specials[d % 10];
  tables.push_back(odd);
  ForEachCpuLevel([&](int) {
    for (size_t t = 0; t < tables.size(); ++t)
      for (const int32_t channel : {1, 2, 0})
        for (const auto [w, h] : {std::pair{1, 1}, {15, 1}, {16, 2}, {33, 3}, {7, 9}, {64, 4}, {100, 3}}) {
          SCOPED_TRACE(::testing::Message() << "table " << t << " channel " << channel << " " << w << "x" << h);
          const int kb = channel == 1 ? 1 : channel == 2 ? 0 : 2;
          const size_t bytes = size_t(3) * w * h;
          GuardedBuffer frame(bytes), bg(bytes);
          frame.assign(KeyingFrame(size_t(w) * h, kb, uint32_t(w * h + t)));
          bg.assign(RandomBytes(bytes, uint32_t(t + 3)));
          // The reference has to run first because ChromaKey overwrites the frame.
          const auto want = ReferenceChromaKey(frame.bytes(), bg.bytes(), tables[t], channel);
          ChromaKey(frame.data(), w, h, bg.data(), &tables[t], nullptr, nullptr, channel);
          EXPECT_EQ(frame.bytes(), want);
          EXPECT_TRUE(frame.Intact() && bg.Intact());
        }
  });
}

TEST(ChromaKey, BadArgumentsChangeNothing) {
  const ChromaAlphaMap m = Table(0, 1);  // every dominated pixel takes the background
  GuardedBuffer frame(300), bg(300, 0x33);
  for (size_t p = 0; p < 100; ++p) frame[3 * p + 1] = 200;
  const auto before = frame.bytes();
  ChromaKey(frame.data(), 10, 10, nullptr, &m, nullptr, nullptr, 1);
  ChromaKey(frame.data(), 10, 10, bg.data(), nullptr, nullptr, nullptr, 1);
  ChromaKey(nullptr, 10, 10, bg.data(), &m, nullptr, nullptr, 1);
  // Two negative sizes have a positive product, -10 times -10 being 100, so each size has to be
  // tested on its own.
  const struct {
    int32_t w, h;
  } sizes[] = {{0, 10}, {10, 0}, {-1, -1}, {-10, -10}, {INT32_MIN, INT32_MIN}, {INT32_MIN, -1}, {10, INT32_MIN}};
  for (const auto s : sizes) ChromaKey(frame.data(), s.w, s.h, bg.data(), &m, nullptr, nullptr, 1);
  EXPECT_EQ(frame.bytes(), before);
  EXPECT_TRUE(frame.Intact() && bg.Intact());
  // The two spare arguments are not read.
  int spare = 0;
  ChromaKey(frame.data(), 10, 10, bg.data(), &m, &spare, reinterpret_cast<void*>(uintptr_t(1)), 1);
  // The same frame does change with good arguments, which shows that the bytes above did not stay
  // put merely because no pixel was keyed.
  EXPECT_EQ(frame[1], 0x33);
}

TEST(ColorKey, FixedKeyColourAndStatuses) {
  ForEachCpuLevel([](int) {
    // A row of 37 pixels: the key at some, a near miss at others.
    const int32_t w = 37, step = 3 * w;
    std::vector<uint8_t> src1 = RandomBytes(size_t(step), 1);
    const std::vector<uint8_t> src2 = RandomBytes(size_t(step), 2);
    // Pixels 0, 6, 12 and so on up to 36 get the exact key 33, 151, 54; pixels 3, 9 and so on up
    // to 33 miss it by one in the last byte. The others are random, and the check below counts on
    // none of them being the key.
    for (int32_t x = 0; x < w; x += 3) {
      src1[size_t(3 * x)] = 33;
      src1[size_t(3 * x + 1)] = 151;
      src1[size_t(3 * x + 2)] = x % 2 == 0 ? 54 : 55;
    }
    GuardedBuffer dst(size_t(step), 0x99);
    ASSERT_EQ(ColorKeyRGB24(src1.data(), step, src2.data(), step, dst.data(), step, w, 1), ippStsNoErr);
    for (int32_t x = 0; x < w; ++x) {
      const bool keyed = x % 3 == 0 && x % 2 == 0;
      EXPECT_EQ(0, std::memcmp(&dst[size_t(3 * x)], (keyed ? src2 : src1).data() + 3 * x, 3)) << x;
    }
    EXPECT_TRUE(dst.Intact());

    GuardedBuffer untouched(size_t(step), 0x99);
    const auto before = untouched.bytes();
    EXPECT_EQ(ColorKeyRGB24(src1.data(), 0, src2.data(), step, untouched.data(), step, w, 1), ippStsStepErr);
    EXPECT_EQ(ColorKeyRGB24(src1.data(), step, src2.data(), step, untouched.data(), -1, w, 1), ippStsStepErr);
    EXPECT_EQ(ColorKeyRGB24(nullptr, step, src2.data(), step, untouched.data(), step, w, 1), ippStsNullPtrErr);
    // This call and the next carry two errors at once and so fix the order of the checks: null
    // pointers before sizes, sizes before steps.
    EXPECT_EQ(ColorKeyRGB24(src1.data(), step, src2.data(), step, nullptr, step, 0, 0), ippStsNullPtrErr);
    EXPECT_EQ(ColorKeyRGB24(src1.data(), 0, src2.data(), step, untouched.data(), step, 0, 1), ippStsSizeErr);
    EXPECT_EQ(ColorKeyRGB24(src1.data(), step, src2.data(), step, untouched.data(), step, -1, -1), ippStsSizeErr);
    EXPECT_EQ(ColorKeyRGB24(src1.data(), step, src2.data(), step, untouched.data(), step, w, INT32_MIN),
              ippStsSizeErr);
    EXPECT_EQ(untouched.bytes(), before);
    EXPECT_TRUE(untouched.Intact());
  });
}

}  // namespace
}  // namespace fk
