// The common image operations the frame code stands on: allocation, copy,
// set, mirror, channel swap and saturating add, at every dispatch level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ipp/ipp.h"
#include "support/frames.h"

namespace fk::ipp {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;
using test::RandomBytes;

// The expected steps are the row bytes rounded up to a multiple of 64: 10 pixels of 3 bytes are 30
// and give 64, 22 pixels are 66 and give 128, while 1920 pixels are 5760, already 90 times 64, and
// gain nothing.
TEST(Allocation, ImageRowsArePaddedTo64AndBlocksAligned) {
  struct Case {
    int32_t w, h, channels, step;
  } cases[] = {{10, 2, 3, 64}, {22, 1, 3, 128}, {64, 3, 1, 64}, {65, 3, 1, 128}, {1, 1, 3, 64}, {1920, 2, 3, 5760}};
  for (const Case c : cases) {
    // Starts at a value that no allocation can return, so a step left unwritten fails the
    // comparison below.
    int32_t step = -1;
    Ipp8u* p = c.channels == 3 ? ippiMalloc_8u_C3(c.w, c.h, &step) : ippiMalloc_8u_C1(c.w, c.h, &step);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(step, c.step) << c.w;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    std::fill_n(p, size_t(step) * c.h, 0x5A);  // the whole image is ours (the sanitizer build checks)
    ippiFree(p);
  }
}

// A size that cannot be allocated gives null and a step of 0. The step is set back to 77 before
// the second call, so a zero must have been written by that call and not left from the first.
TEST(Allocation, EmptySizesAndNullStep) {
  int32_t step = 77;
  EXPECT_EQ(ippiMalloc_8u_C3(0, 5, &step), nullptr);
  EXPECT_EQ(step, 0);
  step = 77;
  EXPECT_EQ(ippiMalloc_8u_C1(5, -1, &step), nullptr);
  EXPECT_EQ(step, 0);
  // With no place to report the step the image form returns null, even though 5x5 is a valid size.
  EXPECT_EQ(ippiMalloc_8u_C3(5, 5, nullptr), nullptr);
  EXPECT_EQ(ippsMalloc_8u(0), nullptr);
  EXPECT_EQ(ippsMalloc_16u(-4), nullptr);
  Ipp16u* v = ippsMalloc_16u(33);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v) % 64, 0u);
  ippsFree(v);
  // Freeing null has no result to check; the test passes by getting past these two calls.
  ippiFree(nullptr);
  ippsFree(nullptr);
}

// Reference mirror of a frame of `bytes`-byte pixels, moving `moved` bytes of each.
std::vector<uint8_t> RefMirror(const std::vector<uint8_t>& src, std::vector<uint8_t> dst, int32_t step, IppiSize s,
                               int bytes, int moved, int axis) {
  // The destination comes in by value and is returned, so whatever the loops don't write, such as
  // row gaps and an unmoved fourth byte, keeps the caller's old contents.
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x) {
      // Axis 0 turns the rows upside down and axis 1 turns the columns round. With height 4, row 0
      // reads row 3; with width 5, column 1 reads column 3.
      const int32_t sy = axis == 0 ? s.height - 1 - y : y, sx = axis == 1 ? s.width - 1 - x : x;
      // Pixels are placed by their full size but filled by the moved count. With 4 and 3, byte 3
      // of the pixel stays as it was in the destination.
      for (int k = 0; k < moved; ++k) dst[size_t(y) * step + bytes * x + k] = src[size_t(sy) * step + bytes * sx + k];
    }
  return dst;
}

