// The CAVT filter: every kind of odd row against its formula, the threshold
// around |d|, every level and table entry against the formulas on random
// planes, refused arguments, and the EffectDeinterlaceCAVT front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "deinterlace/deinterlace.h"
#include "deinterlace/planes.h"
#include "dispatch/cpu.h"
#include "framekit.h"

namespace fk::test {
namespace {

// Limits v to the range between u and w, in whichever order they come: Confine(10, 0, 0) is 0.
int Confine(int v, int u, int w) { return std::min(std::max(v, std::min(u, w)), std::max(u, w)); }
uint8_t Clamp255(int v) { return uint8_t(std::min(std::max(v, 0), 255)); }

// Output sample (x, y) written out row kind by row kind.
uint8_t Expected(const TestPlane& p, int x, int y, int threshold) {
  const int h = p.height();
  // Every term comes from column x, as the filter works only vertically.
  const auto s = [&](int row) { return int(p.at(x, row)); };
  if (y % 2 == 0) return p.at(x, y);
  // Row -2 does not exist, so its weight of 1 falls to row 0, which makes 8, 7 and 1. With one odd
  // neighbour, |d| is at most 4 * 255 = 1020.
  if (y == 1) {
    const int d = 4 * (s(1) - s(3));
    int v = (8 * s(0) + 7 * s(2) + s(4) + d + 8) >> 4;
    if (std::abs(d) < threshold) v = Confine(v, s(0), s(2));
    return Clamp255(v);
  }
  // Of the kept rows only those above exist, so their weights gather as 15 and 1. Confining to a
  // single neighbour amounts to copying it.
  if (y == h - 1) {
    const int d = 4 * (s(h - 1) - s(h - 3));
    if (std::abs(d) < threshold) return uint8_t(s(h - 2));
    return Clamp255((15 * s(h - 2) + s(h - 4) + d + 8) >> 4);
  }
  // High pass over the odd rows, at most 8 * 255 = 2040 in size. It restores detail that the
  // average of the kept rows loses.
  const int d = 8 * s(y) - 4 * s(y - 2) - 4 * s(y + 2);
  // In row h-3 the row y + 3 would be h, outside the plane, and its weight goes to row h-2. The
  // weights add up to 16 in either form, with 8 added for rounding.
  int v = y == h - 3 ? (7 * s(h - 4) + 8 * s(h - 2) + s(h - 6) + d + 8) >> 4
                     : (7 * (s(y - 1) + s(y + 1)) + s(y - 3) + s(y + 3) + d + 8) >> 4;
  // The comparison is strict, so threshold 0 confines nothing. Confining comes before the clamp,
  // since v can still be negative or above 255 here.
  if (std::abs(d) < threshold) v = Confine(v, s(y - 1), s(y + 1));
  return Clamp255(v);
}

std::vector<uint8_t> ExpectedPlane(const TestPlane& p, int threshold) {
  return EachSample(p, [&](int x, int y) { return Expected(p, x, y, threshold); });
}

// Without fn the call goes through the public function and so follows the current CPU level; with
// fn it tests one table entry directly. The wider step and the fill expose writes past a row's
// end.
TestPlane Filtered(const TestPlane& src, uint16_t threshold, sig::ippiDeinterlaceFilterCAVT_8u_C1R* fn = nullptr) {
  TestPlane dst(src.width(), src.height(), src.width() + 5, 0xEE);
  const IppStatus s = fn != nullptr ? fn(src.data(), src.step(), dst.data(), dst.step(), threshold, src.size())
                                    : ippiDeinterlaceFilterCAVT_8u_C1R(src.data(), src.step(), dst.data(),
                                                                       dst.step(), threshold, src.size());
  EXPECT_EQ(s, ippStsNoErr);
  EXPECT_TRUE(dst.PaddingIntact());
  return dst;
}

TEST(CavtFilter, EveryRowKindAtEveryThresholdAndLevel) {
  // 1020 and 1021 straddle the largest |d| of the first and last odd rows, 2040 and 2041 that of
  // the inner ones. Values from 32768 up would turn negative if a threshold were taken as signed
  // 16 bits.
  const uint16_t thresholds[] = {0, 1, 100, 1020, 1021, 2040, 2041, 32768, 40000, 65535};
  for (const int h : {8, 10, 12}) {
    TestPlane src(37, h, 41);
    src.Randomize(uint32_t(h));
    for (const uint16_t t : thresholds) {
      SCOPED_TRACE(::testing::Message() << "height " << h << " threshold " << t);
      const auto expected = ExpectedPlane(src, t);
      ForEachCpuLevel([&](int) { EXPECT_EQ(Filtered(src, t).Samples(), expected); });
    }
  }
}

TEST(CavtFilter, ThresholdAtAndAroundTheHighPass) {
  // Row 3 of 8: d = 8*20 = 160 and v = 10, outside the kept neighbours' range
  // of 0..0; confined only when |d| < threshold.
  const TestPlane src = Columns(40, {0, 0, 0, 20, 0, 0, 0, 0});
  // Here v = (160 + 8) >> 4 = 10. Threshold 160 equals |d| and leaves it alone; 161 is the first
  // to pull it to 0.
  const struct {
    uint16_t threshold;
    uint8_t row3;
  } cases[] = {{159, 10}, {160, 10}, {161, 0}, {0, 10}, {2041, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    ForEachCpuLevel([&](int) {
      const TestPlane out = Filtered(src, c.threshold);
      for (int x = 0; x < src.width(); ++x) ASSERT_EQ(out.at(x, 3), c.row3) << x;
    });
  }
}

TEST(CavtFilter, StatedFrames) {
  ForEachCpuLevel([&](int) {
    // One colour comes back unchanged.
    const TestPlane flat = Columns(35, std::vector<int>(10, 77));
    // Rounding must not shift a flat plane: (16 * 77 + 8) >> 4 is 77.
    EXPECT_EQ(Filtered(flat, 0).Samples(), flat.Samples());
    // A static comb: the odd rows take the even rows' value at any threshold.
    for (const uint16_t t : {0, 500, 65535}) {
      const TestPlane down = Filtered(Columns(33, {0, 255, 0, 255, 0, 255, 0, 255, 0, 255}), t);
      const TestPlane up = Filtered(Columns(33, {255, 0, 255, 0, 255, 0, 255, 0, 255, 0}), t);
      // The odd rows equal each other, so d is 0 and only the kept rows count; the weights then
      // return their value exactly, 0 or 255.
      for (int y = 1; y < 10; y += 2) {
        EXPECT_EQ(down.at(5, y), 0) << y;
        EXPECT_EQ(up.at(5, y), 255) << y;
      }
    }
    // One inner odd row of 255: d = 2040.
    const TestPlane line = Columns(50, {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0});
    // (2040 + 8) >> 4 = 128 is let through because 2040 is not below itself. Column 49 is the last
    // of 50, past the full steps of 32 and 8 samples.
    EXPECT_EQ(Filtered(line, 2040).at(49, 5), 128);
    EXPECT_EQ(Filtered(line, 2041).at(49, 5), 0);
  });
}

TEST(CavtFilter, HighThresholdsConfineEveryInnerSample) {
  TestPlane src(48, 16);
  src.Randomize(7);
  const TestPlane out = Filtered(src, 2041);
  // Rows 3 to 13 include h-3 = 13, so both inner formulas are held to their neighbours' range.
  for (int y = 3; y <= 13; y += 2)
    for (int x = 0; x < 48; ++x) {
      const int a = src.at(x, y - 1), b = src.at(x, y + 1);
      EXPECT_GE(out.at(x, y), std::min(a, b));
      EXPECT_LE(out.at(x, y), std::max(a, b));
    }
  // 1021 is enough for the last row, whose |d| cannot pass 1020, and turns it into a copy of row
  // 14.
  const TestPlane last = Filtered(src, 1021);
  for (int x = 0; x < 48; ++x) EXPECT_EQ(last.at(x, 15), src.at(x, 14));
}

TEST(CavtFilter, EveryTableEntryOnRandomPlanes) {
  // Plane widths around the 8- and 32-sample steps, down to one pixel.
  const int widths[] = {1, 3, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100, 3 * 67};
  // The levels are called through their table entries, without switching the current CPU level.
  const auto levels = RunnableCpuLevels();
  for (const int w : widths)
    for (const int h : {8, 14}) {
      TestPlane src(w, h, w + 3);
      src.Randomize(uint32_t(w * 100 + h));
      for (const uint16_t t : {0, 64, 400, 65535}) {
        const auto expected = ExpectedPlane(src, t);
        for (const int level : levels) {
          SCOPED_TRACE(::testing::Message() << "width " << w << " height " << h << " threshold " << t
                                            << " level " << level);
          EXPECT_EQ(Filtered(src, t, fk::ippiDeinterlaceFilterCAVT_8u_C1R.entry[level]).Samples(), expected);
        }
      }
    }
}

// Planes in buffers of exactly their size, so that the sanitizer build sees
// any read or write past a plane's last sample.
TEST(CavtFilter, ExactlySizedPlanes) {
  for (const int w : {1, 9, 33, 70})
    for (const int h : {8, 10}) {
      TestPlane model(w, h);
      model.Randomize(uint32_t(w + h));
      const std::vector<uint8_t> src = model.Samples();
      const auto expected = ExpectedPlane(model, 90);
      for (const int level : RunnableCpuLevels()) {
        // Each row is either copied or computed, so the zeros here are all overwritten in a
        // correct run.
        std::vector<uint8_t> dst(src.size());
        ASSERT_EQ(fk::ippiDeinterlaceFilterCAVT_8u_C1R.entry[level](src.data(), w, dst.data(), w, 90, IppiSize{w, h}), ippStsNoErr);
        EXPECT_EQ(dst, expected) << w << "x" << h << " level " << level;
      }
    }
}

TEST(CavtFilter, RefusedArgumentsWriteNothing) {
  const TestPlane src = Columns(12, std::vector<int>(12, 9));
  // Heights must be even and at least 8, so 6, 7 and 9 are refused, as are zero and negative
  // sizes. The buffers are 12x12, larger than the real sizes need.
  const struct {
    bool nullSrc, nullDst;
    IppiSize size;
    IppStatus status;
  } cases[] = {
      {true, false, {12, 8}, ippStsNullPtrErr}, {false, true, {12, 8}, ippStsNullPtrErr},
      {true, false, {0, 7}, ippStsNullPtrErr},  // null before size
      {false, false, {0, 8}, ippStsSizeErr},    {false, false, {12, 6}, ippStsSizeErr},
      {false, false, {12, 7}, ippStsSizeErr},   {false, false, {12, 9}, ippStsSizeErr},
      {false, false, {12, -8}, ippStsSizeErr},  {false, false, {-3, 8}, ippStsSizeErr},
  };
  for (const auto& c : cases) {
    ForEachCpuLevel([&](int) {
      TestPlane dst(12, 12, 12, 0x33);
      // All bytes are compared, padding included, so even a stray write outside the given size
      // shows.
      const auto before = dst.AllBytes();
      EXPECT_EQ(ippiDeinterlaceFilterCAVT_8u_C1R(c.nullSrc ? nullptr : src.data(), 12,
                                                 c.nullDst ? nullptr : dst.data(), 12, 10, c.size),
                c.status);
      EXPECT_EQ(dst.AllBytes(), before);
    });
  }
}

// ---- EffectDeinterlaceCAVT -------------------------------------------------
TEST(EffectDeinterlaceCAVT, RebuildsTheFrameAndLeavesItInTheScratch) {
  const int width = 11, height = 10;
  TestPlane frame(3 * width, height);
  frame.Randomize(5);
  const auto expected = ExpectedPlane(frame, 300);
  ForEachCpuLevel([&](int) {
    // The filter works in place, so each level starts from a new copy of the frame. The scratch is
    // as large as the frame because it ends up holding the whole result.
    TestPlane f = frame;
    TestPlane scratch(3 * width, height, 0, 0x11);
    EXPECT_EQ(EffectDeinterlaceCAVT(f.data(), width, height, scratch.data(), 300), ippStsNoErr);
    EXPECT_EQ(f.Samples(), expected);
    EXPECT_EQ(scratch.Samples(), expected);
    EXPECT_TRUE(f.PaddingIntact() && scratch.PaddingIntact());
  });
}

TEST(EffectDeinterlaceCAVT, RefusedFramesStayAsTheyWere) {
  // Width 0x40000000 is refused because its three bytes per pixel exceed a signed 32-bit integer.
  // The null scratch comes with a valid size, so its status can only stem from the pointer.
  const struct {
    int width, height;
    bool nullScratch;
    IppStatus status;
  } cases[] = {{4, 6, false, ippStsSizeErr},  {4, 7, false, ippStsSizeErr}, {4, 9, false, ippStsSizeErr},
               {0, 8, false, ippStsSizeErr},  {4, -8, false, ippStsSizeErr}, {4, 8, true, ippStsNullPtrErr},
               {0x40000000, 8, false, ippStsSizeErr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    TestPlane frame(12, 12), scratch(12, 12, 0, 0x77);
    frame.Randomize(3);
    const auto frameBefore = frame.AllBytes(), scratchBefore = scratch.AllBytes();
    EXPECT_EQ(EffectDeinterlaceCAVT(frame.data(), c.width, c.height, c.nullScratch ? nullptr : scratch.data(), 0),
              c.status);
    EXPECT_EQ(frame.AllBytes(), frameBefore);
    // The scratch must be unchanged too, so the arguments have to be checked before the first byte
    // is filtered.
    EXPECT_EQ(scratch.AllBytes(), scratchBefore);
  }
  EXPECT_EQ(EffectDeinterlaceCAVT(nullptr, 4, 8, nullptr, 0), ippStsNullPtrErr);
}

}  // namespace
}  // namespace fk::test
