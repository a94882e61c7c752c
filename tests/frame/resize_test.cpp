/*
 * Checks the letterbox geometry and the RGB24, YUY2 and 32-bit letterbox resizes for pixels,
 * status codes, write bounds and work buffer handling. Expected pixels come from uniform or coded
 * frames, from a direct ipp call, or, for RGB24, from the level 0 output that the other CPU levels
 * must match byte for byte. Many frames sit in guarded buffers with a known fill, so a stray write
 * shows through Intact() and an untouched area through its fill value. Buffer tests mark the work
 * buffer, make the call, then look at the marks and at the change in the allocation counters.
 */
#include "frame/resize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "frame/layout.h"
#include "framekit.h"
#include "ipp/ipp.h"
#include "support/frames.h"

namespace fk {
namespace {

using test::GuardedBuffer;

// Bytes of a frame whose rows are padded by AlignedStride. Both factors become size_t before the
// product, so only 3 * w has to fit int32. Sizes must not be negative: a negative height would
// turn into a huge size_t.
size_t Rgb24Bytes(int32_t w, int32_t h) { return size_t(AlignedStride(3 * w)) * size_t(h); }

// A work buffer the test owns, released at the end of the scope.
struct Work {
  // ResizeRGB24 takes the addresses of both fields and may replace them together. Pass a Work by
  // reference: a copy would hold the same pointer, and both destructors would free it.
  void* p = nullptr;
  int32_t size = 0;
  ~Work() { ipp::ippiFree(p); }
};

// The scale is the smaller of the two ratios, and the picture is centred. 720x576 into 1920x1080:
// 1080 / 576 = 1.875 is the smaller, the width is 720 * 1.875 = 1350 and x is (1920 - 1350) / 2 =
// 285. 1000x561 into 640x480 gives a height of 359, rounded up to the even 360. Without a usable
// destination the rectangle is empty but still centred: a height of -4 gives y = -2.
TEST(LetterboxRect, StatedExamples) {
  struct Case {
    IppiSize src, dst;
    IppiRect expected;
  } cases[] = {
      {{1920, 1080}, {640, 480}, {0, 60, 640, 360}},
      {{640, 480}, {1280, 720}, {160, 0, 960, 720}},
      {{720, 576}, {1920, 1080}, {285, 0, 1350, 1080}},
      {{1280, 720}, {1280, 720}, {0, 0, 1280, 720}},
      {{1000, 561}, {640, 480}, {0, 60, 640, 360}},
      // The even round-up would give 642 wide at x = -1: rounded down.
      {{640, 480}, {641, 481}, {0, 0, 640, 480}},
      {{640, 480}, {0, 480}, {0, 240, 0, 0}},
      {{640, 480}, {640, -4}, {320, -2, 0, 0}},
  };
  for (const Case& c : cases) {
    // No expected rectangle holds -9, so a field left unwritten fails the comparison, also where
    // the result is empty.
    IppiRect r{-9, -9, -9, -9};
    ComputeLetterboxRect(c.src, c.dst, &r);
    EXPECT_EQ(r.x, c.expected.x) << c.src.width << "x" << c.src.height << " into " << c.dst.width << "x" << c.dst.height;
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

// Odd sizes and sizes of 1 are where rounding up to even could leave the destination. A
// destination 1 pixel wide has no even width but 0, so empty rectangles are valid results here.
TEST(LetterboxRect, AlwaysEvenAndInsideTheDestination) {
  for (int32_t sw : {1, 3, 640, 719, 1000, 1921})
    for (int32_t sh : {1, 2, 480, 561, 1081})
      for (int32_t dw : {1, 2, 3, 639, 641, 1280})
        for (int32_t dh : {1, 3, 359, 481, 720}) {
          IppiRect r;
          ComputeLetterboxRect({sw, sh}, {dw, dh}, &r);
          ASSERT_EQ(r.width % 2, 0);
          ASSERT_EQ(r.height % 2, 0);
          ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= dw && r.y + r.height <= dh)
              << sw << "x" << sh << " into " << dw << "x" << dh << ": " << r.x << "," << r.y << " "
              << r.width << "x" << r.height;
        }
}

// The even round-up of the largest sizes stays in int32 (the sanitizer build
// reports an overflow) and inside the destination.
TEST(LetterboxRect, ExtremeSizes) {
  // Each size serves as source and as destination, 49 pairs in all, so zero, negative and largest
  // sides also meet each other.
  const IppiSize sizes[] = {{1, 1},         {INT32_MAX, 1}, {1, INT32_MAX}, {INT32_MAX, INT32_MAX},
                            {INT32_MIN, 7}, {3, INT32_MIN}, {0, 0}};
  for (IppiSize src : sizes)
    for (IppiSize dst : sizes) {
      IppiRect r;
      ComputeLetterboxRect(src, dst, &r);
      const auto what = ::testing::Message()
                        << src.width << "x" << src.height << " into " << dst.width << "x" << dst.height;
      EXPECT_TRUE(r.width % 2 == 0 && r.height % 2 == 0 && r.width >= 0 && r.height >= 0) << what;
      // The position is tested only for a picture that has an area: an empty one centred in a
      // negative destination has a negative origin.
      if (r.width > 0 && r.height > 0) {
        // The sums are formed in int64 so that the check itself cannot overflow next to INT32_MAX.
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && int64_t(r.x) + r.width <= dst.width &&
                    int64_t(r.y) + r.height <= dst.height)
            << what;
      }
    }
}

// One ResizeRGB24 call on guarded frames, at every level: the result of
// level 0, which every other level must give. The work buffer goes from
// call to call as a caller's would.
std::vector<uint8_t> Resize24(const std::vector<uint8_t>& src, IppiSize s, IppiSize d, int32_t mode,
                              Work& work, IppStatus* status = nullptr) {
  // Filled by level 0, which therefore has to be visited before the other levels; against an empty
  // baseline they would all fail.
  std::vector<uint8_t> baseline;
  test::ForEachCpuLevel([&](int level) {
    GuardedBuffer in(src.size());
    in.assign(src);
    // The same fill at every level makes bytes that no call writes, such as row padding, compare
    // equal, so whole buffers can be compared.
    GuardedBuffer out(Rgb24Bytes(d.width, d.height), 0x42);
    const IppStatus st =
        ResizeRGB24(in.data(), s.width, s.height, out.data(), d.width, d.height, mode, &work.p, &work.size);
    EXPECT_TRUE(in.Intact() && out.Intact());
    if (level == 0) {
      if (status) *status = st;
      baseline = out.bytes();
    } else {
      EXPECT_EQ(out.bytes(), baseline) << "mode " << mode;
    }
  });
  return baseline;
}

// Modes 1 to 4 stand for the ipp interpolations 1, 2, 4 and 16, and a mode outside that range
// falls back to 1. The geometry enlarges across (45 to 70) and reduces down (31 to 19), so both
// directions are covered by one call.
TEST(ResizeRGB24, ModesMapToTheInterpolations) {
  const IppiSize s{45, 31}, d{70, 19};
  const auto src = test::RandomBytes(Rgb24Bytes(s.width, s.height), 1);
  // The reference result, from ipp itself with whole-frame rectangles, zero shifts and the plain
  // size ratios as factors. Its output starts with the same 0x42 as in Resize24, because the
  // comparison includes the bytes between the rows.
  auto direct = [&](int32_t interpolation) {
    std::vector<uint8_t> out(Rgb24Bytes(d.width, d.height), 0x42);
    int32_t size = 0;
    ipp::ippiResizeGetBufSize({0, 0, s.width, s.height}, {0, 0, d.width, d.height}, 3, interpolation, &size);
    std::vector<uint8_t> buf(static_cast<size_t>(size));
    EXPECT_EQ(ipp::ippiResizeSqrPixel_8u_C3R(src.data(), s, AlignedStride(3 * s.width),
                                             {0, 0, s.width, s.height}, out.data(),
                                             AlignedStride(3 * d.width), {0, 0, d.width, d.height},
                                             double(d.width) / s.width, double(d.height) / s.height,
                                             0, 0, interpolation, buf.data()),
              ippStsNoErr);
    return out;
  };
  struct Case {
    int32_t mode, interpolation;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 16}, {0, 1}, {5, 1}, {-1, 1}};
  for (const Case& c : cases) {
    Work work;
    // A value other than ippStsNoErr, so the check below passes only if Resize24 stored the status
    // of level 0.
    IppStatus st = -99;
    EXPECT_EQ(Resize24(src, s, d, c.mode, work, &st), direct(c.interpolation)) << "mode " << c.mode;
    EXPECT_EQ(st, ippStsNoErr);
  }
}

// In a uniform frame the interpolation weights must add up to one, or the colour drifts. Three
// different channel values also reveal swapped channels, and values near 0 and 255 reveal a wrap
// on overshoot.
TEST(ResizeRGB24, UniformFrameAndIdentityInEveryMode) {
  for (int32_t mode = 1; mode <= 4; ++mode) {
    for (IppiSize s : {IppiSize{37, 23}, IppiSize{640, 360}}) {
      // Row padding stays 0 here, so a filter that reads past the last pixel of a padded row would
      // darken the right edge.
      std::vector<uint8_t> src(Rgb24Bytes(s.width, s.height), 0);
      const int32_t step = AlignedStride(3 * s.width);
      for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
          src[size_t(y) * step + 3 * x] = 12, src[size_t(y) * step + 3 * x + 1] = 130;
          src[size_t(y) * step + 3 * x + 2] = 250;
        }
      // Covers a mixed change of size, a larger frame and the reduction of the whole frame to one
      // pixel.
      for (IppiSize d : {IppiSize{61, 17}, IppiSize{1280, 720}, IppiSize{1, 1}}) {
        Work work;
        const auto out = Resize24(src, s, d, mode, work);
        const int32_t dstep = AlignedStride(3 * d.width);
        for (int32_t y = 0; y < d.height; ++y)
          for (int32_t x = 0; x < d.width; ++x) {
            const uint8_t* p = &out[size_t(y) * dstep + 3 * x];
            ASSERT_TRUE(p[0] == 12 && p[1] == 130 && p[2] == 250) << "mode " << mode << " at " << x << "," << y;
          }
      }
    }
    // The same size reproduces the frame.
    const IppiSize s{31, 9};
    // Random bytes make a shift of even one pixel visible, which the uniform frame cannot show.
    // Only the 3 * 31 = 93 pixel bytes of each row are compared, since any padding is random in
    // the source and 0x42 in the output.
    auto src = test::RandomBytes(Rgb24Bytes(s.width, s.height), 2);
    Work work;
    const auto out = Resize24(src, s, s, mode, work);
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t i = 0; i < 3 * s.width; ++i) {
        const size_t at = size_t(y) * AlignedStride(3 * s.width) + i;
        ASSERT_EQ(out[at], src[at]) << "mode " << mode;
      }
  }
}

