#include "common/refusal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "framekit.h"
#include "support/frames.h"

namespace fk {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;
using test::RandomBytes;

// ---- a brute-force reference ---------------------------------------------------

struct Image {
  int32_t width, height;
  std::vector<uint8_t> bytes;  // rows of 3 * width bytes
};

// One pass: every pixel the mean of the pixels within the radius along the
// pass, cut at the edges; truncated, or (vertical pass, columns below
// roundedColumns) round(float(sum) * (1.0f / count)) with ties to even.
// Returns the last line the pass wrote, as the scratch holds it.
std::vector<uint8_t> ReferencePass(Image& im, int32_t size, bool horizontal, int32_t roundedColumns) {
  const int64_t r = std::max(size / 2, 0);
  const int32_t w = im.width, h = im.height;
  std::vector<uint8_t> out = im.bytes;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) {
        const int64_t at = horizontal ? x : y, n = horizontal ? w : h;
        const int64_t lo = std::max<int64_t>(0, at - r), hi = std::min<int64_t>(n - 1, at + r);
        int64_t sum = 0;
        for (int64_t j = lo; j <= hi; ++j)
          sum += im.bytes[size_t(horizontal ? (int64_t(y) * w + j) * 3 + k : (j * w + x) * 3 + k)];
        const int64_t c = hi - lo + 1;
        uint8_t& o = out[size_t((int64_t(y) * w + x) * 3 + k)];
        if (!horizontal && x < roundedColumns)
          o = uint8_t(std::clamp(int(std::nearbyint(float(sum) * (1.0f / float(c)))), 0, 255));
        else
          o = uint8_t(sum / c);
      }
  im.bytes = out;
  std::vector<uint8_t> line;
  if (horizontal) return std::vector<uint8_t>(out.end() - 3 * w, out.end());
  for (int32_t y = 0; y < h; ++y)
    for (int k = 0; k < 3; ++k) line.push_back(out[size_t((int64_t(y) * w + w - 1) * 3 + k)]);
  return line;
}

struct Expected {
  std::vector<uint8_t> frame, scratch;
};

// The blur by its rules: which passes with which size, the scratch cleared
// (its first scratchSize bytes) before each pass that uses it.
Expected ReferenceBlur(const Image& in, std::vector<uint8_t> scratch, int32_t scratchSize, int32_t hSize,
                       int32_t vSize, bool horizontal, bool vertical) {
  Image im = in;
  const bool vector = in.width % 4 == 0;
  const auto clear = [&] { std::fill(scratch.begin(), scratch.begin() + scratchSize, 0); };
  if (horizontal) {
    clear();
    const std::vector<uint8_t> line = ReferencePass(im, hSize, true, 0);
    std::copy(line.begin(), line.end(), scratch.begin());
  }
  if (vertical) {
    if (!vector) clear();
    const std::vector<uint8_t> line = ReferencePass(im, vSize, false, vector ? in.width / 16 * 16 : 0);
    if (!vector) std::copy(line.begin(), line.end(), scratch.begin());
  }
  return {im.bytes, scratch};
}

Image RandomImage(int32_t width, int32_t height, uint32_t seed) {
  return {width, height, RandomBytes(size_t(3 * width * height), seed)};
}

// Runs `blur` on guarded copies of the frame and a scratch of the largest
// size either path needs plus a little, and checks both.
template <typename Blur>
void CheckBlur(const Image& im, const Expected& want, int32_t scratchSize, Blur blur) {
  GuardedBuffer frame(im.bytes.size());
  frame.assign(im.bytes);
  GuardedBuffer scratch(size_t(scratchSize), 0xEE);
  blur(frame.data(), scratch.data());
  ASSERT_TRUE(frame.Intact());
  ASSERT_TRUE(scratch.Intact());
  const std::vector<uint8_t> got = frame.bytes();
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(int(got[i]), int(want.frame[i]))
        << "row " << i / (3 * im.width) << " byte " << i % (3 * im.width);
  ASSERT_EQ(scratch.bytes(), want.scratch);
}

int32_t ScratchFor(int32_t width, int32_t height) { return 3 * std::max(width, height) + 5; }

// ---- the two exports against the rules ---------------------------------------------

