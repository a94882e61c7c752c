/*
 * Compares the frame flips, cuts, crops, colour fill, image allocation and stepped copy with bytes
 * worked out by plain loops or written as literal lists. A typical test makes a random frame,
 * derives the wanted buffer from what the destination held before the call, runs the call on a
 * GuardedBuffer and compares the whole buffer. Stray writes to row padding or kept alpha bytes
 * therefore fail just as wrong pixels do. The kFlips table feeds both RunFlip and ReferenceFlip,
 * so a flip added there is covered by the reference and bad-input tests at once. Refused calls are
 * checked by their status, where they return one, and by the buffer staying unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "framekit.h"
#include "support/frames.h"

namespace fk {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;
using test::RandomBytes;

// Takes 64 bits so a caller can widen the product before rounding. Five RGB24 pixels are 15 bytes:
// (15 + 3) / 4 * 4 = 16, while 16 itself stays 16.
int32_t Padded(int64_t rowBytes) { return int32_t((rowBytes + 3) / 4 * 4); }

// ---- flips ---------------------------------------------------------------------

struct Flip {
  const char* name;
  int bytesPerPixel;  // 3, 4 (RGB32: bytes 0..2 move) or 2 (YUY2: bytes move)
  bool rows;          // reverses the rows (else the pixels of each row)
  // A table entry sets either inPlace or into and leaves the other null; the tests read that null
  // as the kind of flip.
  IppStatus (*inPlace)(uint8_t*, int32_t, int32_t);
  IppStatus (*into)(const uint8_t*, uint8_t*, int32_t, int32_t);
};


const Flip kFlips[] = {
    {"FlipHorizontalRGB24", 3, true, FlipHorizontalRGB24, nullptr},
    {"FlipHorizontalRGB32", 4, true, FlipHorizontalRGB32, nullptr},
    {"FlipHorizontalRGB32Ex", 4, true, nullptr, FlipHorizontalRGB32Ex},
    {"FlipHorizontalYUY2", 2, true, FlipHorizontalYUY2, nullptr},
    {"FlipHorizontalYUY2Ex", 2, true, nullptr, FlipHorizontalYUY2Ex},
    {"FlipVerticalRGB24", 3, false, FlipVerticalRGB24, nullptr},
    {"FlipVerticalRGB32", 4, false, FlipVerticalRGB32, nullptr},
    {"FlipVerticalRGB32Ex", 4, false, nullptr, FlipVerticalRGB32Ex},
};

// The flip of `src` into `dst` as the rules say: rows or pixels reversed,
// with the step rounded up to 4 bytes; for RGB32 byte 3 of dst is kept; row
// padding is not written.
void ReferenceFlip(const Flip& f, const std::vector<uint8_t>& src, std::vector<uint8_t>& dst,
                   int32_t width, int32_t height) {
  // Source and destination share this step because a flip keeps the frame size.
  const int32_t step = Padded(int64_t(f.bytesPerPixel) * width);
  // Byte 3 of an RGB32 pixel is left out here, so `dst` must already hold the alpha values that
  // are expected to survive.
  const int moved = f.bytesPerPixel == 4 ? 3 : f.bytesPerPixel;
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c) {
      // YUY2 is reversed as bytes, which only the row flip does.
      const int32_t sr = f.rows ? height - 1 - r : r, sc = f.rows ? c : width - 1 - c;
      for (int k = 0; k < moved; ++k)
        dst[size_t(r) * step + size_t(c) * f.bytesPerPixel + k] =
            src[size_t(sr) * step + size_t(sc) * f.bytesPerPixel + k];
    }
}

// The in-place form never sees `src`, so the caller has to load the frame into `dst` first. With
// both pointers null, either form gets a null pointer.
IppStatus RunFlip(const Flip& f, const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (f.inPlace != nullptr) {
    return f.inPlace(dst, width, height);
  }
  return f.into(src, dst, width, height);
}

TEST(Flips, MatchTheReferenceAtEveryLevel) {
  ForEachCpuLevel([](int) {
    for (const Flip& f : kFlips) {
      SCOPED_TRACE(f.name);
      // Starts at 2 because a single pixel cannot be mirrored. Widths on both sides of 16 and 32
      // exercise whole blocks and leftovers, and odd ones give RGB24 padding: 31 pixels are 93
      // bytes in a step of 96.
      for (const int32_t width : {2, 3, 5, 16, 31, 32, 33, 47, 64, 71, 100}) {
        // Odd heights leave a middle row that has no partner to swap with.
        for (const int32_t height : {2, 3, 4, 7}) {
          SCOPED_TRACE(::testing::Message() << width << "x" << height);
          const size_t bytes = size_t(Padded(int64_t(f.bytesPerPixel) * width)) * height;
          const auto src = RandomBytes(bytes, uint32_t(width * 100 + height));
          // A different seed from `src`, so bytes the flip should leave alone can be told from
          // bytes copied out of the source.
          const auto dstBefore = RandomBytes(bytes, uint32_t(width * 100 + height + 1));
          // The starting content decides what padding and alpha must look like afterwards: the
          // frame's own for an in-place flip, the old destination's for an Ex form.
          std::vector<uint8_t> want = f.inPlace ? src : dstBefore;
          ReferenceFlip(f, src, want, width, height);

          GuardedBuffer s(bytes), d(bytes);
          s.assign(src);
          d.assign(f.inPlace ? src : dstBefore);
          ASSERT_EQ(RunFlip(f, s.data(), d.data(), width, height), ippStsNoErr);
          EXPECT_TRUE(s.Intact() && d.Intact());
          EXPECT_EQ(d.bytes(), want);
          // For the Ex forms this shows that the source is only read.
          EXPECT_EQ(s.bytes(), src);
          // Twice restores the frame (the Ex forms: from the flipped copy).
          if (f.inPlace) {
            // A reversal undoes itself, and alpha and padding never moved, so the whole buffer
            // must come back and not just the colour bytes.
            f.inPlace(d.data(), width, height);
            EXPECT_EQ(d.bytes(), src);
          }
        }
      }
    }
  });
}

// Passing one pointer as both source and destination must give the same bytes as the in-place
// function. That fails if a row or pixel is overwritten before its partner has been read.
TEST(Flips, ExFormsWithOneBufferFlipInPlace) {
  ForEachCpuLevel([](int) {
    const struct {
      IppStatus (*into)(const uint8_t*, uint8_t*, int32_t, int32_t);
      IppStatus (*inPlace)(uint8_t*, int32_t, int32_t);
      int32_t bytesPerPixel;
    } pairs[] = {{FlipHorizontalRGB32Ex, FlipHorizontalRGB32, 4},
                 {FlipVerticalRGB32Ex, FlipVerticalRGB32, 4},
                 {FlipHorizontalYUY2Ex, FlipHorizontalYUY2, 2}};
    for (const auto& p : pairs) {
      // Height 5 leaves a middle row and width 7 a middle pixel; YUY2 rows are 14 bytes in a step
      // of 16, so padding is compared too.
      const int32_t width = 7, height = 5;
      auto a = RandomBytes(size_t(Padded(p.bytesPerPixel * width)) * height, 3);
      auto b = a;
      EXPECT_EQ(p.into(a.data(), a.data(), width, height), ippStsNoErr);
      p.inPlace(b.data(), width, height);
      EXPECT_EQ(a, b);
    }
  });
}

TEST(Flips, EdgeCases) {
  // One row cannot be reversed; three rows exchange 0 and 2.
  std::vector<uint8_t> one = RandomBytes(12, 1);
  const auto oneBefore = one;
  // Four RGB24 pixels fill 12 bytes exactly, so these frames have no padding and a row is simply
  // 12 bytes.
  EXPECT_EQ(FlipHorizontalRGB24(one.data(), 4, 1), ippStsSizeErr);
  EXPECT_EQ(one, oneBefore);
  std::vector<uint8_t> three = RandomBytes(36, 2);
  const auto threeBefore = three;
  EXPECT_EQ(FlipHorizontalRGB24(three.data(), 4, 3), ippStsNoErr);
  // Row 0 must now hold old row 2, and the middle row must be where it was.
  EXPECT_TRUE(std::equal(three.begin(), three.begin() + 12, threeBefore.begin() + 24));
  EXPECT_TRUE(std::equal(three.begin() + 12, three.begin() + 24, threeBefore.begin() + 12));
  // One pixel per row cannot be mirrored.
  EXPECT_EQ(FlipVerticalRGB24(three.data(), 1, 3), ippStsSizeErr);
  EXPECT_EQ(FlipVerticalRGB32(three.data(), 1, 3), ippStsSizeErr);
  // The Ex form must refuse the single-pixel row as well, even with one shared buffer.
  EXPECT_EQ(FlipVerticalRGB32Ex(three.data(), three.data(), 1, 3), ippStsSizeErr);
  // YUY2 of width 3: rows of 8 bytes, 6 of them moved.
  GuardedBuffer yuy2(16);
  // Each byte holds its own offset, so the expected list shows where it came from: 8..13 move to
  // the front, while the padding bytes 6, 7, 14 and 15 stay put.
  for (size_t i = 0; i < 16; ++i) yuy2[i] = uint8_t(i);
  EXPECT_EQ(FlipHorizontalYUY2(yuy2.data(), 3, 2), ippStsNoErr);
  const std::vector<uint8_t> flipped = {8, 9, 10, 11, 12, 13, 6, 7, 0, 1, 2, 3, 4, 5, 14, 15};
  EXPECT_EQ(yuy2.bytes(), flipped);
  EXPECT_TRUE(yuy2.Intact());
  // RGB32 in place: alpha stays where it was.
  std::vector<uint8_t> px = {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30};
  // Pixel 0 receives 7, 8, 9 from pixel 2 but keeps its own alpha 10; the middle pixel is
  // unchanged.
  EXPECT_EQ(FlipVerticalRGB32(px.data(), 3, 1), ippStsNoErr);
  EXPECT_EQ(px, (std::vector<uint8_t>{7, 8, 9, 10, 4, 5, 6, 20, 1, 2, 3, 30}));
}

TEST(Flips, BadInputWritesNothing) {
  ForEachCpuLevel([](int) {
    for (const Flip& f : kFlips) {
      SCOPED_TRACE(f.name);
      GuardedBuffer buf(256, 0x77);
      const auto before = buf.bytes();
      uint8_t* p = buf.data();
      EXPECT_EQ(RunFlip(f, nullptr, nullptr, 4, 4), ippStsNullPtrErr);
      // Two-pointer forms must notice either pointer being null on its own, not just both
      // together.
      if (!f.inPlace) {
        EXPECT_EQ(f.into(nullptr, p, 4, 4), ippStsNullPtrErr);
        EXPECT_EQ(f.into(p, nullptr, 4, 4), ippStsNullPtrErr);
      }
      // Covers zero, negative and huge sizes. INT32_MAX / 16 is 134217727, whose RGB32 row of
      // 536870908 bytes still fits in 32 bits, yet it must be refused too. The buffer has 256
      // bytes, so the refusal has to come before any pixel is touched.
      for (const auto& size : {std::pair{0, 4}, {4, 0}, {-4, 4}, {4, -2}, {INT32_MIN, 4}, {4, INT32_MIN},
                               {INT32_MAX, 2}, {INT32_MAX / 16, 2}}) {
        SCOPED_TRACE(::testing::Message() << size.first << "x" << size.second);
        EXPECT_EQ(RunFlip(f, p, p, size.first, size.second), ippStsSizeErr);
        // When pointer and size are both bad, the null pointer error wins.
        EXPECT_EQ(RunFlip(f, nullptr, nullptr, size.first, size.second), ippStsNullPtrErr);
      }
      EXPECT_EQ(buf.bytes(), before);
      EXPECT_TRUE(buf.Intact());
    }
  });
}

// ---- cuts ----------------------------------------------------------------------

// The kept top-left part, rows padded to 4 bytes of the kept width; the
// padding of the destination rows stays as it was.
std::vector<uint8_t> ReferenceCut(const std::vector<uint8_t>& src, std::vector<uint8_t> dst, int32_t width,
                                  int32_t keepWidth, int32_t keepHeight, int bpp) {
  // The two steps differ because each follows its own width. `dst` is taken by value, so it
  // supplies the untouched bytes and never overlaps `src`, even when a caller passes the same
  // vector twice.
  for (int32_t r = 0; r < keepHeight; ++r)
    std::memcpy(&dst[size_t(r) * Padded(bpp * keepWidth)], &src[size_t(r) * Padded(bpp * width)],
                size_t(bpp) * keepWidth);
  return dst;
}

TEST(Cuts, KeepTheTopLeftPart) {
  struct Cut {
    void (*fn)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t);
    int bpp;
  } cuts[] = {{ImageCutRGB24, 3}, {ImageCutRGB32, 4}};
  for (const Cut& c : cuts) {
    // Each tuple is width, height, columns cut and rows cut. The set covers a cut of columns only,
    // of rows only, and one that leaves a single pixel.
    for (const auto& [w, h, cw, ch] : {std::tuple{5, 4, 1, 1}, {7, 3, 2, 0}, {6, 6, 5, 5}, {9, 2, 0, 1}}) {
      SCOPED_TRACE(::testing::Message() << c.bpp << " bytes, " << w << "x" << h << " cut " << cw << "," << ch);
      const auto src = RandomBytes(size_t(Padded(c.bpp * w)) * h, 5);
      // Sized for the uncut frame, so the bytes after the last kept row must still read 0xEE.
      GuardedBuffer dst(src.size(), 0xEE);
      const auto want = ReferenceCut(src, dst.bytes(), w, w - cw, h - ch, c.bpp);
      c.fn(src.data(), w, h, dst.data(), cw, ch);
      EXPECT_EQ(dst.bytes(), want);
      EXPECT_TRUE(dst.Intact());
      // In place: the frame is compacted.
      GuardedBuffer frame(src.size());
      frame.assign(src);
      // Kept rows move towards the start and can overlap their source: with 5x4 RGB24 cut by 1,1,
      // row 1 goes from bytes 16..27 to 12..23. Copying rows in the wrong order would destroy
      // pixels still needed.
      c.fn(frame.data(), w, h, frame.data(), cw, ch);
      const auto compact = ReferenceCut(src, src, w, w - cw, h - ch, c.bpp);
      EXPECT_EQ(frame.bytes(), compact);
    }
  }
  // 5x4 cut by 1,1: three rows of 4 pixels from rows of 16 bytes into rows of 12.
  const auto src = RandomBytes(64, 6);
  std::vector<uint8_t> dst(64, 0);
  ImageCutRGB24(src.data(), 5, 4, dst.data(), 1, 1);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(std::memcmp(&dst[size_t(12 * r)], &src[size_t(16 * r)], 12), 0);
  // Three rows of 12 bytes end at 36; from there on nothing may be written.
  EXPECT_TRUE(std::all_of(dst.begin() + 36, dst.end(), [](uint8_t v) { return v == 0; }));
}

TEST(Cuts, NothingToKeepOrNullWritesNothing) {
  const auto src = RandomBytes(64, 7);
  GuardedBuffer dst(64, 0x42);
  const auto before = dst.bytes();
  // A cut as large as the frame leaves zero columns or rows, and INT32_MAX makes the remainder
  // strongly negative. These functions return nothing, so the unchanged buffer is the evidence.
  for (const auto& [cw, ch] : {std::pair{4, 1}, {1, 4}, {9, 9}, {4, 4}, {INT32_MAX, 1}, {1, INT32_MAX}}) {
    ImageCutRGB24(src.data(), 4, 4, dst.data(), cw, ch);
    ImageCutRGB32(src.data(), 4, 4, dst.data(), cw, ch);
  }
  ImageCutRGB24(nullptr, 4, 4, dst.data(), 1, 1);
  ImageCutRGB32(src.data(), 4, 4, nullptr, 1, 1);
  // The kept width would be -3 - (-5) = 2, which looks valid, so testing the difference alone is
  // not enough.
  ImageCutRGB24(src.data(), -3, 4, dst.data(), -5, 1);
  EXPECT_EQ(dst.bytes(), before);
  EXPECT_TRUE(dst.Intact());
}

// ---- crops and fill ----------------------------------------------------------------

TEST(Crops, CopyTheRectangleAtEveryLevel) {
  ForEachCpuLevel([](int) {
    for (const int bpp : {3, 4}) {
      auto crop = bpp == 3 ? Crop24 : Crop32;
      // Right and bottom are exclusive: {1, 1, 3, 3} is 2x2. The others are the whole frame, a
      // single column and the last row.
      for (const RECT& rc : {RECT{1, 1, 3, 3}, RECT{0, 0, 4, 4}, RECT{2, 0, 3, 4}, RECT{0, 3, 4, 4}}) {
        const int32_t w = 4, h = 4, cw = rc.right - rc.left, ch = rc.bottom - rc.top;
        // The destination step follows the crop width: two RGB24 pixels are 6 bytes, stored in
        // rows of 8.
        const int32_t srcStep = Padded(bpp * w), dstStep = Padded(bpp * cw);
        const auto src = RandomBytes(size_t(srcStep) * h, 8);
        GuardedBuffer dst(size_t(dstStep) * ch, 0xCC);
        std::vector<uint8_t> want = dst.bytes();
        for (int32_t r = 0; r < ch; ++r)
          std::memcpy(&want[size_t(r) * dstStep], &src[size_t(rc.top + r) * srcStep + size_t(rc.left) * bpp],
                      size_t(bpp) * cw);
        EXPECT_EQ(crop(src.data(), w, h, dst.data(), &rc), ippStsNoErr);
        EXPECT_EQ(dst.bytes(), want);
        EXPECT_TRUE(dst.Intact());
      }
    }
    // {1, 1, 3, 3} of a 4x4 RGB24 frame starts at byte 15.
    std::vector<uint8_t> src(48);
    // Bytes equal their offsets. Row 1, column 1 starts at 12 + 3 = 15 and the next row at 24 + 3
    // = 27; the two padding bytes of each output row stay 0.
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i);
    std::vector<uint8_t> dst(16, 0);
    const RECT rc{1, 1, 3, 3};
    Crop24(src.data(), 4, 4, dst.data(), &rc);
    EXPECT_EQ(dst, (std::vector<uint8_t>{15, 16, 17, 18, 19, 20, 0, 0, 27, 28, 29, 30, 31, 32, 0, 0}));
  });
}

TEST(Fill, WritesTheColourIntoTheRectangleOnly) {
  ForEachCpuLevel([](int) {
    const int32_t w = 5, h = 4, step = 16;
    GuardedBuffer frame(size_t(step) * h, 0x11);
    // Columns 1 to 3 of rows 1 and 2, which are bytes 3 to 11 of those rows.
    const RECT rc{1, 1, 4, 3};
    // The colour is stored low byte first as 00, 80, FF; the top byte 0xAB must not show up
    // anywhere.
    EXPECT_EQ(FillColor(frame.data(), w, h, &rc, 0xABFF8000u), ippStsNoErr);
    for (int32_t r = 0; r < h; ++r)
      for (int32_t b = 0; b < step; ++b) {
        const bool inside = r >= 1 && r < 3 && b >= 3 && b < 12;
        const uint8_t colour[3] = {0x00, 0x80, 0xFF};
        EXPECT_EQ(frame[size_t(r * step + b)], inside ? colour[b % 3] : 0x11) << "row " << r << " byte " << b;
      }
    EXPECT_TRUE(frame.Intact());
  });
}

TEST(CropsAndFill, BadRectanglesAndPointersWriteNothing) {
  ForEachCpuLevel([](int) {
    const auto src = RandomBytes(64, 9);
    GuardedBuffer dst(64, 0x99);
    const auto before = dst.bytes();
    const RECT good{0, 0, 2, 2};
    // Empty rectangles, reversed ones, and two whose extent does not fit in 32 bits: INT32_MAX -
    // INT32_MIN is 4294967295.
    for (const RECT& bad : {RECT{2, 0, 2, 2}, RECT{0, 2, 2, 2}, RECT{3, 0, 1, 2}, RECT{0, 3, 2, 1},
                            RECT{INT32_MIN, 0, INT32_MAX, 2}, RECT{0, -2147483647, 2, INT32_MAX}}) {
      EXPECT_EQ(Crop24(src.data(), 4, 4, dst.data(), &bad), ippStsSizeErr);
      EXPECT_EQ(Crop32(src.data(), 4, 4, dst.data(), &bad), ippStsSizeErr);
      EXPECT_EQ(FillColor(dst.data(), 4, 4, &bad, 0xFFFFFF), ippStsSizeErr);
      // A null pointer is reported ahead of a bad rectangle.
      EXPECT_EQ(Crop24(nullptr, 4, 4, dst.data(), &bad), ippStsNullPtrErr);
      EXPECT_EQ(FillColor(nullptr, 4, 4, &bad, 0), ippStsNullPtrErr);
    }
    EXPECT_EQ(Crop24(nullptr, 4, 4, dst.data(), &good), ippStsNullPtrErr);
    EXPECT_EQ(Crop32(src.data(), 4, 4, nullptr, &good), ippStsNullPtrErr);
    EXPECT_EQ(Crop24(src.data(), 4, 4, dst.data(), nullptr), ippStsNullPtrErr);
    EXPECT_EQ(FillColor(dst.data(), 4, 4, nullptr, 0), ippStsNullPtrErr);
    EXPECT_EQ(FillColor(dst.data(), INT32_MAX, 4, &good, 0), ippStsSizeErr);
    EXPECT_EQ(dst.bytes(), before);
    EXPECT_TRUE(dst.Intact());
  });
}

// ---- image memory and the copy pass-through -------------------------------------------

TEST(ImageMemory, AllocatesAlignedRowsAndReleases) {
  int32_t step = -1;
  // Ten RGB24 pixels are 30 bytes, rounded up to a step of 64; below, 22 pixels are 66 bytes and
  // need 128.
  uint8_t* p = kxippiMalloc_8u_C3(10, 2, &step);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(step, 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
  // Writes both rows over their full step, since the padding belongs to the allocation too.
  std::memset(p, 1, size_t(step) * 2);
  kxippiFree(p);
  p = kxippiMalloc_8u_C3(22, 3, &step);
  EXPECT_EQ(step, 128);
  kxippiFree(p);
  step = -1;
  // On failure the step is set to 0, which the -1 stored beforehand makes visible.
  EXPECT_EQ(kxippiMalloc_8u_C3(0, 5, &step), nullptr);
  EXPECT_EQ(step, 0);
  step = -1;
  EXPECT_EQ(kxippiMalloc_8u_C3(5, -1, &step), nullptr);
  EXPECT_EQ(step, 0);
  EXPECT_EQ(kxippiMalloc_8u_C3(5, 5, nullptr), nullptr);
  kxippiFree(nullptr);
}

TEST(ImageMemory, CopyPassThroughUsesTheCallerSteps) {
  ForEachCpuLevel([](int) {
    // Rows are 9 bytes, and neither step is a multiple of 4, so a copy that recomputed padded
    // steps would misplace row 1.
    const int32_t w = 3, h = 4, srcStep = 11, dstStep = 13;
    const auto src = RandomBytes(size_t(srcStep) * h, 10);
    GuardedBuffer dst(size_t(dstStep) * h, 0);
    std::vector<uint8_t> want(dst.size(), 0);
    for (int32_t r = 0; r < h; ++r) std::memcpy(&want[size_t(r) * dstStep], &src[size_t(r) * srcStep], 9);
    EXPECT_EQ(kxippiCopy_8u_C3R(src.data(), srcStep, dst.data(), dstStep, w, h), ippStsNoErr);
    EXPECT_EQ(dst.bytes(), want);
    // The refused calls run after the good one, so the buffer must keep the copied frame.
    EXPECT_EQ(kxippiCopy_8u_C3R(nullptr, srcStep, dst.data(), dstStep, w, h), ippStsNullPtrErr);
    EXPECT_EQ(kxippiCopy_8u_C3R(src.data(), srcStep, dst.data(), dstStep, 0, h), ippStsSizeErr);
    EXPECT_EQ(kxippiCopy_8u_C3R(src.data(), srcStep, dst.data(), dstStep, w, -1), ippStsSizeErr);
    EXPECT_EQ(dst.bytes(), want);
    EXPECT_TRUE(dst.Intact());
  });
}

}  // namespace
}  // namespace fk