// Blocks the image layer allocated and released during the object's life.
struct AllocationsSince {
  // The counters are read when the object is created, so declare it after any setup that allocates
  // and directly before the calls to be counted.
  ipp::AllocationCounts start = ipp::AllocationCountsForTesting();
  int64_t allocated() const { return ipp::AllocationCountsForTesting().allocated - start.allocated; }
  int64_t released() const { return ipp::AllocationCountsForTesting().released - start.released; }
};

// The buffer's bytes tell whether a call worked in it: the test marks them
// before each call.
void Mark(const Work& work) { std::memset(work.p, 0xCD, size_t(work.size)); }
// True if a byte no longer has the value Mark wrote. It looks at the buffer that work holds now,
// so after a replacement the new buffer has to be marked before the answer means anything.
bool Used(const Work& work) {
  const auto* p = static_cast<const uint8_t*>(work.p);
  return std::any_of(p, p + work.size, [](uint8_t b) { return b != 0xCD; });
}

// The blocks form one sequence: each starts with the buffer and size the previous one left in
// work, so their order matters. The source holds 64x48 and dst holds 200x100, and the smaller
// geometries use the front part of each.
TEST(ResizeRGB24, WorkBufferIsKeptReplacedAndReleased) {
  const auto src = test::RandomBytes(Rgb24Bytes(64, 48), 3);
  auto* in = const_cast<uint8_t*>(src.data());
  std::vector<uint8_t> dst(Rgb24Bytes(200, 100)), first;
  // Takes the ipp interpolation, not the mode: mode 2 below goes with ippLinear and mode 3 with
  // ippCubic.
  auto needed = [](IppiSize s, IppiSize d, int32_t interpolation) {
    int32_t n = 0;
    ipp::ippiResizeGetBufSize({0, 0, s.width, s.height}, {0, 0, d.width, d.height}, 3, interpolation, &n);
    return n;
  };
  Work work;
  {
    // From a null pointer: one buffer of the size needed.
    AllocationsSince calls;
    ASSERT_EQ(ResizeRGB24(in, 64, 48, dst.data(), 100, 50, 2, &work.p, &work.size), ippStsNoErr);
    EXPECT_EQ(calls.allocated(), 1);
    EXPECT_EQ(calls.released(), 0);
    EXPECT_EQ(work.size, needed({64, 48}, {100, 50}, ipp::ippLinear));
    first = dst;
  }
  {
    // The same geometry works in the caller's buffer, allocating nothing.
    AllocationsSince calls;
    Mark(work);
    // The copy in first was taken from a zeroed dst. Bytes beyond the 100x50 picture must be zero
    // again for the whole vectors to compare equal.
    std::fill(dst.begin(), dst.end(), 0);
    ASSERT_EQ(ResizeRGB24(in, 64, 48, dst.data(), 100, 50, 2, &work.p, &work.size), ippStsNoErr);
    EXPECT_EQ(calls.allocated(), 0);
    EXPECT_EQ(calls.released(), 0);
    EXPECT_TRUE(Used(work));
    EXPECT_EQ(dst, first);
  }
  {
    // Another source with the same destination needs the same size: equal
    // sizes are the only test, the buffer is reused.
    AllocationsSince calls;
    // The premise of this block: if the two geometries needed different sizes, the call below
    // would rightly replace the buffer.
    ASSERT_EQ(needed({40, 30}, {100, 50}, ipp::ippLinear), work.size);
    Mark(work);
    ASSERT_EQ(ResizeRGB24(in, 40, 30, dst.data(), 100, 50, 2, &work.p, &work.size), ippStsNoErr);
    EXPECT_EQ(calls.allocated(), 0);
    EXPECT_TRUE(Used(work));
  }
  {
    // Another size needed: the old buffer released, a new one stored.
    AllocationsSince calls;
    // One allocation against one release shows that the replaced buffer is not leaked.
    ASSERT_EQ(ResizeRGB24(in, 64, 48, dst.data(), 200, 100, 3, &work.p, &work.size), ippStsNoErr);
    EXPECT_EQ(calls.allocated(), 1);
    EXPECT_EQ(calls.released(), 1);
    EXPECT_EQ(work.size, needed({64, 48}, {200, 100}, ipp::ippCubic));
    // Fills work.size bytes at work.p, so it relies on pointer and size having been replaced
    // together.
    Mark(work);
    ASSERT_EQ(ResizeRGB24(in, 64, 48, dst.data(), 200, 100, 3, &work.p, &work.size), ippStsNoErr);
    EXPECT_TRUE(Used(work)) << "the new buffer is the one kept";
  }
  {
    // A stored size that matches with a null pointer still allocates.
    ipp::ippiFree(work.p);
    // Without this the resize or the destructor could free the same block again. The size is left
    // alone, so only the pointer tells that there is no buffer.
    work.p = nullptr;
    // Created after the test's own ippiFree, which would otherwise be counted as a release made by
    // the call.
    AllocationsSince calls;
    ASSERT_EQ(ResizeRGB24(in, 64, 48, dst.data(), 200, 100, 3, &work.p, &work.size), ippStsNoErr);
    EXPECT_EQ(calls.allocated(), 1);
    EXPECT_EQ(calls.released(), 0);
    ASSERT_NE(work.p, nullptr);
  }
}

