// The triangle filter: the weights, the slice layouts, every level and table
// entry against the formula on random planes, refused arguments, and the
// EffectDeinterlaceTriangle front end.
#include <gtest/gtest.h>

#include <algorithm>

#include "deinterlace/deinterlace.h"
#include "deinterlace/planes.h"
#include "dispatch/cpu.h"
#include "framekit.h"

namespace fk::test {
namespace {

// Checks a vertical three-row filter against a formula written out here, across CPU levels.
// Expected copies the first and last rows and elsewhere blends centre / 256 of the sample with
// equal shares of the rows above and below, rounded down: 0, 101, 200 with centre 128 gives (200 *
// 64 + 101 * 128) >> 8 = 100. ExpectedPlane applies it to a plane, and Filtered runs the code
// under test into a marked, padded destination. Later tests cover slices, refused arguments and a
// front end that filters a frame in place through a scratch plane.
uint8_t Expected(const TestPlane& p, int x, int y, uint32_t centre) {
  if (y == 0 || y == p.height() - 1) return p.at(x, y);
  const uint32_t c = std::min<uint32_t>(centre, 256), w = (256 - c) >> 1;
  return uint8_t(((p.at(x, y - 1) + p.at(x, y + 1)) * w + p.at(x, y) * c) >> 8);
}

std::vector<uint8_t> ExpectedPlane(const TestPlane& p, uint32_t centre) {
  return EachSample(p, [&](int x, int y) { return Expected(p, x, y, centre); });
}

// Layout 21 is taken as a whole image. With fn null the call goes through the public name,
// otherwise straight to the given table entry. The destination's step differs from the source's,
// so mixing up the two shows.
TestPlane Filtered(const TestPlane& src, uint32_t centre, uint32_t layout = 21, sig::ippiDeinterlaceFilterTriangle_8u_C1R* fn = nullptr) {
  TestPlane dst(src.width(), src.height(), src.width() + 7, 0xEE);
  const IppStatus s =
      fn != nullptr ? fn(src.data(), src.step(), dst.data(), dst.step(), src.size(), centre, layout)
                    : ippiDeinterlaceFilterTriangle_8u_C1R(src.data(), src.step(), dst.data(), dst.step(),
                                                           src.size(), centre, layout);
  EXPECT_EQ(s, ippStsNoErr);
  EXPECT_TRUE(dst.PaddingIntact());
  return dst;
}

TEST(TriangleFilter, StatedWeights) {
  ForEachCpuLevel([&](int) {
    EXPECT_EQ(Filtered(Columns(20, {0, 100, 200}), 128).at(19, 1), 100);
    EXPECT_EQ(Filtered(Columns(20, {0, 101, 200}), 128).at(19, 1), 100);
    // 256 and above leave every row as it is.
    TestPlane random(35, 9);
    random.Randomize(1);
    // Centres above 256 have to be capped before 256 - centre is formed, as the unsigned
    // difference would wrap.
    for (const uint32_t c : {256u, 257u, 1000u, 4294967295u}) EXPECT_EQ(Filtered(random, c).Samples(), random.Samples());
    // 0: the mean of the neighbours, which swaps a comb in the filtered rows.
    const TestPlane comb = Filtered(Columns(33, {0, 255, 0, 255, 0, 255}), 0);
    EXPECT_EQ(comb.Samples(), Columns(33, {0, 0, 255, 0, 255, 255}).Samples());
    // Odd weights add up to 255.
    for (const uint32_t c : {1u, 129u, 255u}) {
      // With centre 129 the outer weight is 127 >> 1 = 63, the total 63 + 63 + 129 = 255, and a
      // flat 255 becomes 65025 >> 8 = 254. Rows 0 and 4 are copied and stay 255.
      EXPECT_EQ(Filtered(Columns(18, std::vector<int>(5, 255)), c).Samples(),
                Columns(18, {255, 254, 254, 254, 255}).Samples());
      EXPECT_EQ(Filtered(Columns(18, std::vector<int>(5, 0)), c).Samples(), Columns(18, {0, 0, 0, 0, 0}).Samples());
    }
  });
}

TEST(TriangleFilter, EveryTableEntryOnRandomPlanes) {
  const int widths[] = {1, 3, 15, 16, 17, 31, 33, 47, 3 * 41};
  const auto levels = RunnableCpuLevels();
  for (const int w : widths)
    for (const int h : {3, 4, 11}) {
      TestPlane src(w, h, w + 2);
      src.Randomize(uint32_t(w * 31 + h));
      for (const uint32_t c : {0u, 1u, 77u, 128u, 255u, 256u, 90000u}) {
        const auto expected = ExpectedPlane(src, c);
        for (const int level : levels) {
          SCOPED_TRACE(::testing::Message() << "width " << w << " height " << h << " centre " << c << " level "
                                            << level);
          // Calls the level's entry directly, so it is tested whichever one the public name would
          // pick; the loop below goes through the public name.
          EXPECT_EQ(Filtered(src, c, 21, fk::ippiDeinterlaceFilterTriangle_8u_C1R.entry[level]).Samples(), expected);
        }
        ForEachCpuLevel([&](int) { EXPECT_EQ(Filtered(src, c).Samples(), expected); });
      }
    }
}

// An image of 14 rows whose region starts at row 2, so that slices below the
// first can reach the two rows before them.
struct SliceImage {
  TestPlane src{21, 14, 24}, dst{21, 14, 24, 0x99};
  SliceImage() { src.Randomize(11); }
  // Moves source and destination by the same number of rows, so that the region's first row is the
  // filter's row 0 while any rows above it stay inside the image's buffers.
  IppStatus Run(int firstRow, int rows, uint32_t layout) {
    return ippiDeinterlaceFilterTriangle_8u_C1R(src.row(firstRow), src.step(), dst.row(firstRow), dst.step(),
                                                IppiSize{21, rows}, 128, layout);
  }
};

TEST(TriangleFilter, SliceLayouts) {
  ForEachCpuLevel([&](int) {
    const uint32_t centre = 128;
    // Region rows 2..7 (h = 6) of the image.
    for (const uint32_t layout : {IPP_UPPER, IPP_CENTER, IPP_LOWER}) {
      SCOPED_TRACE(layout);
      SliceImage image;
      ASSERT_EQ(image.Run(2, 6, layout), ippStsNoErr);
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 21; ++x) {
          // Upper and centre slices leave their last row to the slice below, and centre and lower
          // slices start one row early to make up for it. For the region 2..7 the upper layout
          // thus filters rows 3..6 and the others 1..6, where row 1 also reads row 0, two above
          // the region.
          const bool filtered = layout == IPP_UPPER ? (y >= 3 && y <= 6) : (y >= 1 && y <= 6);
          const bool copied = (layout == IPP_UPPER && y == 2) || (layout == IPP_LOWER && y == 7);
          // Bytes neither filtered nor copied must still hold the fill, such as row 7 under the
          // upper and centre layouts.
          const uint8_t want = filtered ? Expected(image.src, x, y, centre) : copied ? image.src.at(x, y) : 0x99;
          ASSERT_EQ(image.dst.at(x, y), want) << "row " << y << " byte " << x;
        }
      EXPECT_TRUE(image.dst.PaddingIntact());
    }
    // Any other value is the whole image.
    SliceImage whole;
    ASSERT_EQ(whole.Run(0, 14, 21), ippStsNoErr);
    for (const uint32_t layout : {0u, 2u, 5u, 4294967295u}) {
      SliceImage other;
      ASSERT_EQ(other.Run(0, 14, layout), ippStsNoErr);
      EXPECT_EQ(other.dst.AllBytes(), whole.dst.AllBytes()) << layout;
    }
    EXPECT_EQ(whole.dst.Samples(), ExpectedPlane(whole.src, centre));
  });
}

TEST(TriangleFilter, SlicesInAnyOrderMakeTheWholeImage) {
  TestPlane src(30, 11);
  src.Randomize(4);
  const auto whole = ExpectedPlane(src, 77);
  ForEachCpuLevel([&](int) {
    for (const bool reversed : {false, true}) {
      TestPlane dst(30, 11, 0, 0x42);
      // The upper slice writes rows 0..2, the centre one 3..6 and the lower one 7..10. Each row is
      // written once and the slices read src alone, which is why their order does not matter.
      const auto slice = [&](int first, int rows, uint32_t layout) {
        ASSERT_EQ(ippiDeinterlaceFilterTriangle_8u_C1R(src.row(first), src.step(), dst.row(first), dst.step(),
                                                       IppiSize{30, rows}, 77, layout),
                  ippStsNoErr);
      };
      if (reversed) {
        slice(8, 3, IPP_LOWER);
        slice(4, 4, IPP_CENTER);
        slice(0, 4, IPP_UPPER);
      } else {
        slice(4, 4, IPP_CENTER);
        slice(0, 4, IPP_UPPER);
        slice(8, 3, IPP_LOWER);
      }
      EXPECT_EQ(dst.Samples(), whole);
    }
  });
}

// Planes in buffers of exactly their size, so that the sanitizer build sees
// any read or write past a plane's last sample.
TEST(TriangleFilter, ExactlySizedPlanes) {
  for (const int w : {1, 15, 17, 50})
    for (const int h : {3, 7}) {
      TestPlane model(w, h);
      model.Randomize(uint32_t(w * h));
      const std::vector<uint8_t> src = model.Samples();
      const auto expected = ExpectedPlane(model, 60);
      for (const int level : RunnableCpuLevels()) {
        std::vector<uint8_t> dst(src.size());
        ASSERT_EQ(fk::ippiDeinterlaceFilterTriangle_8u_C1R.entry[level](src.data(), w, dst.data(), w, IppiSize{w, h}, 60, 21), ippStsNoErr);
        EXPECT_EQ(dst, expected) << w << "x" << h << " level " << level;
      }
    }
}

TEST(TriangleFilter, RefusedArgumentsWriteNothing) {
  const TestPlane src = Columns(10, std::vector<int>(6, 9));
  // Null pointers are reported ahead of bad sizes, as the case with both shows. A height of 2 is
  // refused, 3 being the least the filter accepts.
  const struct {
    bool nullSrc, nullDst;
    IppiSize size;
    uint32_t layout;
    IppStatus status;
  } cases[] = {
      {true, false, {10, 3}, 21, ippStsNullPtrErr}, {false, true, {10, 3}, 4, ippStsNullPtrErr},
      {true, true, {0, 0}, 21, ippStsNullPtrErr},   {false, false, {10, 2}, 21, ippStsSizeErr},
      {false, false, {10, 2}, 16, ippStsSizeErr},   {false, false, {0, 5}, 1, ippStsSizeErr},
      {false, false, {10, -3}, 21, ippStsSizeErr},
  };
  for (const auto& c : cases)
    ForEachCpuLevel([&](int) {
      TestPlane dst(10, 6, 10, 0x33);
      const auto before = dst.AllBytes();
      // Both pointers start at row 2, so a stray write to the two rows above the region stays in
      // the plane and shows in the comparison.
      EXPECT_EQ(ippiDeinterlaceFilterTriangle_8u_C1R(c.nullSrc ? nullptr : src.row(2), 10,
                                                     c.nullDst ? nullptr : dst.row(2), 10, c.size, 128, c.layout),
                c.status);
      EXPECT_EQ(dst.AllBytes(), before);
    });
}

// ---- EffectDeinterlaceTriangle -------------------------------------------------
TEST(EffectDeinterlaceTriangle, FiltersTheFrameThroughTheScratch) {
  const int width = 7, height = 5;
  TestPlane frame(3 * width, height);
  frame.Randomize(8);
  const auto expected = ExpectedPlane(frame, 100);
  ForEachCpuLevel([&](int) {
    // The call overwrites its frame, so each level gets a fresh copy. A row's result needs the row
    // above as it was before filtering, hence the scratch plane, which ends with the same bytes.
    TestPlane f = frame, scratch(3 * width, height, 0, 0x10);
    EXPECT_EQ(EffectDeinterlaceTriangle(f.data(), width, height, scratch.data(), 100), ippStsNoErr);
    EXPECT_EQ(f.Samples(), expected);
    EXPECT_EQ(scratch.Samples(), expected);
  });
  // The body with steps of its own.
  TestPlane f(3 * width, height, 3 * width + 4), scratch(3 * width, height, 3 * width + 9);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 3 * width; ++x) f.at(x, y) = frame.at(x, y);
  // The size is in pixels but the steps are in bytes, here 25 and 30, so using one for the other
  // shows.
  EXPECT_EQ(EffectDeinterlaceTriangleBody(f.data(), IppiSize{width, height}, f.step(), scratch.data(), scratch.step(), 100),
            ippStsNoErr);
  EXPECT_EQ(f.Samples(), expected);
  EXPECT_TRUE(f.PaddingIntact() && scratch.PaddingIntact());
}

TEST(EffectDeinterlaceTriangle, RefusedFramesStayAsTheyWere) {
  // 0x7FFFFFFF pixels of three bytes do not fit a signed 32-bit row length, so that width is
  // refused even with an acceptable height.
  const struct {
    int width, height;
    bool nullScratch;
    IppStatus status;
  } cases[] = {{4, 2, false, ippStsSizeErr}, {4, 1, false, ippStsSizeErr}, {0, 4, false, ippStsSizeErr},
               {4, -3, false, ippStsSizeErr}, {4, 4, true, ippStsNullPtrErr}, {0x7FFFFFFF, 3, false, ippStsSizeErr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    TestPlane frame(12, 4), scratch(12, 4, 0, 0x77);
    frame.Randomize(3);
    const auto frameBefore = frame.AllBytes(), scratchBefore = scratch.AllBytes();
    EXPECT_EQ(EffectDeinterlaceTriangle(frame.data(), c.width, c.height, c.nullScratch ? nullptr : scratch.data(), 128),
              c.status);
    EXPECT_EQ(frame.AllBytes(), frameBefore);
    EXPECT_EQ(scratch.AllBytes(), scratchBefore);
  }
}

}  // namespace
}  // namespace fk::test
