/*
 * Runs the geometry calls that work in place (rotation, zoom and pan) on pictures in memory and
 * compares the result with a pixel formula, a flat colour, or the lower-level resize and rotation
 * they should match. A test usually fills a frame with seeded random bytes or with Paint, passes
 * it along with a scratch buffer, then looks at the frame, the scratch and the guard bytes of
 * both. Filler left in a scratch shows that a call gave up before doing any work. Tests wrapped in
 * ForEachCpuLevel repeat their checks at each dispatch level, and one compares the levels with
 * each other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "frame/layout.h"
#include "frame/resize.h"
#include "framekit.h"
#include "ipp/ipp.h"
#include "ipp/ipp.h"
#include "support/frames.h"

namespace fk {
namespace {

using test::GuardedBuffer;

// The sides differ, so a quarter turn gives a 480x640 picture that does not fit the frame: it has
// to be either centred and cropped or stretched back.
constexpr int32_t W = 640, H = 480;

// Counts padded rows, not packed ones. The row step is widened to size_t before it is multiplied
// by the height, so that product is not held to int32.
size_t FrameBytes(int32_t w, int32_t h, int32_t bpp) { return size_t(AlignedStride(bpp * w)) * size_t(h); }

// The row step is worked out again from w and bpp on each call, so both must be the values the
// frame was laid out with. Nothing here checks x and y against the frame.
uint8_t* Px(GuardedBuffer& f, int32_t w, int32_t bpp, int32_t x, int32_t y) {
  return f.data() + size_t(y) * AlignedStride(bpp * w) + size_t(x) * bpp;
}

// A frame of colour `inside` over the columns [x0, x1) and rows [y0, y1),
// `outside` elsewhere.
void Paint(GuardedBuffer& f, int32_t w, int32_t h, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
           uint8_t inside, uint8_t outside) {
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Both ranges are half open: x1 = w and y1 = h paint up to and including the last column and
      // row.
      const uint8_t v = x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside;
      uint8_t* p = Px(f, w, 3, x, y);
      // The channels get different values, so a result with swapped or shifted channels cannot
      // pass for the painted colour. The casts wrap: v = 255 is stored as 255, 0, 1.
      p[0] = v, p[1] = uint8_t(v + 1), p[2] = uint8_t(v + 2);
    }
}

// Every pixel of the frame is (v, v + 1, v + 2).
::testing::AssertionResult AllPixels(GuardedBuffer& f, int32_t w, int32_t h, uint8_t v) {
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = Px(f, w, 3, x, y);
      // The sums wrap to eight bits just as Paint stores them; without the casts v = 255 would be
      // compared with 256 and could not match. The search ends at the first wrong pixel and
      // reports its first channel only.
      if (p[0] != v || p[1] != uint8_t(v + 1) || p[2] != uint8_t(v + 2))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " = " << int(p[0]);
    }
  return ::testing::AssertionSuccess();
}

// Asks the resize layer itself for the work buffer size, so the tests carry no fixed number. The
// status is dropped, and n starts at 0, so a query that writes nothing yields 0.
int32_t Needed(IppiSize src, IppiSize dst, int32_t channels, int32_t interpolation) {
  int32_t n = 0;
  ipp::ippiResizeGetBufSize({0, 0, src.width, src.height}, {0, 0, dst.width, dst.height}, channels,
                            interpolation, &n);
  return n;
}

TEST(RotateIn, NoTurnLeavesEverythingAlone) {
  GuardedBuffer frame(FrameBytes(W, H, 3)), scratch(FrameBytes(W, H, 3), 0x99);
  test::FillRandom(frame.data(), frame.size(), 1);
  const auto before = frame.bytes();
  for (double angle : {0.0, 360.0}) {
    int32_t size = 1234;
    // The fit flag is set and the work buffer is null, a combination that brings a size back for a
    // real quarter turn. The 1234 still in place afterwards shows that the call ended before the
    // resize step.
    RotateIn(frame.data(), W, H, scratch.data(), angle, 1, nullptr, &size);
    EXPECT_EQ(frame.bytes(), before);
    EXPECT_EQ(scratch.bytes(), std::vector<uint8_t>(scratch.size(), 0x99));
    EXPECT_EQ(size, 1234);
  }
  // Whole turns other than 360 take the rotation: the scratch receives the
  // (unchanged) picture.
  for (double angle : {-360.0, 720.0}) {
    // The filler has to go back in for each angle: the previous turn left the same picture in the
    // scratch, and the comparison below would then hold without any work being done.
    std::memset(scratch.data(), 0x99, scratch.size());
    RotateIn(frame.data(), W, H, scratch.data(), angle, 0, nullptr, nullptr);
    EXPECT_EQ(frame.bytes(), before) << angle;
    EXPECT_EQ(scratch.bytes(), before) << angle;
  }
  std::memset(scratch.data(), 0x99, scratch.size());
  // A tiny angle is not treated as no turn. Only the fact that the scratch was written is checked,
  // not how the frame looks afterwards.
  RotateIn(frame.data(), W, H, scratch.data(), 0.0001, 0, nullptr, nullptr);
  EXPECT_NE(scratch.bytes(), std::vector<uint8_t>(scratch.size(), 0x99));
  EXPECT_TRUE(frame.Intact() && scratch.Intact());
}

TEST(RotateIn, QuarterTurnAboutTheCentreKeepsTheSize) {
  test::ForEachCpuLevel([&](int) {
    for (int bpp : {3, 4}) {
      GuardedBuffer frame(FrameBytes(W, H, bpp)), scratch(FrameBytes(W, H, bpp), 0x99);
      test::FillRandom(frame.data(), frame.size(), 2);
      // The call overwrites the frame, so the expected pixels have to come from a copy taken
      // beforehand.
      GuardedBuffer source(frame.size());
      source.assign(frame.bytes());
      auto rotate = bpp == 3 ? &RotateIn : &RotateIn32;
      rotate(frame.data(), W, H, scratch.data(), 90.0, 0, nullptr, nullptr);
      ASSERT_TRUE(frame.Intact() && scratch.Intact());
      // The turned picture is 480 wide, centred: columns 80..559, the rest black.
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
          const uint8_t* got = Px(frame, W, bpp, x, y);
          for (int c = 0; c < bpp; ++c) {
            // Row y of the result is source column 559 - y, and column x is source row x - 80.
            // Pixel (80, 0) comes from (559, 0) and pixel (559, 479) from (80, 479), so source
            // columns 0..79 and 560..639 are cropped away.
            const uint8_t expected = x >= 80 && x < 560 ? Px(source, W, bpp, 559 - y, x - 80)[c] : 0;
            ASSERT_EQ(got[c], expected) << "bpp " << bpp << " at " << x << "," << y;
          }
        }
    }
  });
}

TEST(RotateIn, QuarterTurnStretchedBack) {
  test::ForEachCpuLevel([&](int) {
    for (int bpp : {3, 4})
      for (double angle : {90.0, 270.0}) {
        // The turned picture has 640 rows of 480 pixels, so its row padding is worked out
        // separately from the frame's. The scratch is made large enough for either layout.
        const size_t turned = size_t(AlignedStride(bpp * H)) * W;
        GuardedBuffer frame(FrameBytes(W, H, bpp)), scratch(std::max(turned, FrameBytes(W, H, bpp)), 0x99);
        test::FillRandom(frame.data(), frame.size(), 3);
        GuardedBuffer source(frame.size());
        source.assign(frame.bytes());
        auto rotate = bpp == 3 ? &RotateIn : &RotateIn32;
        int32_t size = 0;
        rotate(frame.data(), W, H, scratch.data(), angle, 1, nullptr, &size);
        ASSERT_TRUE(frame.Intact() && scratch.Intact());
        EXPECT_EQ(size, Needed({H, W}, {W, H}, bpp, ipp::ippLinear)) << "a null buffer learns the size";
        // The scratch holds the exact turn, 480 wide and 640 high.
        const int32_t tstep = AlignedStride(bpp * H);
        for (int32_t y = 0; y < W; ++y)
          for (int32_t x = 0; x < H; ++x)
            for (int c = 0; c < bpp; ++c) {
              // At 90 degrees the top row of the turn is the last source column read downwards,
              // which is an anticlockwise turn: (0, 0) comes from (639, 0). At 270 it is the first
              // column read upwards: (0, 0) comes from (0, 479).
              const uint8_t* s =
                  angle == 90.0 ? Px(source, W, bpp, W - 1 - y, x) : Px(source, W, bpp, y, H - 1 - x);
              ASSERT_EQ(scratch[size_t(y) * tstep + size_t(x) * bpp + c], s[c])
                  << angle << " at " << x << "," << y;
            }
        // The frame is that picture stretched back to 640x480 (linear).
        std::vector<uint8_t> expected(frame.size(), 0);
        // Starting from null and 0 lets the resize provide its own work buffer, which then belongs
        // to the test and is released below.
        void* wb = nullptr;
        int32_t ws = 0;
        const IppiRect crop{0, 0, H, W}, dst{0, 0, W, H};
        auto core = bpp == 3 ? &ResizeRGB24Cached : &ResizeRGB32Cached;
        // The expected frame is built from the scratch the call left behind. This proves something
        // only because the loop above has already matched the scratch with the source pixel by
        // pixel.
        ASSERT_EQ(core(scratch.data(), {H, W}, &crop, expected.data(), &dst, ipp::ippLinear, &wb, &ws),
                  ippStsNoErr);
        ipp::ippiFree(wb);
        EXPECT_EQ(frame.bytes(), expected);
      }
  });
}

TEST(RotateIn, FitDoesNotApplyToOtherAngles) {
  GuardedBuffer a(FrameBytes(W, H, 3)), b(FrameBytes(W, H, 3)), scratch(FrameBytes(W, H, 3));
  test::FillRandom(a.data(), a.size(), 4);
  b.assign(a.bytes());
  // Both calls use one scratch, and the second starts from what the first left there. Equal frames
  // show that neither the flag nor old scratch contents reach the result.
  RotateIn(a.data(), W, H, scratch.data(), 45.0, 1, nullptr, nullptr);
  RotateIn(b.data(), W, H, scratch.data(), 45.0, 0, nullptr, nullptr);
  EXPECT_EQ(a.bytes(), b.bytes());
  // The corner lies 320 and 240 pixels from the centre. Turned by 45 degrees, one of its distances
  // becomes (320 + 240) / 1.414, about 396, which is beyond half of either side, so no source
  // pixel covers it.
  EXPECT_EQ(Px(a, W, 3, 0, 0)[0], 0) << "corners with no source are black";
}

TEST(RotateIn, UniformFrameStaysUniformWhereCovered) {
  GuardedBuffer frame(FrameBytes(W, H, 3)), scratch(FrameBytes(W, H, 3));
  Paint(frame, W, H, 0, W, 0, H, 100, 100);
  // The stretched quarter turn covers the whole frame, so a flat colour has to survive in each
  // pixel, edges included. Any black drawn in at the border would show here.
  RotateIn(frame.data(), W, H, scratch.data(), 90.0, 1, nullptr, nullptr);
  EXPECT_TRUE(AllPixels(frame, W, H, 100));
  Paint(frame, W, H, 0, W, 0, H, 100, 100);
  // Without a quarter turn the corners lose their cover, so only the centre pixel is checked, by
  // its first and last channel.
  RotateIn(frame.data(), W, H, scratch.data(), 10.0, 0, nullptr, nullptr);
  EXPECT_TRUE(Px(frame, W, 3, W / 2, H / 2)[0] == 100 && Px(frame, W, 3, W / 2, H / 2)[2] == 102);
}

TEST(RotateIn, FailedTurnLeavesTheFrame) {
  GuardedBuffer frame(FrameBytes(W, H, 3)), scratch(FrameBytes(W, H, 3));
  test::FillRandom(frame.data(), frame.size(), 5);
  const auto before = frame.bytes();
  // Neither NaN nor infinity has a usable sine and cosine. The frame must keep its picture and not
  // receive a cleared or half-written scratch.
  RotateIn(frame.data(), W, H, scratch.data(), std::numeric_limits<double>::quiet_NaN(), 0, nullptr, nullptr);
  EXPECT_EQ(frame.bytes(), before);
  RotateIn(frame.data(), W, H, scratch.data(), std::numeric_limits<double>::infinity(), 0, nullptr, nullptr);
  EXPECT_EQ(frame.bytes(), before);
}

// A frame with no pixel, or a width whose row step int32 cannot hold, is
// left alone with everything else: nothing of the scratch is cleared and
// the size is not written (the sanitizer build also reports an overflow of
// a row-step product).
TEST(GeometryExports, UnusableSizesTouchNothing) {
  using Call = void (*)(uint8_t * frame, int32_t w, int32_t h, uint8_t * scratch, int32_t * workSize);
  // The lambdas capture nothing, so each converts to a plain function pointer, and calls with
  // different parameter lists can share one table. All pass a null work buffer with a size
  // pointer, the case in which a working call may write the size.
  static constexpr Call kCalls[] = {
      [](uint8_t* f, int32_t w, int32_t h, uint8_t* s, int32_t* n) {
        RotateIn(f, w, h, s, 30.0, 0, nullptr, n);
      },
      [](uint8_t* f, int32_t w, int32_t h, uint8_t* s, int32_t* n) {
        RotateIn(f, w, h, s, 90.0, 1, nullptr, n);
      },
      [](uint8_t* f, int32_t w, int32_t h, uint8_t* s, int32_t* n) {
        RotateIn32(f, w, h, s, 30.0, 0, nullptr, n);
      },
      [](uint8_t* f, int32_t w, int32_t h, uint8_t* s, int32_t* n) {
        RotateIn32(f, w, h, s, 270.0, 1, nullptr, n);
      },
      [](uint8_t* f, int32_t w, int32_t h, uint8_t* s, int32_t* n) {
        EffectZoom(f, w, h, s, 2.0, 2.0, 0, 0, nullptr, n);
      },
      [](uint8_t* f, int32_t w, int32_t h, uint8_t* s, int32_t* n) {
        EffectPan(f, w, h, s, nullptr, 0, 0, 8, 8, 1, 1, 4, 4, 0, 10, 5, nullptr, n);
      },
  };
  // Several of these look valid after a careless calculation. INT32_MIN times INT32_MIN is a
  // positive pixel count, and in wrapped 32-bit arithmetic -INT32_MAX * 4 is 4, while INT32_MAX *
  // 3 is 2147483645, so testing only the sign of a product would let them through.
  for (IppiSize size : {IppiSize{0, 16}, IppiSize{16, 0}, IppiSize{-1, 16}, IppiSize{16, -1},
                        IppiSize{INT32_MIN, 1}, IppiSize{1, INT32_MIN}, IppiSize{INT32_MIN, INT32_MIN},
                        IppiSize{INT32_MAX, 1}, IppiSize{-INT32_MAX, 2}}) {
    const int32_t w = size.width, h = size.height;
    for (size_t call = 0; call < std::size(kCalls); ++call) {
      // Sixty-four bytes are far less than most of these sizes would suggest, so a call that
      // starts clearing or copying soon reaches the guards.
      GuardedBuffer frame(64, 0x11), scratch(64, 0x99);
      int32_t workSize = 1234;
      kCalls[call](frame.data(), w, h, scratch.data(), &workSize);
      const auto what = ::testing::Message() << "call " << call << " on " << w << "x" << h;
      EXPECT_EQ(frame.bytes(), std::vector<uint8_t>(64, 0x11)) << what;
      EXPECT_EQ(scratch.bytes(), std::vector<uint8_t>(64, 0x99)) << what;
      EXPECT_TRUE(frame.Intact() && scratch.Intact()) << what;
      EXPECT_EQ(workSize, 1234) << what;
    }
  }
}

// ---- zoom and pan -----------------------------------------------------------

TEST(EffectZoom, ShowsTheCentredRegion) {
  test::ForEachCpuLevel([&](int) {
    // The region is the frame size divided by the zoom, centred, moved by the offset and kept
    // inside the frame. For 4.0 x 1.5 with oy = 30 it is 160 wide from x = 240 and 320 high from y
    // = (480 - 320) / 2 + 30 = 110.
    struct Case {
      double zx, zy;
      int32_t ox, oy;
      int32_t x0, x1, y0, y1;  // the region shown, with 10 pixels of margin
    } cases[] = {
        {2.0, 2.0, 0, 0, 150, 490, 110, 370},      // x 160..479, y 120..359
        {2.0, 2.0, 1000, 0, 310, 640, 110, 370},   // moved to x 320..639
        {2.0, 2.0, -1000, -1000, 0, 330, 0, 250},  // held at the origin
        {4.0, 1.5, 0, 30, 230, 410, 100, 440},     // y from about 109 to 429
    };
    for (const Case& c : cases) {
      GuardedBuffer frame(FrameBytes(W, H, 3)), scratch(FrameBytes(W, H, 3));
      // Interpolation also reads pixels just outside the region. The margin gives those the inside
      // colour, so a value other than 60 means that the region itself is in the wrong place.
      Paint(frame, W, H, c.x0, c.x1, c.y0, c.y1, 60, 200);
      EffectZoom(frame.data(), W, H, scratch.data(), c.zx, c.zy, c.ox, c.oy, nullptr, nullptr);
      EXPECT_TRUE(AllPixels(frame, W, H, 60)) << c.zx << " " << c.zy << " " << c.ox << " " << c.oy;
      EXPECT_TRUE(frame.Intact() && scratch.Intact());
    }
  });
}

TEST(EffectZoom, VerticalOnly) {
  GuardedBuffer frame(FrameBytes(W, H, 3)), scratch(FrameBytes(W, H, 3));
  const auto columns = test::RandomBytes(size_t(3) * W, 6);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c)
        Px(frame, W, 3, x, y)[c] = y >= 110 && y < 370 ? columns[3 * x + c] : 0;
  // Rows 120 to 359 are shown, and rows 110 to 369 are identical, so vertical interpolation has
  // nothing to blend. Each output row must equal the random row exactly, which also rules out any
  // horizontal filtering at factor 1.
  EffectZoom(frame.data(), W, H, scratch.data(), 1.0, 2.0, 0, 0, nullptr, nullptr);
  for (int32_t y = 0; y < H; ++y)
    ASSERT_EQ(std::memcmp(Px(frame, W, 3, 0, y), columns.data(), columns.size()), 0) << "row " << y;
}

TEST(EffectZoom, EarlyReturnsAndFailures) {
  GuardedBuffer frame(FrameBytes(W, H, 3)), scratch(FrameBytes(W, H, 3), 0x99);
  test::FillRandom(frame.data(), frame.size(), 7);
  const auto before = frame.bytes();
  int32_t size = 55;
  // A null scratch and a zoom of 1 in both directions each end the call before the size is
  // reported.
  EffectZoom(frame.data(), W, H, nullptr, 2.0, 2.0, 0, 0, nullptr, &size);
  EffectZoom(frame.data(), W, H, scratch.data(), 1.0, 1.0, 0, 0, nullptr, &size);
  EXPECT_EQ(size, 55);
  EXPECT_EQ(scratch.bytes(), std::vector<uint8_t>(scratch.size(), 0x99));
  // Zooms of 0 or less, or so large that nothing is left: the frame stays.
  for (double z : {0.0, -2.0, 1e12}) {
    // At 1e12 the region would be 640 / 1e12 pixels wide, which leaves no whole pixel to enlarge.
    EffectZoom(frame.data(), W, H, scratch.data(), z, 2.0, 0, 0, nullptr, &size);
    EXPECT_EQ(frame.bytes(), before) << z;
  }
  EXPECT_TRUE(frame.Intact() && scratch.Intact());
}

TEST(EffectZoom, WorkBufferProtocol) {
  // The size is asked for the whole frame onto itself, although a zoom reads a smaller region. It
  // therefore does not change with the zoom factor: the calls below use 2.0 and 1.5 against the
  // same number.
  const int32_t needed = Needed({W, H}, {W, H}, 3, ipp::ippCubic);
  GuardedBuffer frame(FrameBytes(W, H, 3)), scratch(FrameBytes(W, H, 3));
  Paint(frame, W, H, 0, W, 0, H, 30, 30);
  // Null buffer: the size needed comes back.
  int32_t size = 0;
  EffectZoom(frame.data(), W, H, scratch.data(), 2.0, 2.0, 0, 0, nullptr, &size);
  EXPECT_EQ(size, needed);
  EXPECT_TRUE(AllPixels(frame, W, H, 30));
  for (int32_t given : {needed, needed - 64, needed + 64}) {
    // The buffer is never smaller than the size needed, even when a smaller one is announced, so
    // wrongly using it shows up in the filler check and does not run past its end.
    GuardedBuffer buf(size_t(std::max(needed, given)), 0xCD);
    size = given;
    Paint(frame, W, H, 0, W, 0, H, 30, 30);
    const ipp::AllocationCounts before = ipp::AllocationCountsForTesting();
    EffectZoom(frame.data(), W, H, scratch.data(), 1.5, 1.5, 0, 0, buf.data(), &size);
    const ipp::AllocationCounts after = ipp::AllocationCountsForTesting();
    // The size must match exactly. A buffer 64 bytes too large is passed over just like one 64
    // bytes too small, and the call then makes and releases one allocation of its own.
    EXPECT_EQ(after.allocated - before.allocated, given == needed ? 0 : 1) << "a buffer of its own otherwise";
    EXPECT_EQ(after.released - before.released, after.allocated - before.allocated) << "and released";
    EXPECT_TRUE(AllPixels(frame, W, H, 30));
    EXPECT_EQ(size, given) << "the caller's size is kept";
    EXPECT_EQ(buf.bytes() != std::vector<uint8_t>(buf.size(), 0xCD), given == needed)
        << "used only at the size needed: " << given;
    EXPECT_TRUE(buf.Intact()) << "the resize stays inside the size it asked for";
  }
}

TEST(EffectPan, RectangleAtTime) {
  test::ForEachCpuLevel([&](int) {
    GuardedBuffer frame(FrameBytes(W, H, 3)), scratch(FrameBytes(W, H, 3));
    // Half-way from the whole frame to {320, 240, 320, 240}: {160, 120, 480, 360}.
    Paint(frame, W, H, 150, W, 110, H, 70, 210);
    // The region runs to the right and bottom edges of the frame, so the painted margin is needed
    // only on the left and at the top.
    EffectPan(frame.data(), W, H, scratch.data(), nullptr, 0, 0, 640, 480, 320, 240, 320, 240, 0, 100, 50,
              nullptr, nullptr);
    EXPECT_TRUE(AllPixels(frame, W, H, 70));
    // At t0 the rectangle is the whole frame: factors 1, nothing changes; key
    // sizes above the frame's are limited to it.
    test::FillRandom(frame.data(), frame.size(), 8);
    const auto before = frame.bytes();
    EffectPan(frame.data(), W, H, scratch.data(), nullptr, 0, 0, 640, 480, 320, 240, 320, 240, 0, 100, 0,
              nullptr, nullptr);
    EXPECT_EQ(frame.bytes(), before);
    // Time 1 lies between -5 and 5, but both key rectangles are cut to 640x480 at the origin, so
    // any mix of them is again the whole frame.
    EffectPan(frame.data(), W, H, scratch.data(), nullptr, 0, 0, 2000, 2000, 0, 0, 2000, 480, -5, 5, 1,
              nullptr, nullptr);
    EXPECT_EQ(frame.bytes(), before);
    EXPECT_TRUE(frame.Intact() && scratch.Intact());
  });
}

TEST(EffectPan, FailuresLeaveTheFrame) {
  GuardedBuffer frame(FrameBytes(W, H, 3)), scratch(FrameBytes(W, H, 3));
  test::FillRandom(frame.data(), frame.size(), 9);
  const auto before = frame.bytes();
  // t1 = t0, an empty rectangle, a negative one.
  EffectPan(frame.data(), W, H, scratch.data(), nullptr, 0, 0, 640, 480, 10, 10, 320, 240, 7, 7, 7, nullptr, nullptr);
  EXPECT_EQ(frame.bytes(), before);
  EffectPan(frame.data(), W, H, scratch.data(), nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 5, nullptr, nullptr);
  EXPECT_EQ(frame.bytes(), before);
  // At time 9 of 10 the width is 640 + 0.9 * (-640 - 640) = -512, while the height stays 480.
  EffectPan(frame.data(), W, H, scratch.data(), nullptr, 0, 0, 640, 480, 0, 0, -640, 480, 0, 10, 9, nullptr, nullptr);
  EXPECT_EQ(frame.bytes(), before);
  EffectPan(frame.data(), W, H, nullptr, nullptr, 0, 0, 640, 480, 0, 0, 320, 240, 0, 10, 5, nullptr, nullptr);
  EXPECT_EQ(frame.bytes(), before);
}

TEST(GeometryExports, EveryLevelGivesTheBaselineBytes) {
  const int32_t w = 203, h = 117;
  // Sized for four bytes per pixel; the runs with three bytes take a prefix of the same data.
  const auto source = test::RandomBytes(FrameBytes(w, h, 4), 10);
  std::vector<std::vector<uint8_t>> baseline;
  test::ForEachCpuLevel([&](int level) {
    std::vector<std::vector<uint8_t>> results;
    auto run = [&](auto&& body, int32_t bpp) {
      // The scratch has room for a turned picture with four bytes per pixel, 203 rows of 117
      // pixels, and for an upright frame besides, so one size serves all the calls.
      GuardedBuffer frame(FrameBytes(w, h, bpp)), scratch(size_t(AlignedStride(4 * h)) * w + FrameBytes(w, h, 4));
      frame.assign(std::vector<uint8_t>(source.begin(), source.begin() + frame.size()));
      body(frame.data(), scratch.data());
      // A failed assertion leaves only this lambda. No result is then stored, and the lists
      // compared at the end have different lengths.
      ASSERT_TRUE(frame.Intact() && scratch.Intact());
      results.push_back(frame.bytes());
    };
    run([&](uint8_t* f, uint8_t* s) { RotateIn(f, w, h, s, 33.0, 0, nullptr, nullptr); }, 3);
    run([&](uint8_t* f, uint8_t* s) { RotateIn(f, w, h, s, 270.0, 1, nullptr, nullptr); }, 3);
    run([&](uint8_t* f, uint8_t* s) { RotateIn32(f, w, h, s, 90.0, 1, nullptr, nullptr); }, 4);
    run([&](uint8_t* f, uint8_t* s) { EffectZoom(f, w, h, s, 1.7, 1.3, 5, -3, nullptr, nullptr); }, 3);
    run([&](uint8_t* f, uint8_t* s) {
      EffectPan(f, w, h, s, nullptr, 0, 0, w, h, 40, 20, 100, 60, 0, 10, 3, nullptr, nullptr);
    }, 3);
    // The resize is also tried directly, in modes 1 to 4, from 203x117 to 426x240. Each pass
    // starts without a work buffer and frees the one it is given.
    for (int32_t mode = 1; mode <= 4; ++mode) {
      std::vector<uint8_t> out(FrameBytes(1280 / 3, 720 / 3, 3));
      void* wb = nullptr;
      int32_t ws = 0;
      ResizeRGB24(const_cast<uint8_t*>(source.data()), w, h, out.data(), 1280 / 3, 720 / 3, mode, &wb, &ws);
      ipp::ippiFree(wb);
      results.push_back(out);
    }
    // Level 0 has to be visited first, because it fills the baseline that the others are compared
    // with.
    if (level == 0)
      baseline = results;
    else
      ASSERT_EQ(results, baseline) << "level " << level;
  });
}

}  // namespace
}  // namespace fk

namespace fk {
namespace {

TEST(KxippiRotate, IsTheLayersRotation) {
  const int32_t w = 31, h = 19, step = AlignedStride(3 * w);
  const auto src = test::RandomBytes(size_t(step) * h, 11);
  const IppiRect whole{0, 0, w, h};
  // With 90 degrees and shifts of 3 and 30, source column x lands on row 30 - x, so columns 12 to
  // 30 fill the 19 rows.
  struct Turn {
    double angle, xShift, yShift;
  } turns[] = {{90.0, 3.0, 30.0}, {12.5, 0.0, 0.0}};
  for (const Turn& t : turns) {
    // Both targets start with the same filler, so pixels that the rotation leaves alone compare
    // equal too.
    std::vector<uint8_t> a(src.size(), 0x10), b(src.size(), 0x10);
    EXPECT_EQ(kxippiRotate_8u_C3R(src.data(), {w, h}, step, whole, a.data(), step, whole, t.angle, t.xShift, t.yShift, 2),
              ipp::ippiRotate_8u_C3R(src.data(), {w, h}, step, whole, b.data(), step, whole, t.angle, t.xShift, t.yShift, 2));
    EXPECT_EQ(a, b);
    // Without this check two calls that did nothing would pass as equal.
    EXPECT_NE(a, std::vector<uint8_t>(src.size(), 0x10));
  }
  std::vector<uint8_t> dst(src.size(), 0x10);
  EXPECT_EQ(kxippiRotate_8u_C3R(nullptr, {w, h}, step, whole, dst.data(), step, whole, 5, 0, 0, 2), ippStsNullPtrErr);
  EXPECT_EQ(kxippiRotate_8u_C3R(src.data(), {w, 0}, step, whole, dst.data(), step, whole, 5, 0, 0, 2), ippStsSizeErr);
  EXPECT_EQ(kxippiRotate_8u_C3R(src.data(), {w, h}, step, whole, dst.data(), step, whole,
                                std::numeric_limits<double>::quiet_NaN(), 0, 0, 2),
            ipp::ippStsAngleErr);
  // A source region that does not meet the image, on whichever side: 29.
  for (IppiRect outside : {IppiRect{w, 0, 4, 4}, IppiRect{0, h, 4, 4}, IppiRect{-4, 0, 4, 4},
                           IppiRect{0, -9, 4, 9}, IppiRect{-50, -50, 10, 10}})
    EXPECT_EQ(kxippiRotate_8u_C3R(src.data(), {w, h}, step, outside, dst.data(), step, whole, 5, 0, 0, 2),
              ippStsWrongIntersectROI)
        << outside.x << "," << outside.y;
  // This region is both empty and left of the image. The size error is expected, so the size is
  // tested before the intersection.
  EXPECT_EQ(kxippiRotate_8u_C3R(src.data(), {w, h}, step, {-4, 0, 0, 4}, dst.data(), step, whole, 5, 0, 0, 2),
            ippStsSizeErr);
  // One target served all the refused calls, so a single comparison shows that none of them wrote
  // to it.
  EXPECT_EQ(dst, std::vector<uint8_t>(src.size(), 0x10));
}

}  // namespace
}  // namespace fk