// Runs the mirror forms over sizes, both axes and the CPU levels, and compares complete buffers
// with RefMirror. A stray write into a row gap or a fourth byte therefore fails as surely as a
// wrong pixel.
TEST(Mirror, EveryFormMatchesTheReferenceAtEveryLevel) {
  struct Form {
    const char* name;
    // Pixel size and how many of its bytes the form mirrors. They differ for the AC4 forms, whose
    // fourth byte has to stay in its place.
    int bytes, moved;
    bool inPlace;
  } forms[] = {{"C1IR", 1, 1, true}, {"C3IR", 3, 3, true}, {"AC4IR", 4, 3, true}, {"C1R", 1, 1, false}, {"AC4R", 4, 3, false}};
  // Widths that end the wide blocks in each narrower block and in single pixels.
  const IppiSize sizes[] = {{2, 2}, {3, 3}, {5, 4}, {17, 7}, {1921, 3}, {64, 2}, {28, 2}, {100, 3}, {131, 2}};
  ForEachCpuLevel([&](int) {
    for (const Form& f : forms)
      for (const IppiSize s : sizes)
        for (int axis = 0; axis < 2; ++axis) {
          SCOPED_TRACE(::testing::Message() << f.name << " " << s.width << "x" << s.height << " axis " << axis);
          // Five spare bytes follow the pixels of a row, so 17 pixels of 3 bytes get a step of 56
          // and rows start at unaligned offsets.
          const int32_t step = f.bytes * s.width + 5;
          const std::vector<uint8_t> src = RandomBytes(size_t(step) * s.height, s.width + axis);
          // Earlier contents of the destination for the two-buffer forms. They differ from the
          // source, so bytes that must be left alone can be told from bytes copied by mistake.
          const std::vector<uint8_t> old = RandomBytes(src.size(), 99);
          GuardedBuffer buf(src.size());
          IppStatus st;
          std::vector<uint8_t> expected;
          if (f.inPlace) {
            buf.assign(src);
            st = f.bytes == 1   ? ippiMirror_8u_C1IR(buf.data(), step, s, axis)
                 : f.bytes == 3 ? ippiMirror_8u_C3IR(buf.data(), step, s, axis)
                                : ippiMirror_8u_AC4IR(buf.data(), step, s, axis);
            // The source goes in twice, as the image to read and as the old destination. RefMirror
            // works on its own copy, so it never reads a pixel it has already replaced.
            expected = RefMirror(src, src, step, s, f.bytes, f.moved, axis);
          } else {
            buf.assign(old);
            st = f.bytes == 1 ? ippiMirror_8u_C1R(src.data(), step, buf.data(), step, s, axis)
                              : ippiMirror_8u_AC4R(src.data(), step, buf.data(), step, s, axis);
            // Row gaps and fourth bytes are expected from the old destination here, not from the
            // source.
            expected = RefMirror(src, old, step, s, f.bytes, f.moved, axis);
          }
          EXPECT_EQ(st, ippStsNoErr);
          EXPECT_EQ(buf.bytes(), expected);
          EXPECT_TRUE(buf.Intact());
        }
  });
}

// Passing one buffer as source and destination must give what the in-place form gives. The odd 7x5
// size has a middle column (3) and a middle row (2) that map onto themselves.
TEST(Mirror, TwoBufferFormsActInPlaceWhenSourceIsDestination) {
  const IppiSize s{7, 5};
  // Exactly 7 pixels of 4 bytes. The one-byte forms below reuse this step, so for them 21 bytes of
  // a row are gap.
  const int32_t step = 28;
  const std::vector<uint8_t> src = RandomBytes(size_t(step) * s.height, 8);
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<uint8_t> a = src, b = src;
    ASSERT_EQ(ippiMirror_8u_AC4R(a.data(), step, a.data(), step, s, axis), ippStsNoErr);
    ASSERT_EQ(ippiMirror_8u_AC4IR(b.data(), step, s, axis), ippStsNoErr);
    EXPECT_EQ(a, b);
    std::vector<uint8_t> c = src, d = src;
    ASSERT_EQ(ippiMirror_8u_C1R(c.data(), step, c.data(), step, s, axis), ippStsNoErr);
    ASSERT_EQ(ippiMirror_8u_C1IR(d.data(), step, s, axis), ippStsNoErr);
    EXPECT_EQ(c, d);
  }
}