// Refused calls report the status of the operation that refuses them and
// touch nothing: neither frame nor the caller's work buffer. Sizes are
// tested for range before any product is formed (the sanitizer build
// reports an overflow).
TEST(ResizeRGB24, RefusedCallsTouchNothing) {
  const auto src = test::RandomBytes(Rgb24Bytes(16, 16), 4);
  auto* in = const_cast<uint8_t*>(src.data());
  GuardedBuffer dst(Rgb24Bytes(16, 16), 0x42);
  Work work;
  // One valid call provides a real buffer, so that the refused calls have something they could
  // wrongly release, replace or write to.
  ASSERT_EQ(ResizeRGB24(in, 16, 16, dst.data(), 16, 16, 1, &work.p, &work.size), ippStsNoErr);
  const void* held = work.p;
  const int32_t heldSize = work.size;
  Mark(work);
  // The valid call has drawn into dst; the fill is restored so that the check after the loop can
  // demand 0x42 everywhere.
  std::memset(dst.data(), 0x42, dst.size());
  // A null source is reported before an empty size, as the second case shows by having both. The
  // INT32 limits are there for the products: 3 * INT32_MAX is 6442450941, which int32 cannot hold.
  struct Case {
    const char* what;
    uint8_t* src;
    IppiSize s, d;
    IppStatus expected;
  } cases[] = {
      {"null source", nullptr, {16, 16}, {16, 16}, ippStsNullPtrErr},
      {"null source, empty", nullptr, {0, 16}, {16, 16}, ippStsNullPtrErr},
      {"empty destination", in, {16, 16}, {0, 16}, ippStsSizeErr},
      {"destination height -1", in, {16, 16}, {16, -1}, ippStsSizeErr},
      {"source width 0", in, {0, 16}, {16, 16}, ippStsSizeErr},
      {"source width INT32_MIN", in, {INT32_MIN, 16}, {16, 16}, ippStsSizeErr},
      {"source height INT32_MIN", in, {16, INT32_MIN}, {16, 16}, ippStsSizeErr},
      {"destination width INT32_MIN", in, {16, 16}, {INT32_MIN, 16}, ippStsSizeErr},
      {"destination width INT32_MAX", in, {16, 16}, {INT32_MAX, 16}, ippStsSizeErr},
      {"source width INT32_MAX", in, {INT32_MAX, 16}, {16, 16}, ippStsSizeErr},
  };
  for (const Case& c : cases) {
    AllocationsSince calls;
    EXPECT_EQ(
        ResizeRGB24(c.src, c.s.width, c.s.height, dst.data(), c.d.width, c.d.height, 2, &work.p, &work.size),
        c.expected)
        << c.what;
    EXPECT_EQ(work.p, held) << c.what;
    EXPECT_EQ(work.size, heldSize) << c.what;
    EXPECT_FALSE(Used(work)) << c.what;
    EXPECT_EQ(calls.allocated() + calls.released(), 0) << c.what;
  }
  // Without a place to store the work buffer the call is refused too, although the frames and
  // sizes are valid.
  EXPECT_EQ(ResizeRGB24(in, 16, 16, dst.data(), 16, 16, 1, nullptr, nullptr), ippStsNullPtrErr);
  // Checked once after all calls, since nothing resets dst in between: a write by any of them
  // would still be there.
  EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(dst.size(), 0x42));
  EXPECT_TRUE(dst.Intact());
}