TEST(Blur, EffectBlurByPath) {
  // Width 4k: 13-pixel windows, columns below 16 * (width div 16) rounded
  // vertically; other widths: 5-pixel windows, truncated.
  for (const int32_t width : {1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 20, 33, 48, 1920, 1921})
    for (const int32_t height : {1, 2, 3, 7, 16, 20}) {
      if (width > 48 && height > 3) continue;
      SCOPED_TRACE(::testing::Message() << width << "x" << height);
      const Image im = RandomImage(width, height, uint32_t(width * 31 + height));
      const int32_t size = width % 4 == 0 ? 12 : 5, scratchSize = ScratchFor(width, height);
      std::vector<uint8_t> scratch(size_t(scratchSize), 0xEE);
      const Expected want = ReferenceBlur(im, scratch, scratchSize - 2, size, size, true, true);
      ForEachCpuLevel([&](int) {
        CheckBlur(im, want, scratchSize,
                  [&](uint8_t* f, uint8_t* s) { EffectBlur(f, width, height, s, scratchSize - 2); });
      });
    }
}

TEST(Blur, EffectBlurExByPathAndFlags) {
  // flag2 selects the horizontal pass on the vector path, flag1 on the scalar
  // path. Sizes of -2 and below act as 0 and 1.
  for (const int32_t width : {3, 4, 7, 8, 16, 17, 20, 36})
    for (const int32_t height : {1, 3, 16, 21})
      for (const int32_t size : {INT32_MIN, -7, -2, -1, 0, 1, 2, 4, 5, 12, 13, 40, INT32_MAX})
        for (const int32_t flag1 : {0, 1})
          for (const int32_t flag2 : {0, -3}) {
            SCOPED_TRACE(::testing::Message()
                         << width << "x" << height << " size " << size << " flags " << flag1 << " " << flag2);
            const Image im = RandomImage(width, height, uint32_t(width + 100 * height));
            const int32_t scratchSize = ScratchFor(width, height);
            const bool vector = width % 4 == 0;
            const bool horizontal = (vector ? flag2 : flag1) != 0, vertical = (vector ? flag1 : flag2) != 0;
            const Expected want = ReferenceBlur(im, std::vector<uint8_t>(size_t(scratchSize), 0xEE),
                                                scratchSize, size, size, horizontal, vertical);
            ForEachCpuLevel([&](int) {
              CheckBlur(im, want, scratchSize, [&](uint8_t* f, uint8_t* s) {
                EffectBlurEx(f, width, height, size, flag1, flag2, s, scratchSize);
              });
            });
          }
}

TEST(Blur, LongRowsAndWindowsAroundTheSixteenBitLimit) {
  // Rows of several segments, windows of 255 to 259 pixels and one as wide
  // as the row, horizontally on both paths.
  for (const int32_t width : {600, 1301})
    for (const int32_t size : {254, 256, 257, 258, 1200}) {
      SCOPED_TRACE(::testing::Message() << "width " << width << " size " << size);
      const Image im = RandomImage(width, 2, uint32_t(size));
      const int32_t scratchSize = ScratchFor(width, 2);
      const Expected want = ReferenceBlur(im, std::vector<uint8_t>(size_t(scratchSize), 0xEE), scratchSize,
                                          size, 0, true, false);
      ForEachCpuLevel([&](int) {
        CheckBlur(im, want, scratchSize, [&](uint8_t* f, uint8_t* s) {
          EffectBlurEx(f, width, 2, size, width % 4 == 0 ? 0 : 1, width % 4 == 0 ? 1 : 0, s, scratchSize);
        });
      });
    }
}

TEST(Blur, StatedWindows) {
  // r = 2 at the left edge: pixel 0 gets the mean of pixels 0..2, pixel 1
  // that of 0..3 (width 7: scalar path, flag1 the horizontal pass).
  std::vector<uint8_t> row;
  for (int i = 0; i < 7; ++i) row.insert(row.end(), 3, uint8_t(30 * i));
  std::vector<uint8_t> scratch(21);
  EffectBlurEx(row.data(), 7, 1, 5, 1, 0, scratch.data(), 21);
  EXPECT_EQ(row[0], 30);
  EXPECT_EQ(row[3], 45);
  EXPECT_EQ(row[6], 60);
  EXPECT_EQ(row[9], 90);
  // Sizes 12 and 13 give one window, 4 and 5 another.
  for (const auto& [even, odd] : {std::pair{12, 13}, std::pair{4, 5}}) {
    const Image im = RandomImage(20, 30, 9);
    std::vector<uint8_t> a = im.bytes, b = im.bytes, s(90);
    EffectBlurEx(a.data(), 20, 30, even, 1, 1, s.data(), 90);
    EffectBlurEx(b.data(), 20, 30, odd, 1, 1, s.data(), 90);
    EXPECT_EQ(a, b) << even;
  }
}