// The calls run while the table is being filled, so the loop merely compares statuses and the last
// check shows that none of the calls touched the buffer. Null is reported ahead of a bad size, as
// the second case has both. Mirroring needs at least two rows for axis 0 and two columns for axis
// 1.
TEST(Mirror, StatusesWriteNothing) {
  std::vector<uint8_t> buf = RandomBytes(256, 1);
  const std::vector<uint8_t> before = buf;
  uint8_t* p = buf.data();
  struct Case {
    IppStatus got, expected;
  } cases[] = {
      {ippiMirror_8u_C3IR(nullptr, 12, {4, 4}, 0), ippStsNullPtrErr},
      {ippiMirror_8u_C3IR(nullptr, 12, {0, 0}, 0), ippStsNullPtrErr},
      {ippiMirror_8u_C3IR(p, 12, {4, 1}, 0), ippStsSizeErr},
      {ippiMirror_8u_C3IR(p, 12, {1, 4}, 1), ippStsSizeErr},
      {ippiMirror_8u_C3IR(p, 12, {0, 4}, 0), ippStsSizeErr},
      {ippiMirror_8u_AC4IR(p, 16, {4, -2}, 1), ippStsSizeErr},
      {ippiMirror_8u_C1IR(p, 8, {8, 1}, 0), ippStsSizeErr},
      {ippiMirror_8u_C1R(p, 8, nullptr, 8, {8, 2}, 0), ippStsNullPtrErr},
      {ippiMirror_8u_AC4R(nullptr, 8, p, 8, {2, 2}, 0), ippStsNullPtrErr},
      {ippiMirror_8u_AC4R(p, 16, p + 64, 16, {1, 3}, 1), ippStsSizeErr},
      {ippiMirror_8u_C1IR(p, 8, {8, 2}, 5), ippStsMirrorFlipErr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
  EXPECT_EQ(buf, before);
}

// Rows shorter than a register, of whole and partial registers, and rows
// that overlap their source (moved as memmove moves them, row after row).
TEST(CopyAndSet, RowsOfEveryLengthAndOverlappingRows) {
  ForEachCpuLevel([](int) {
    for (const uint16_t bytes : {1, 15, 16, 17, 31, 32, 33, 64, 127, 128, 129, 200, 5127}) {
      SCOPED_TRACE(::testing::Message() << bytes << " bytes a row");
      // The two steps differ, with gaps of 9 and 3 bytes, so a copy that used one step for both
      // images or ran the rows together would go wrong from the second row on.
      const int32_t n = bytes, rows = 3, srcStep = bytes + 9, dstStep = bytes + 3;
      const std::vector<uint8_t> src = RandomBytes(size_t(srcStep) * rows, n);
      GuardedBuffer dst(size_t(dstStep) * rows, 0x5A);
      // Begins as the filled destination, so the gaps between rows are expected to keep 0x5A.
      std::vector<uint8_t> want = dst.bytes();
      for (int32_t r = 0; r < rows; ++r)
        std::memcpy(&want[size_t(r) * dstStep], &src[size_t(r) * srcStep], size_t(n));
      EXPECT_EQ(ippiCopy_8u_C1R(src.data(), srcStep, dst.data(), dstStep, {n, rows}), ippStsNoErr);
      EXPECT_EQ(dst.bytes(), want);
      EXPECT_TRUE(dst.Intact());

      // The shift applies to the first row. As the destination step is 6 bytes shorter, later rows
      // slide back further: a shift of 5 gives distances of 5, -1 and -7, so both directions of
      // overlap occur within one call.
      for (const int32_t shift : {-5, 5}) {
        // One row more than is copied leaves space for the offset of 8 and the shift. The furthest
        // byte used ends at 3n + 26, and the buffer has 4n + 36.
        GuardedBuffer frame(size_t(srcStep) * (rows + 1));
        frame.assign(RandomBytes(frame.size(), 3 * n));
        std::vector<uint8_t> moved = frame.bytes();
        // Leaves room in front, so a shift of -5 starts writing at byte 3 and not before the
        // buffer.
        const size_t at = 8;
        for (int32_t r = 0; r < rows; ++r)
          std::memmove(&moved[at + size_t(r) * dstStep + shift], &moved[at + size_t(r) * srcStep], size_t(n));
        EXPECT_EQ(ippiCopy_8u_C1R(frame.data() + at, srcStep, frame.data() + at + shift, dstStep, {n, rows}),
                  ippStsNoErr);
        EXPECT_EQ(frame.bytes(), moved) << "shift " << shift;
        EXPECT_TRUE(frame.Intact());
      }
    }
  });
}

TEST(CopyAndSet, StatusesAndBytes) {
  ForEachCpuLevel([](int) {
    const IppiSize s{5, 3};
    const std::vector<uint8_t> src = RandomBytes(100, 2);
    GuardedBuffer dst(100, 0x33);
    // Five pixels fill 15 bytes of a 16-byte destination row, and the last byte must keep 0x33.
    // Source rows are 20 bytes apart.
    EXPECT_EQ(ippiCopy_8u_C3R(src.data(), 20, dst.data(), 16, s), ippStsNoErr);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(dst[size_t(y) * 16 + i], i < 15 ? src[size_t(y) * 20 + i] : 0x33);
    EXPECT_EQ(ippiCopy_8u_C4R(src.data(), 20, nullptr, 20, s), ippStsNullPtrErr);
    EXPECT_EQ(ippiCopy_8u_C1R(src.data(), 20, dst.data(), 20, {0, 3}), ippStsSizeErr);
    EXPECT_EQ(ippsCopy_8u(src.data(), dst.data(), 0), ippStsSizeErr);
    EXPECT_EQ(ippsCopy_8u(nullptr, dst.data(), 4), ippStsNullPtrErr);

    const Ipp8u value[3] = {1, 2, 3};
    GuardedBuffer f(64, 0xEE);
    // Starts 3 bytes into the first row, so the two pixels cover columns 3 to 8 of rows 0 and 1,
    // and the bytes around them show any overrun.
    EXPECT_EQ(ippiSet_8u_C3R(value, f.data() + 3, 16, {2, 2}), ippStsNoErr);
    for (size_t i = 0; i < 64; ++i) {
      const size_t row = i / 16, col = i % 16;
      const bool inside = row < 2 && col >= 3 && col < 9;
      // Byte 20 is row 1, column 4, so it expects value[1], which is 2. The subscript is evaluated
      // inside the rectangle alone, where col - 3 cannot wrap below zero.
      EXPECT_EQ(f[i], inside ? value[(col - 3) % 3] : 0xEE) << i;
    }
    EXPECT_EQ(ippiSet_8u_C3R(nullptr, f.data(), 16, {2, 2}), ippStsNullPtrErr);
    EXPECT_EQ(ippiSet_8u_C3R(value, f.data(), 16, {-1, 2}), ippStsSizeErr);
    EXPECT_EQ(ippiSet_8u_C1R(7, f.data(), 16, {2, 0}), ippStsSizeErr);
    EXPECT_EQ(ippsSet_8u(9, f.data(), -1), ippStsSizeErr);
    EXPECT_EQ(ippsZero_8u(nullptr, 4), ippStsNullPtrErr);
    EXPECT_TRUE(dst.Intact() && f.Intact());
  });
}

// Going from four bytes to three drops the fourth byte; going from three to four leaves the
// destination's fourth byte alone, here 0xAB, and does not fill it.
TEST(Channels, PlaneCopiesBetweenThreeAndFourBytes) {
  const std::vector<uint8_t> c4 = RandomBytes(4 * 6, 3), c3 = RandomBytes(3 * 6, 4);
  std::vector<uint8_t> out3(18, 0), out4(24, 0xAB);
  ASSERT_EQ(ippiCopy_8u_AC4C3R(c4.data(), 12, out3.data(), 9, {3, 2}), ippStsNoErr);
  ASSERT_EQ(ippiCopy_8u_C3AC4R(c3.data(), 9, out4.data(), 12, {3, 2}), ippStsNoErr);
  for (int p = 0; p < 6; ++p)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(out3[3 * p + k], c4[4 * p + k]);
      EXPECT_EQ(out4[4 * p + k], c3[3 * p + k]);
      EXPECT_EQ(out4[4 * p + 3], 0xAB);
    }
}

TEST(Channels, SwapInPlaceAndStepZero) {
  std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6};
  // Entry k names the source byte that lands in byte k of the destination pixel, so {2, 1, 0}
  // turns 1, 2, 3 into 3, 2, 1.
  const int32_t order[3] = {2, 1, 0};
  ASSERT_EQ(ippiSwapChannels_8u_C3R(px.data(), 6, px.data(), 6, {2, 1}, order), ippStsNoErr);
  EXPECT_EQ(px, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  // Reads the pixels as the first swap left them: 3, 2, 1 becomes 2, 1, 3. A rotation tells
  // reading order[k] apart from writing to order[k], which a swap of the outer bytes cannot.
  const int32_t rotate[3] = {1, 2, 0};
  std::vector<uint8_t> out(6);
  ASSERT_EQ(ippiSwapChannels_8u_C3R(px.data(), 6, out.data(), 6, {2, 1}, rotate), ippStsNoErr);
  EXPECT_EQ(out, (std::vector<uint8_t>{2, 1, 3, 5, 4, 6}));
  // A step of zero has its own status, on the source side here and on the destination side next.
  EXPECT_EQ(ippiSwapChannels_8u_C3R(px.data(), 0, out.data(), 6, {2, 1}, order), ippStsStepErr);
  EXPECT_EQ(ippiSwapChannels_8u_C3R(px.data(), 6, out.data(), 0, {2, 1}, order), ippStsStepErr);
}

// Widths on both sides of the 16- and 32-pixel blocks of the vector paths
// and their 4-pixel and scalar tails. Rows are exactly as long as the
// pixels, so the sanitizer build catches a load or store past the frame.
const int32_t kBlockWidths[] = {1, 3, 4, 5, 6, 15, 16, 17, 21, 31, 32, 33, 37, 47, 48, 49, 63, 64, 65, 95, 96, 97};

TEST(Channels, EveryLevelAroundTheVectorBlocks) {
  // The last order takes byte 0 twice and drops byte 1, so the order need not be a permutation.
  const int32_t orders[][3] = {{2, 1, 0}, {1, 2, 0}, {0, 0, 2}};
  ForEachCpuLevel([&](int level) {
    for (const int32_t w : kBlockWidths) {
      SCOPED_TRACE(::testing::Message() << "level " << level << " width " << w);
      const int32_t h = 3;
      const IppiSize s{w, h};
      const size_t n3 = size_t(3) * w * h, n4 = size_t(4) * w * h;
      const std::vector<uint8_t> c3 = RandomBytes(n3, uint32_t(w)), c4 = RandomBytes(n4, uint32_t(w) + 100),
                                 held3 = RandomBytes(n3, 7), held4 = RandomBytes(n4, 8);

      // Destinations start with random bytes, not a constant, so the fourth bytes can be checked
      // one by one against what was there.
      std::vector<uint8_t> out3 = held3, out4 = held4;
      ASSERT_EQ(ippiCopy_8u_AC4C3R(c4.data(), 4 * w, out3.data(), 3 * w, s), ippStsNoErr);
      ASSERT_EQ(ippiCopy_8u_C3AC4R(c3.data(), 3 * w, out4.data(), 4 * w, s), ippStsNoErr);
      for (size_t p = 0; p < size_t(w) * h; ++p)
        for (int k = 0; k < 4; ++k) {
          if (k < 3) {
            ASSERT_EQ(out3[3 * p + k], c4[4 * p + k]) << "pixel " << p;
          }
          ASSERT_EQ(out4[4 * p + k], k < 3 ? c3[3 * p + k] : held4[4 * p + 3]) << "pixel " << p;
        }

      for (const auto& order : orders) {
        std::vector<uint8_t> swapped = held3, inPlace = c3;
        ASSERT_EQ(ippiSwapChannels_8u_C3R(c3.data(), 3 * w, swapped.data(), 3 * w, s, order), ippStsNoErr);
        // In place, a pixel must be read whole before it is written: with {1, 2, 0} the third byte
        // needs byte 0, which the first store has already replaced.
        ASSERT_EQ(ippiSwapChannels_8u_C3R(inPlace.data(), 3 * w, inPlace.data(), 3 * w, s, order), ippStsNoErr);
        for (size_t p = 0; p < size_t(w) * h; ++p)
          for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(swapped[3 * p + k], c3[3 * p + order[k]]) << "pixel " << p << " order " << order[0] << order[1];
            ASSERT_EQ(inPlace[3 * p + k], c3[3 * p + order[k]]) << "pixel " << p << " in place";
          }
      }

      // The first set changes the fourth byte only. In the second, 250 saturates anything above 5,
      // while 1 tops out at 255 only from 255 itself.
      const Ipp8u adds[][4] = {{0, 0, 0, 200}, {7, 250, 1, 128}};
      for (const auto& add : adds)
        for (const size_t shift : {0, 1, 6}) {  // also rows that start at odd addresses
          // Ends at the last pixel's last byte, with the shift taken up by 0x5C bytes in front
          // that the call must not alter.
          std::vector<uint8_t> sum(n4 + shift, 0x5C);
          std::copy(c4.begin(), c4.end(), sum.begin() + ptrdiff_t(shift));
          ASSERT_EQ(ippiAddC_8u_C4IRSfs(add, sum.data() + shift, 4 * w, s, 0), ippStsNoErr);
          for (size_t i = 0; i < shift; ++i) ASSERT_EQ(sum[i], 0x5C);
          // The sum is formed in int and then capped: 200 + 128 is 328 and becomes 255. The index
          // modulo 4 picks the constant for the channel.
          for (size_t i = 0; i < n4; ++i)
            ASSERT_EQ(sum[shift + i], std::min(255, c4[i] + add[i % 4])) << "byte " << i << " shift " << shift;
        }
    }
  });
}