// YUY2 has two bytes per pixel, with the luma at the even offsets. When doubling, each output luma
// comes from column x / 2 and row y / 2: output (5, 3) takes source (2, 1), byte 1 * 12 + 2 * 2 =
// 16. The loop compares luma only; chroma is shared by pairs of pixels and does not follow that
// formula.
TEST(ResizeYUY2, NearestDoublingAndStatuses) {
  test::ForEachCpuLevel([&](int) {
    const int32_t w = 6, h = 3;  // rows 12 bytes, AlignedStride(12) = 12
    const auto src = test::RandomBytes(size_t(AlignedStride(2 * w)) * h, 5);
    GuardedBuffer dst(size_t(AlignedStride(4 * w)) * 2 * h, 0x42);
    ASSERT_EQ(ResizeYUY2(src.data(), dst.data(), w, h, 2 * w, 2 * h), ippStsNoErr);
    ASSERT_TRUE(dst.Intact());
    const int32_t dstep = AlignedStride(4 * w);
    for (int32_t y = 0; y < 2 * h; ++y)
      for (int32_t x = 0; x < 2 * w; ++x)
        ASSERT_EQ(dst[size_t(y) * dstep + 2 * x], src[size_t(y / 2) * 12 + 2 * (x / 2)]) << x << "," << y;
    // At equal sizes the whole buffer must be reproduced, chroma included. Comparing all bytes is
    // possible because these 12-byte rows have no padding.
    GuardedBuffer same(src.size(), 0);
    ASSERT_EQ(ResizeYUY2(src.data(), same.data(), w, h, w, h), ippStsNoErr);
    EXPECT_EQ(same.bytes(), src);
    EXPECT_EQ(ResizeYUY2(nullptr, same.data(), w, h, w, h), ippStsNullPtrErr);
    EXPECT_EQ(ResizeYUY2(src.data(), same.data(), w, h, 0, h), ippStsSizeErr);
    EXPECT_TRUE(same.Intact());
  });
}