TEST(Blur, UniformFramesStayUniform) {
  // Every window mean is the value itself, the float reciprocal included;
  // windows of more than 257 rows take the wider sums (size 300 on 310 rows,
  // size 70000 on 2000 rows).
  struct Case {
    int32_t width, height, size;
  } cases[] = {{16, 310, 300}, {20, 400, 300}, {32, 2000, 70000}, {7, 50, 13}, {8, 50, 12}, {48, 20, 1000}};
  for (const Case& c : cases)
    for (const uint8_t v : {uint8_t(255), uint8_t(1), uint8_t(77), uint8_t(254)}) {
      std::vector<uint8_t> f(size_t(3 * c.width * c.height), v), s(size_t(ScratchFor(c.width, c.height)));
      EffectBlurEx(f.data(), c.width, c.height, c.size, 1, 1, s.data(), int32_t(s.size()));
      EffectBlur(f.data(), c.width, c.height, s.data(), int32_t(s.size()));
      EXPECT_EQ(f, std::vector<uint8_t>(f.size(), v)) << c.width << "x" << c.height << " size " << c.size;
    }
}

TEST(Blur, WideWindowsMatchTheRule) {
  // Windows above 257 rows (32-bit sums) on a random frame.
  ForEachCpuLevel([&](int) {
    const Image im = RandomImage(36, 300, 4);
    const int32_t scratchSize = ScratchFor(36, 300);
    const Expected want =
        ReferenceBlur(im, std::vector<uint8_t>(size_t(scratchSize), 0xEE), scratchSize, 0, 520, false, true);
    CheckBlur(im, want, scratchSize,
              [&](uint8_t* f, uint8_t* s) { EffectBlurEx(f, 36, 300, 520, 1, 0, s, scratchSize); });
  });
}

TEST(Blur, FailedBlockAllocationChangesNothing) {
  const Image im = RandomImage(20, 9, 3);
  const std::vector<uint8_t> scratchBefore(60, 0xEE);
  for (const auto& [flag1, flag2] : {std::pair{1, 1}, std::pair{1, 0}}) {
    std::vector<uint8_t> f = im.bytes, s = scratchBefore;
    FailScratchAllocationForTesting(1);
    EffectBlurEx(f.data(), 20, 9, 5, flag1, flag2, s.data(), 60);
    EXPECT_EQ(f, im.bytes) << flag1 << flag2;
    EXPECT_EQ(s, scratchBefore);
  }
  std::vector<uint8_t> f = im.bytes, s = scratchBefore;
  FailScratchAllocationForTesting(1);
  EffectBlur(f.data(), 20, 9, s.data(), 60);
  EXPECT_EQ(f, im.bytes);
  EXPECT_EQ(s, scratchBefore);
  // The horizontal pass alone needs no block: the refusal is still armed.
  FailScratchAllocationForTesting(1);
  EffectBlurEx(f.data(), 20, 9, 5, 0, 1, s.data(), 60);
  EXPECT_TRUE(RefuseThisAllocation());
  EXPECT_NE(f, im.bytes);
}

TEST(Blur, BadArguments) {
  const Image im = RandomImage(8, 8, 1);
  std::vector<uint8_t> f = im.bytes, s(30, 0xEE);
  const std::pair<int32_t, int32_t> sizes[] = {{-4, -4}, {0, 8}, {8, 0}, {INT32_MIN, INT32_MIN}, {-8, 3}};
  for (const auto& [w, h] : sizes) {
    EffectBlur(f.data(), w, h, s.data(), 30);
    EffectBlurEx(f.data(), w, h, 13, 1, 1, s.data(), 30);
  }
  EffectBlur(nullptr, 8, 8, s.data(), 30);
  EffectBlurEx(nullptr, 8, 8, 13, 1, 1, s.data(), 30);
  EXPECT_EQ(f, im.bytes);
  EXPECT_EQ(s, std::vector<uint8_t>(30, 0xEE));
  // A null scratch: nothing where a pass needs it; the vector vertical pass
  // alone needs none.
  EffectBlur(f.data(), 8, 8, nullptr, 30);
  EffectBlurEx(f.data(), 7, 8, 5, 1, 0, nullptr, 30);
  EffectBlurEx(f.data(), 8, 8, 5, 0, 1, nullptr, 30);
  EXPECT_EQ(f, im.bytes);
  EffectBlurEx(f.data(), 8, 8, 5, 1, 0, nullptr, 30);
  Image v = im;
  ReferencePass(v, 5, false, 0);
  EXPECT_EQ(f, v.bytes);
  // A negative scratch size clears nothing.
  f = im.bytes;
  std::vector<uint8_t> s2(30, 0xEE);
  EffectBlurEx(f.data(), 8, 8, 5, 1, 1, s2.data(), -1);
  EXPECT_EQ(s2[25], 0xEE);
}

}  // namespace
}  // namespace fk