// Covers a sum past the limit (100 + 200), sums that land on 255 exactly (200 + 55 and 250 + 5)
// and sums below it (1 + 200 gives 201).
TEST(Arithmetic, AddConstantSaturates) {
  std::vector<uint8_t> px = {0, 100, 200, 250, 255, 1, 2, 3};
  const Ipp8u add[4] = {10, 200, 55, 5};
  ASSERT_EQ(ippiAddC_8u_C4IRSfs(add, px.data(), 8, {2, 1}, 0), ippStsNoErr);
  EXPECT_EQ(px, (std::vector<uint8_t>{10, 255, 255, 255, 255, 201, 57, 8}));
  std::vector<uint8_t> half = {3, 5, 1, 0};
  const Ipp8u one[4] = {0, 0, 0, 0};
  // A scale factor of 1 divides the sum by 2. 3 gives 1.5 and rounds to 2, 5 gives 2.5 and also
  // rounds to 2, and 1 gives 0.5 and rounds to 0.
  ASSERT_EQ(ippiAddC_8u_C4IRSfs(one, half.data(), 4, {1, 1}, 1), ippStsNoErr);
  EXPECT_EQ(half, (std::vector<uint8_t>{2, 2, 0, 0})) << "halved, ties to even";
  EXPECT_EQ(ippiAddC_8u_C4IRSfs(nullptr, px.data(), 8, {2, 1}, 0), ippStsNullPtrErr);
  EXPECT_EQ(ippiAddC_8u_C4IRSfs(add, px.data(), 8, {2, 0}, 0), ippStsSizeErr);
}

}  // namespace
}  // namespace fk::ipp