// ---- letterbox --------------------------------------------------------------

struct LbFrames {
  // Three frames of 4 bytes per pixel with no padding between rows. The fills differ so that a
  // byte found in dst tells its origin: 0x42 was never written, 0x77 came from work.
  GuardedBuffer src, dst, work;
  // Negative destination sides count as 0; source sides are not clamped, so they must not be
  // negative unless srcBytes gives the size.
  LbFrames(IppiSize s, IppiSize d, size_t srcBytes = 0)
      : src(srcBytes ? srcBytes : size_t(4) * s.width * s.height, 0),
        dst(size_t(4) * std::max(d.width, 0) * std::max(d.height, 0), 0x42),
        work(size_t(4) * std::max(d.width, 0) * std::max(d.height, 0), 0x77) {}
  bool Intact() const { return src.Intact() && dst.Intact() && work.Intact(); }
};

// Writes one run of pixels without any row step, which covers whole frames because their rows are
// packed.
void FillPixels(uint8_t* p, size_t pixels, const uint8_t bgra[4]) {
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 4; ++c) p[4 * i + c] = bgra[c];
}

// The picture is {0, 60, 640, 360}, so rows 60 to 419 show the colour. The bars in dst must be
// 0x77, the bytes of work, and not dst's own 0x42: dst ends up as a copy of the complete work
// frame.
TEST(ResizeRGB32LB, PictureBetweenBarsOfTheWorkFrame) {
  test::ForEachCpuLevel([&](int) {
    const IppiSize s{1920, 1080}, d{640, 480};
    const uint8_t colour[4] = {10, 20, 30, 255};
    // These are ipp interpolation values passed straight through, not the modes 1 to 4 of
    // ResizeRGB24.
    for (int32_t interpolation : {1, 2, 4, 16}) {
      LbFrames f(s, d);
      FillPixels(f.src.data(), size_t(s.width) * s.height, colour);
      const RECT whole{0, 0, 1920, 1080};
      // The null buffer with size 0 means the caller offers no work buffer.
      ResizeRGB32LB(f.src.data(), s, &whole, f.dst.data(), f.work.data(), d, interpolation, nullptr, 0);
      ASSERT_TRUE(f.Intact());
      EXPECT_EQ(f.src.bytes(), std::vector<uint8_t>(f.src.size(), 0)) << "the source is cleared";
      for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x)
          for (int c = 0; c < 4; ++c) {
            const size_t at = (size_t(y) * d.width + x) * 4 + c;
            const uint8_t expected = y >= 60 && y < 420 ? colour[c] : 0x77;
            ASSERT_EQ(f.dst[at], expected) << "dst " << x << "," << y << " interpolation " << interpolation;
            ASSERT_EQ(f.work[at], expected) << "work " << x << "," << y;
          }
    }
  });
}

// Source and destination have the same proportions, so there are no bars and every byte of both
// dst and work must be picture.
TEST(ResizeRGB32LB, RectangleCoveringTheDestination) {
  test::ForEachCpuLevel([&](int) {
    const IppiSize s{1280, 720}, d{640, 360};
    const uint8_t colour[4] = {40, 50, 60, 70};
    LbFrames f(s, d);
    FillPixels(f.src.data(), size_t(s.width) * s.height, colour);
    const RECT whole{0, 0, 1280, 720};
    ResizeRGB32LB(f.src.data(), s, &whole, f.dst.data(), f.work.data(), d, 4, nullptr, 0);
    ASSERT_TRUE(f.Intact());
    EXPECT_EQ(f.src.bytes(), std::vector<uint8_t>(f.src.size(), 0));
    for (size_t i = 0; i < f.dst.size(); ++i) {
      ASSERT_EQ(f.dst[i], colour[i % 4]) << i;
      ASSERT_EQ(f.work[i], colour[i % 4]) << i;
    }
    // A failed resize (unknown interpolation) still leaves dst equal to work,
    // which received dst's previous picture.
    LbFrames g(s, d);
    // All 0x42, while work starts as 0x77. Finding 0x42 in work afterwards proves that the copying
    // still ran although no picture was made; 3 is a valid mode for ResizeRGB24 but no
    // interpolation here.
    const std::vector<uint8_t> before = g.dst.bytes();
    ResizeRGB32LB(g.src.data(), s, &whole, g.dst.data(), g.work.data(), d, 3, nullptr, 0);
    EXPECT_EQ(g.dst.bytes(), before);
    EXPECT_EQ(g.work.bytes(), before);
  });
}

// One buffer serves as source and work. For zero bars around an intact picture, the source has to
// be read first, then cleared, and only then receive the picture; clearing later would wipe the
// picture, and not clearing would leave source pixels in the bars.
TEST(ResizeRGB32LB, SourceAsWorkGivesZeroBars) {
  test::ForEachCpuLevel([&](int) {
    const IppiSize s{1000, 561}, d{640, 480};
    const size_t bytes = size_t(4) * s.width * s.height;  // larger than the destination
    GuardedBuffer src(bytes), dst(size_t(4) * d.width * d.height, 0x42);
    const uint8_t colour[4] = {200, 100, 50, 255};
    FillPixels(src.data(), size_t(s.width) * s.height, colour);
    const RECT whole{0, 0, s.width, s.height};
    ResizeRGB32LB(src.data(), s, &whole, dst.data(), src.data(), d, 2, nullptr, 0);
    ASSERT_TRUE(src.Intact() && dst.Intact());
    for (int32_t y = 0; y < d.height; ++y) {
      // Follows the middle column, 320, down through the upper bar, the picture and the lower bar.
      const uint8_t* p = &dst[size_t(y) * d.width * 4 + 4 * 320];
      const bool picture = y >= 60 && y < 420;  // 640x359 rounded up to 640x360
      for (int c = 0; c < 4; ++c) ASSERT_EQ(p[c], picture ? colour[c] : 0) << y;
    }
  });
}

// The letterbox comes from the full 400x200 source, not from the crop. A square 200x200 crop would
// by its own proportions give 100x100, but here it is stretched over all of 200x100, with factor 1
// across and 0.5 down.
TEST(ResizeRGB32LB, CropFillsTheRectangle) {
  test::ForEachCpuLevel([&](int) {
    // Left half one colour, right half another; the right half as the crop.
    const IppiSize s{400, 200}, d{200, 100};
    LbFrames f(s, d);
    const uint8_t left[4] = {1, 2, 3, 4}, right[4] = {90, 91, 92, 93};
    for (int32_t y = 0; y < s.height; ++y) {
      FillPixels(f.src.data() + size_t(y) * s.width * 4, 200, left);
      FillPixels(f.src.data() + (size_t(y) * s.width + 200) * 4, 200, right);
    }
    // The right and bottom edges are exclusive: this is columns 200 to 399 and all 200 rows.
    const RECT half{200, 0, 400, 200};
    ResizeRGB32LB(f.src.data(), s, &half, f.dst.data(), f.work.data(), d, 1, nullptr, 0);
    ASSERT_TRUE(f.Intact());
    // Letterbox {0, 0, 200, 100}; the crop origin's truncations may bring in
    // the first column of the left half, nothing more.
    for (int32_t y = 0; y < d.height; ++y)
      for (int32_t x = 2; x < d.width; ++x)
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(f.dst[(size_t(y) * d.width + x) * 4 + c], right[c]) << x << "," << y;
  });
}

// A crop whose origin is not 0: a source coded by column and row shows in
// the picture's first column and row where the crop started. {50, 20, 150,
// 70} of 400x200 into 200x100 is a factor of 2 on both axes.
TEST(ResizeRGB32LB, CropWithAnOriginStartsThePicture) {
  const IppiSize s{400, 200}, d{200, 100};
  const RECT crop{50, 20, 150, 70};
  // Columns go up to 399 and need two bytes: x = 300 is stored as 44 and 1. Rows stay below 200
  // and fit one. Within the crop x ends at 149, so the low byte does not wrap and can be
  // interpolated like a plain number.
  auto coded = [](int32_t x, int32_t y) {
    return std::array<uint8_t, 4>{uint8_t(x & 255), uint8_t(y), uint8_t(x >> 8), 0x80};
  };
  test::ForEachCpuLevel([&](int) {
    for (int32_t interpolation : {ipp::ippNearest, ipp::ippLinear}) {
      LbFrames f(s, d);
      for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
          std::memcpy(&f.src[(size_t(y) * s.width + x) * 4], coded(x, y).data(), 4);
      ResizeRGB32LB(f.src.data(), s, &crop, f.dst.data(), f.work.data(), d, interpolation, nullptr, 0);
      ASSERT_TRUE(f.Intact());
      for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x) {
          const uint8_t* p = &f.dst[(size_t(y) * d.width + x) * 4];
          const auto where = ::testing::Message()
                             << "interpolation " << interpolation << " at " << x << "," << y;
          if (interpolation == ipp::ippNearest) {
            // Each source pixel covers two columns and two rows: x = 199 gives 50 + 99 = 149, the
            // last column of the crop.
            ASSERT_EQ(std::memcmp(p, coded(50 + x / 2, 20 + y / 2).data(), 4), 0) << where;
          } else {
            // On the lines through the pixel centres: 50 + (x + 0.5) / 2 - 0.5.
            ASSERT_NEAR(p[0], 50 + (x + 0.5) / 2 - 0.5, 1.0) << where;
            // At y = 0 the line gives 19.75, while the stored byte is 20; the tolerance of 1
            // leaves room for rounding and for the edges.
            ASSERT_NEAR(p[1], 20 + (y + 0.5) / 2 - 0.5, 1.0) << where;
            ASSERT_EQ(p[2], 0) << where;
          }
        }
      // Exact in both interpolations: the first pixel is the crop's own corner, not a neighbour
      // that the tolerance above would let through.
      EXPECT_EQ(f.dst[0], 50);
      EXPECT_EQ(f.dst[1], 20);
    }
  });
}

// Without a rectangle, with one whose size int32 cannot hold, or with sizes
// whose row steps it cannot hold, nothing is done: the source is not even
// cleared, and no buffer is allocated.
TEST(ResizeRGB32LB, RefusedArgumentsWriteNothing) {
  const IppiSize s{8, 8}, d{4, 4};
  const RECT whole{0, 0, 8, 8};
  struct Case {
    const char* what;
    const RECT* rect;
    IppiSize s, d;
  };
  // The extents are INT32_MAX - INT32_MIN = 4294967295 or its negative. Wrapped to 32 bits, the
  // reversed one would become 1 and pass for a valid width, so the difference has to be judged in
  // a wider type.
  const RECT wide{INT32_MIN, 0, INT32_MAX, 8}, tall{0, INT32_MIN, 8, INT32_MAX},
      reversed{INT32_MAX, 0, INT32_MIN, 8};
  const Case cases[] = {
      {"null rectangle", nullptr, s, d},
      {"rectangle from INT32_MIN to INT32_MAX across", &wide, s, d},
      {"rectangle from INT32_MIN to INT32_MAX down", &tall, s, d},
      {"rectangle from INT32_MAX back to INT32_MIN", &reversed, s, d},
      {"source width INT32_MIN", &whole, {INT32_MIN, 8}, d},
      {"destination width INT32_MIN", &whole, s, {INT32_MIN, 4}},
      {"source width INT32_MAX", &whole, {INT32_MAX, 8}, d},
  };
  for (const Case& c : cases) {
    // The buffers have the small valid sizes whatever the case claims, so acting on a claimed size
    // would run into the guards. The source is filled with 9 because clearing a zero frame would
    // go unnoticed.
    GuardedBuffer src(8 * 8 * 4, 9), dst(4 * 4 * 4, 0x42), work(4 * 4 * 4, 0x77);
    AllocationsSince calls;
    ResizeRGB32LB(src.data(), c.s, c.rect, dst.data(), work.data(), c.d, 2, nullptr, 0);
    EXPECT_EQ(src.bytes(), std::vector<uint8_t>(src.size(), 9)) << c.what;
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(dst.size(), 0x42)) << c.what;
    EXPECT_EQ(work.bytes(), std::vector<uint8_t>(work.size(), 0x77)) << c.what;
    EXPECT_TRUE(src.Intact() && dst.Intact() && work.Intact()) << c.what;
    EXPECT_EQ(calls.allocated(), 0) << c.what;
  }
}

// At 641x481 the even round-up of the width would be 642, one column too many. Since rows are
// packed, that column would spill into the next row, and past the end of the buffer on the last
// one.
TEST(ResizeRGB32LB, OddDestinationStaysInside) {
  test::ForEachCpuLevel([&](int) {
    const IppiSize s{640, 480}, d{641, 481};
    LbFrames f(s, d);
    const uint8_t colour[4] = {5, 6, 7, 8};
    FillPixels(f.src.data(), size_t(s.width) * s.height, colour);
    const RECT whole{0, 0, 640, 480};
    ResizeRGB32LB(f.src.data(), s, &whole, f.dst.data(), f.work.data(), d, 2, nullptr, 0);
    ASSERT_TRUE(f.Intact()) << "nothing written outside dst or work";
    // The picture is {0, 0, 640, 480}: the last column and row keep work's bytes.
    for (int32_t y = 0; y < d.height; ++y)
      for (int32_t x = 0; x < d.width; ++x) {
        // Column 640 and row 480 lie outside the picture, and the copy of work carries their 0x77
        // into dst.
        const bool picture = x < 640 && y < 480;
        ASSERT_EQ(f.dst[(size_t(y) * d.width + x) * 4], picture ? 5 : 0x77) << x << "," << y;
      }
  });
}

TEST(ResizeRGB32LB, EmptySizesClearAndCopyNothing) {
  const RECT whole{0, 0, 8, 8};
  {
    // No destination: the source is still cleared, dst and work untouched.
    GuardedBuffer src(8 * 8 * 4, 9), dst(64, 0x42), work(64, 0x77);
    // Small negative sides count as empty, and the source is still cleared. This differs from
    // INT32_MIN above, which is refused as a whole because its row step does not fit int32.
    for (IppiSize d : {IppiSize{0, 4}, IppiSize{4, 0}, IppiSize{-4, 4}, IppiSize{4, -1}}) {
      ResizeRGB32LB(src.data(), {8, 8}, &whole, dst.data(), work.data(), d, 2, nullptr, 0);
      EXPECT_EQ(src.bytes(), std::vector<uint8_t>(src.size(), 0));
      EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(64, 0x42)) << d.width << "x" << d.height;
      EXPECT_EQ(work.bytes(), std::vector<uint8_t>(64, 0x77));
      EXPECT_TRUE(src.Intact() && dst.Intact() && work.Intact());
    }
  }
  {
    // No source: nothing to clear; dst receives work's bytes.
    GuardedBuffer src(0), dst(16 * 4, 0x42), work(16 * 4, 0x77);
    // The source buffer has no bytes at all, so clearing even one would damage its guard. The
    // destination stays 4x4, matching the 16 pixels of dst and work.
    for (IppiSize s : {IppiSize{0, 8}, IppiSize{8, 0}, IppiSize{-2, 8}}) {
      ResizeRGB32LB(src.data(), s, &whole, dst.data(), work.data(), {4, 4}, 2, nullptr, 0);
      EXPECT_TRUE(src.Intact()) << s.width << "x" << s.height;
      EXPECT_TRUE(dst.Intact() && work.Intact());
    }
  }
}

// The caller's buffer is used only if its size equals the needed one; a larger buffer is passed
// over just like a smaller one, and the function then allocates and releases its own.
TEST(ResizeRGB32LB, CallerBufferUsedOnlyAtTheRightSizeAndNeverReleased) {
  const IppiSize s{64, 32}, d{32, 32};
  int32_t needed = 0;
  // The size is that of the picture, not of the destination: 64x32 into 32x32 gives 32x16 with
  // bars above and below. It also depends on the 4 channels and on interpolation 2, which the call
  // below must match.
  ipp::ippiResizeGetBufSize({0, 0, 64, 32}, {0, 0, 32, 16}, 4, 2, &needed);
  ASSERT_GT(needed, 0);
  const RECT whole{0, 0, 64, 32};
  for (int32_t size : {needed, needed + 1, needed - 1}) {
    // One byte more than needed, so that the claim of needed + 1 is true. It is allocated before
    // the counters are read and so is not counted.
    auto* buf = ipp::ippsMalloc_8u(needed + 1);
    std::memset(buf, 0xCD, size_t(needed) + 1);
    LbFrames f(s, d);
    const uint8_t colour[4] = {1, 2, 3, 4};
    FillPixels(f.src.data(), size_t(s.width) * s.height, colour);
    AllocationsSince calls;
    ResizeRGB32LB(f.src.data(), s, &whole, f.dst.data(), f.work.data(), d, 2, buf, size);
    EXPECT_EQ(calls.allocated(), size == needed ? 0 : 1) << "size " << size;
    EXPECT_EQ(calls.released(), calls.allocated()) << "its own buffer is released";
    ASSERT_TRUE(f.Intact());
    // Pixel (16, 16) lies in the picture, which covers rows 8 to 23; a resize that had not run
    // would leave another value than 1 there.
    EXPECT_EQ(f.dst[(size_t(16) * 32 + 16) * 4], 1) << "resized with a buffer of either kind";
    bool touched = false;
    for (int32_t i = 0; i < needed; ++i) touched |= buf[i] != 0xCD;
    // The marks show which buffer did the work: changed at the exact size, untouched at the other
    // two.
    EXPECT_EQ(touched, size == needed) << "size " << size;
    ipp::ippiFree(buf);  // still ours: a release inside would fail here under the sanitizer
  }
}

}  // namespace
}  // namespace fk
