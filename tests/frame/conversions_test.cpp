// Format conversions: every byte against a per-pixel reference written from
// the conversion formulas, at widths that hit the row padding, with both
// orientation rules, bad input, and every dispatch level.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framekit.h"
#include "support/frames.h"

namespace {

using fk::test::ForEachCpuLevel;
using fk::test::GuardedBuffer;
using fk::test::RandomBytes;

// Rounds the 3 * w colour bytes of a row up to a multiple of 4. Width 5 gives 15 bytes and a step
// of 16, width 4 gives exactly 12, and width 1 gives 3 bytes in a step of 4.
int32_t RgbStep(int32_t w) { return ((3 * w + 3) / 4) * 4; }
int32_t Rgb32Step(int32_t w) { return 4 * w; }

// Division that rounds toward minus infinity, for positive b only. Plain C++ division truncates
// toward zero, so -1 / 65536 would be 0, while this gives -((1 + 65535) / 65536) = -1. The chroma
// formulas below have negative numerators and depend on that.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
uint8_t Clamp(int64_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// ---- per-pixel references --------------------------------------------------

// YUY2 (rows top-down, step 2w) -> RGB24 stored bottom-up.
std::vector<uint8_t> RefYuy2ToRgb(const std::vector<uint8_t>& yuy2, int32_t w, int32_t h,
                                  std::vector<uint8_t> rgb) {
  // The rgb argument arrives by value holding the destination's earlier content. Only pixel bytes
  // are overwritten, so row padding comes back as it was and can be compared as well.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* row = &yuy2[size_t(y) * 2 * w];
      const int64_t Y = row[2 * x];
      int64_t U, V;
      // An odd width ends in a lone pixel of two bytes, Y and U, with no V of its own. V is
      // borrowed from the pair before it: for w = 3 the last pixel takes U from row[5] and V from
      // row[3]. Width 1 has no earlier pair, so callers must pass at least 2.
      if ((w & 1) && x == w - 1) {
        U = row[2 * x + 1];
        V = row[2 * x - 1];
      } else {
        // Two pixels share four bytes, Y U Y V. Pixels 4 and 5 both give pair = 8, hence U at
        // row[9] and V at row[11].
        const int32_t pair = x / 2 * 4;
        U = row[pair + 1];
        V = row[pair + 3];
      }
      const int64_t u = U - 128, v = V - 128;
      uint8_t* out = &rgb[size_t(h - 1 - y) * RgbStep(w) + 3 * x];
      // 16.16 fixed point. The constant 1187776 is 76284 * 16 - 32768, which removes the luma
      // offset of 16 and adds one half for rounding. With neutral chroma, Y = 16 leaves 32768 and
      // gives 0, and Y = 235 leaves 16738964 and gives 255.
      out[0] = Clamp(FloorDiv(76284 * Y + 132186 * u - 1187776, 65536));
      out[1] = Clamp(FloorDiv(76284 * Y - 25690 * u - 53281 * v - 1187776, 65536));
      out[2] = Clamp(FloorDiv(76284 * Y + 104595 * v - 1187776, 65536));
    }
  return rgb;
}

// RGB24 as the caller holds it (bottom-up) -> YUY2 top-down.
std::vector<uint8_t> RefRgbToYuy2(const std::vector<uint8_t>& rgb, int32_t w, int32_t h,
                                  std::vector<uint8_t> yuy2) {
  // Reads channel c of pixel (x, y) counted from the top, although the frame is stored bottom row
  // first. It returns int64_t so that the weighted sums below cannot overflow.
  auto px = [&](int32_t x, int32_t y, int c) -> int64_t {
    return rgb[size_t(h - 1 - y) * RgbStep(w) + 3 * x + c];
  };
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = &yuy2[size_t(y) * 2 * w];
    // 1081344 is 16.5 * 65536, the luma offset plus rounding. Black gives 16 and white gives 56296
    // * 255 + 1081344 = 15436824, which divides to 235, so the result fits a byte without
    // clamping.
    for (int32_t x = 0; x < w; ++x)
      row[2 * x] =
          uint8_t(FloorDiv(6423 * px(x, y, 0) + 33030 * px(x, y, 1) + 16843 * px(x, y, 2) + 1081344, 65536));
    for (int32_t x = 0; x + 1 < w; x += 2) {
      const int64_t sb = px(x, y, 0) + px(x + 1, y, 0), sg = px(x, y, 1) + px(x + 1, y, 1),
                    sr = px(x, y, 2) + px(x + 1, y, 2);
      // The sums cover two pixels, so the divisor is 2 * 65536. The bias is -128 * 131072 + 16384,
      // and the mask turns the offset of -128 into +128 modulo 256. For grey the weights cancel,
      // -16760832 / 131072 floors to -128, and & 255 makes it 128.
      row[2 * x + 1] = uint8_t(FloorDiv(28770 * sb - 19071 * sg - 9699 * sr - 16760832, 131072) & 255);
      row[2 * x + 3] = uint8_t(FloorDiv(28770 * sr - 24117 * sg - 4653 * sb - 16760832, 131072) & 255);
    }
    // The last pixel of an odd row has room for one chroma byte only, so U is stored, computed
    // from that pixel alone, and V is dropped. Divisor and bias are halved to match the single
    // sample.
    if (w & 1) {
      const int32_t x = w - 1;
      row[2 * x + 1] = uint8_t(
          FloorDiv(28770 * px(x, y, 0) - 19071 * px(x, y, 1) - 9699 * px(x, y, 2) - 8380416, 65536) & 255);
    }
  }
  return yuy2;
}

// RGB24 (bottom-up) -> YV12 (Y, then V, then U). Odd last row/column untouched.
std::vector<uint8_t> RefRgbToYv12(const std::vector<uint8_t>& rgb, int32_t w, int32_t h,
                                  std::vector<uint8_t> yv12) {
  auto px = [&](int32_t x, int32_t y, int c) -> int64_t {
    return rgb[size_t(h - 1 - y) * RgbStep(w) + 3 * x + c];
  };
  // Each chroma plane takes w * h / 4 bytes, rounded down, while its rows are w / 2 apart. For odd
  // sizes the two do not agree: 7x5 reserves 8 bytes per plane and fills 3 * 2 = 6, so the spare
  // bytes keep their earlier content.
  const size_t vOff = size_t(w) * h, uOff = vOff + size_t(w) * h / 4;
  for (int32_t by = 0; by < h / 2; ++by)
    for (int32_t bx = 0; bx < w / 2; ++bx) {
      int64_t S[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int32_t x = 2 * bx + dx, y = 2 * by + dy;
          // The weights of channels 0 and 2 are exchanged compared with RefRgbToYuy2: here channel
          // 0 has 16843 and channel 2 has 6423. The two references therefore cannot share one luma
          // helper.
          yv12[size_t(y) * w + x] = uint8_t(
              FloorDiv(16843 * px(x, y, 0) + 33030 * px(x, y, 1) + 6423 * px(x, y, 2) + 1081344, 65536));
          for (int c = 0; c < 3; ++c) S[c] += px(x, y, c);
        }
      const size_t c = size_t(by) * (w / 2) + bx;
      // Chroma is taken from the sum of a 2x2 block, hence the divisor 4 * 65536. The bias again
      // holds -128 plus rounding, so a grey block floors to -128 and is stored as 128.
      yv12[vOff + c] = uint8_t(FloorDiv(28770 * S[2] - 19071 * S[1] - 9699 * S[0] - 33521664, 262144) & 255);
      yv12[uOff + c] = uint8_t(FloorDiv(28770 * S[0] - 24117 * S[1] - 4653 * S[2] - 33521664, 262144) & 255);
    }
  return yv12;
}

// YV12 -> RGB24: decoded top-down, then the rows reversed (unwritten rows move too).
std::vector<uint8_t> RefYv12ToRgb(const std::vector<uint8_t>& yv12, int32_t w, int32_t h,
                                  std::vector<uint8_t> rgb) {
  const size_t vOff = size_t(w) * h, uOff = vOff + size_t(w) * h / 4;
  const int32_t step = RgbStep(w);
  // h / 2 * 2 and w / 2 * 2 cut the frame to even dimensions, since every chroma sample serves a
  // whole 2x2 block. A 17x3 frame is decoded as 16x2, and the last row and column keep the
  // destination's bytes.
  for (int32_t y = 0; y < h / 2 * 2; ++y)
    for (int32_t x = 0; x < w / 2 * 2; ++x) {
      const size_t c = size_t(y / 2) * (w / 2) + x / 2;
      const int64_t Y = yv12[size_t(y) * w + x], v = yv12[vOff + c] - 128, u = yv12[uOff + c] - 128;
      uint8_t* out = &rgb[size_t(y) * step + 3 * x];
      // Luma is used at full scale here, with no offset of 16 removed, so Y = 235 with neutral
      // chroma decodes to 235 and not to 255.
      out[0] = Clamp(FloorDiv(65536 * Y + 74711 * u + 32768, 65536));
      // Unlike its two neighbours this channel has no 32768 term, so it is rounded down. Adding
      // the term for symmetry would shift some expected values by one.
      out[1] = Clamp(FloorDiv(65536 * Y - 38076 * u - 25821 * v, 65536));
      out[2] = Clamp(FloorDiv(65536 * Y + 133169 * v + 32768, 65536));
    }
  // Swaps 3 * w bytes per row, including an undecoded last column, but not the padding. With h =
  // 3, rows 0 and 2 trade places, so the undecoded last row ends up first while the middle one
  // stays.
  if (h >= 2)
    for (int32_t y = 0; y < h / 2; ++y)
      for (int32_t i = 0; i < 3 * w; ++i)
        std::swap(rgb[size_t(y) * step + i], rgb[size_t(h - 1 - y) * step + i]);
  return rgb;
}

// The rows of an RGB24 frame in reverse order; the padding of each row stays.
std::vector<uint8_t> Reversed(const std::vector<uint8_t>& frame, int32_t w, int32_t h) {
  const int32_t step = RgbStep(w);
  // Starting from a full copy is what keeps each row's padding in place; the loop then moves only
  // the 3 * w pixel bytes.
  std::vector<uint8_t> out = frame;
  for (int32_t y = 0; y < h; ++y)
    std::copy_n(&frame[size_t(y) * step], 3 * w, &out[size_t(h - 1 - y) * step]);
  return out;
}

// The sizes also include two limits that the matching test treats separately: 1x2 is too narrow
// for the YUY2 conversions, and 6x1 has too few rows to reverse.
struct Size {
  int32_t w, h;
};
// Widths 1..8 cover every RGB24 padding; 17 and 1921 leave vector tails.
const Size kSizes[] = {{1, 2}, {2, 2},  {3, 3},  {4, 2},    {5, 4},    {6, 1},  {7, 5},
                       {8, 6}, {17, 3}, {17, 4}, {1921, 3}, {1920, 4}, {64, 64}, {99, 6}, {130, 10}};

// ---- formulas ----------------------------------------------------------------

TEST(Conversions, StatedGreyValues) {
  // Y 16 / 128 / 128 decodes to black, Y 235 to white.
  const uint8_t yuy2[8] = {16, 128, 235, 128, 235, 128, 16, 128};
  // Two pixels take 6 bytes and the step for width 2 is 8, so bytes 6 and 7 of each row are
  // padding and stay 0.
  uint8_t rgb[2 * 8] = {};
  // Two rows (of 8 bytes) so that the reversal succeeds: the second row comes first.
  ASSERT_EQ(YUY2ToRGB24(yuy2, rgb, 2, 2), ippStsNoErr);
  // The second source row, 235 then 16, comes out first as white and black. The first source row
  // follows as black and white.
  const uint8_t expected[16] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb[i], expected[i]) << i;

  // With a source of equal bytes the encoder's in-place row reversal cannot affect the result.
  // White must give luma 235 and neutral chroma 128.
  uint8_t white[2 * 8];
  std::fill(std::begin(white), std::end(white), 255);
  uint8_t out[8] = {};
  ASSERT_EQ(RGB24ToYUY2(white, out, 2, 2), ippStsNoErr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], i % 2 == 0 ? 235 : 128) << i;
}

// The gradient adds the same amount to all three channels from pixel to pixel, so both pixels of a
// pair have the same chroma and sharing it loses nothing. The highest value is 40 + 30 + 45 + 40 =
// 155, so no byte wraps. Width 16 has a step of 48 without padding, which lets every byte be
// compared.
TEST(Conversions, Yuy2RoundTripKeepsOrientationWithSmallErrors) {
  const int32_t w = 16, h = 4, step = RgbStep(w);
  std::vector<uint8_t> rgb(size_t(step) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) rgb[size_t(y) * step + 3 * x + c] = uint8_t(40 + 10 * y + 3 * x + 20 * c);
  // The encoder reverses its source in place, so it works on a copy and rgb remains the value to
  // compare with.
  std::vector<uint8_t> src = rgb, yuy2(size_t(2) * w * h), back(rgb.size());
  ASSERT_EQ(RGB24ToYUY2(src.data(), yuy2.data(), w, h), ippStsNoErr);
  EXPECT_EQ(src, Reversed(rgb, w, h)) << "the source is left upside down";
  ASSERT_EQ(YUY2ToRGB24(yuy2.data(), back.data(), w, h), ippStsNoErr);
  // The tolerance must stay below 10, the difference between neighbouring rows. Otherwise a
  // flipped picture could pass, as rows 1 and 2 differ by just that much.
  for (size_t i = 0; i < rgb.size(); ++i) EXPECT_NEAR(back[i], rgb[i], 6) << i;
}

// Each encoding flips the source rows, so the first call leaves them reversed and the second
// restores them. The second output must therefore be the encoding of the reversed frame.
TEST(Conversions, EncodingTwiceSeesTheOriginalOrientationAgain) {
  const int32_t w = 4, h = 3;
  const std::vector<uint8_t> rgb = RandomBytes(size_t(RgbStep(w)) * h, 11);
  std::vector<uint8_t> src = rgb, first(size_t(2) * w * h), second(first.size());
  ASSERT_EQ(RGB24ToYUY2(src.data(), first.data(), w, h), ippStsNoErr);
  ASSERT_EQ(RGB24ToYUY2(src.data(), second.data(), w, h), ippStsNoErr);
  EXPECT_EQ(src, rgb);
  EXPECT_EQ(second, RefRgbToYuy2(Reversed(rgb, w, h), w, h, second));
}

// The encoder compresses white to 235 and the decoder does not expand it again, so 255 does not
// survive the round trip. Width 4 has no padding, so every byte of the result is a written pixel.
TEST(Conversions, Yv12WhiteComesBackAs235) {
  const int32_t w = 4, h = 2;
  std::vector<uint8_t> src(size_t(RgbStep(w)) * h, 255), yv12(size_t(w) * h * 3 / 2), back(src.size());
  ASSERT_EQ(RGB24ToYV12(src.data(), yv12.data(), w, h), ippStsNoErr);
  ASSERT_EQ(YV12ToRGB24(yv12.data(), back.data(), w, h), ippStsNoErr);
  for (uint8_t b : back) EXPECT_EQ(b, 235);
}

// Every conversion against its reference at every size and level, with guard
// bytes, on a destination pre-filled so that untouched bytes show.
TEST(Conversions, MatchReferenceAtPaddedWidths) {
  // The level is ignored because all of them are held to the same reference. A failed ASSERT
  // returns from this lambda only, so it ends the current level's run.
  ForEachCpuLevel([](int) {
    for (const Size s : kSizes) {
      SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
      const int32_t w = s.w, h = s.h;
      // The YV12 size adds the two chroma planes after rounding each down, as the references do:
      // 3x3 needs 9 + 2 * 2 = 13 bytes.
      const size_t rgbBytes = size_t(RgbStep(w)) * h, yuy2Bytes = size_t(2) * w * h,
                   yv12Bytes = size_t(w) * h + 2 * (size_t(w) * h / 4), rgb32Bytes = size_t(Rgb32Step(w)) * h;
      const std::vector<uint8_t> rgb = RandomBytes(rgbBytes, w * 31 + h);
      const std::vector<uint8_t> yuy2 = RandomBytes(yuy2Bytes, w * 37 + h);
      const std::vector<uint8_t> yv12 = RandomBytes(yv12Bytes, w * 41 + h);
      const std::vector<uint8_t> rgb32 = RandomBytes(rgb32Bytes, w * 43 + h);
      const std::vector<uint8_t> prefill =
          RandomBytes(std::max({rgbBytes, yuy2Bytes, yv12Bytes, rgb32Bytes}), 5);
      // Builds a guarded destination holding the first n prefill bytes. The later checks rely on
      // this known content to tell untouched bytes from written ones.
      auto Dest = [&](size_t n) {
        GuardedBuffer b(n);
        b.assign(std::vector<uint8_t>(prefill.begin(), prefill.begin() + n));
        return b;
      };

      {  // RGB24 -> YUY2 (needs width 2; a single row is encoded unreversed)
        GuardedBuffer src(rgbBytes), dst = Dest(yuy2Bytes);
        src.assign(rgb);
        const IppStatus st = RGB24ToYUY2(src.data(), dst.data(), w, h);
        if (w < 2) {
          EXPECT_EQ(st, ippStsSizeErr);
          EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(prefill.begin(), prefill.begin() + yuy2Bytes));
        } else {
          EXPECT_EQ(st, ippStsNoErr);
          // Passing the actual output as the starting content hides nothing here, because for
          // widths from 2 up the reference overwrites all 2 * w bytes of every row.
          EXPECT_EQ(dst.bytes(), RefRgbToYuy2(rgb, w, h, dst.bytes()));
        }
        // The source is expected reversed whenever there are two rows, even for 1x2, where the
        // call returns a size error and writes no output.
        EXPECT_EQ(src.bytes(), h >= 2 ? Reversed(rgb, w, h) : rgb);
        EXPECT_TRUE(src.Intact() && dst.Intact());
      }
      {  // YUY2 -> RGB24
        GuardedBuffer src(yuy2Bytes), dst = Dest(rgbBytes);
        src.assign(yuy2);
        const std::vector<uint8_t> before = dst.bytes();
        const IppStatus st = YUY2ToRGB24(src.data(), dst.data(), w, h);
        if (w < 2) {
          EXPECT_EQ(st, ippStsSizeErr);
          EXPECT_EQ(dst.bytes(), before);
        } else {
          // A single row is still decoded in full and only then reported as a size error, because
          // the reversal needs two rows. That is why the pixels are compared whatever the status.
          EXPECT_EQ(st, h < 2 ? ippStsSizeErr : ippStsNoErr);
          EXPECT_EQ(dst.bytes(), RefYuy2ToRgb(yuy2, w, h, before));
        }
        EXPECT_TRUE(src.Intact() && dst.Intact());
      }
      {  // RGB24 -> YV12
        GuardedBuffer src(rgbBytes), dst = Dest(yv12Bytes);
        src.assign(rgb);
        const std::vector<uint8_t> before = dst.bytes();
        const IppStatus st = RGB24ToYV12(src.data(), dst.data(), w, h);
        // Any odd dimension yields ippStsDoubleSize, while the even part is converted all the
        // same. For 17x4, 17 | 4 is 21 and its low bit is set.
        EXPECT_EQ(st, (w | h) & 1 ? ippStsDoubleSize : ippStsNoErr);
        EXPECT_EQ(dst.bytes(), RefRgbToYv12(rgb, w, h, before));
        EXPECT_EQ(src.bytes(), h >= 2 ? Reversed(rgb, w, h) : rgb);
        EXPECT_TRUE(src.Intact() && dst.Intact());
      }
      {  // YV12 -> RGB24
        GuardedBuffer src(yv12Bytes), dst = Dest(rgbBytes);
        src.assign(yv12);
        const std::vector<uint8_t> before = dst.bytes();
        const IppStatus st = YV12ToRGB24(src.data(), dst.data(), w, h);
        // The row count is tested first, so 6x1 expects the size error. 7x5 passes that test and
        // reports the odd dimensions.
        EXPECT_EQ(st, h < 2 ? ippStsSizeErr : (w | h) & 1 ? ippStsDoubleSize : ippStsNoErr);
        EXPECT_EQ(dst.bytes(), RefYv12ToRgb(yv12, w, h, before));
        EXPECT_TRUE(src.Intact() && dst.Intact());
      }
      {  // RGB32 <-> RGB24, RGBA, BGR24
        GuardedBuffer src32(rgb32Bytes), dst24 = Dest(rgbBytes);
        src32.assign(rgb32);
        ASSERT_EQ(RGB32ToRGB24(src32.data(), dst24.data(), w, h), ippStsNoErr);
        GuardedBuffer src24(rgbBytes), dst32 = Dest(rgb32Bytes), dstA = Dest(rgb32Bytes);
        src24.assign(rgb);
        ASSERT_EQ(RGB24ToRGB32(src24.data(), dst32.data(), w, h), ippStsNoErr);
        ASSERT_EQ(RGB24ToRGBA(src24.data(), dstA.data(), w, h, 77), ippStsNoErr);
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
              // Both indices use the same y, since these conversions do not flip the rows. For c =
              // 3 only i32 is meaningful, as RGB24 has no fourth byte.
              const size_t i24 = size_t(y) * RgbStep(w) + 3 * x + c,
                           i32 = size_t(y) * Rgb32Step(w) + 4 * x + c;
              if (c < 3) {
                ASSERT_EQ(dst24[i24], rgb32[i32]);
                ASSERT_EQ(dst32[i32], rgb[i24]);
                ASSERT_EQ(dstA[i32], rgb[i24]);
              } else {
                ASSERT_EQ(dst32[i32], prefill[i32]) << "byte 3 kept";
                // The sum is computed as int before it is capped, so a held 200 gives min(255,
                // 277) = 255 and does not wrap to 21.
                ASSERT_EQ(dstA[i32], std::min(255, prefill[i32] + 77)) << "alpha added with saturation";
              }
            }
        // Row padding of the RGB24 destination stays untouched.
        for (int32_t y = 0; y < h; ++y)
          for (int32_t i = 3 * w; i < RgbStep(w); ++i)
            ASSERT_EQ(dst24[size_t(y) * RgbStep(w) + i], prefill[size_t(y) * RgbStep(w) + i]);
        EXPECT_TRUE(src32.Intact() && dst24.Intact() && src24.Intact() && dst32.Intact() && dstA.Intact());

        GuardedBuffer bgr = Dest(rgbBytes);
        ASSERT_EQ(RGB24ToBGR24(rgb.data(), bgr.data(), w, h, RgbStep(w)), ippStsNoErr);
        // Source and destination may be the same buffer, so an implementation has to read both
        // outer bytes of a pixel before it stores either of them.
        GuardedBuffer inPlace(rgbBytes);
        inPlace.assign(rgb);
        ASSERT_EQ(RGB24ToBGR24(inPlace.data(), inPlace.data(), w, h, RgbStep(w)), ippStsNoErr);
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
              const size_t row = size_t(y) * RgbStep(w) + 3 * x;
              ASSERT_EQ(bgr[row + c], rgb[row + 2 - c]);
              ASSERT_EQ(inPlace[row + c], rgb[row + 2 - c]);
            }
        EXPECT_TRUE(bgr.Intact() && inPlace.Intact());
      }
    }
  });
}

// The alpha argument is added to the byte already in the destination, not stored over it: 0 + 77
// is 77, 200 + 0 stays 200, and 200 + 100 is capped at 255.
TEST(Conversions, RgbaAlphaRules) {
  const uint8_t src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Case {
    uint8_t held, alpha, expected;
  } cases[] = {{0, 77, 77}, {10, 255, 255}, {200, 0, 200}, {200, 100, 255}, {0, 0, 0}};
  for (const Case c : cases) {
    uint8_t dst[16];
    std::fill(std::begin(dst), std::end(dst), c.held);
    ASSERT_EQ(RGB24ToRGBA(src, dst, 4, 1, c.alpha), ippStsNoErr);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(dst[4 * x + 3], c.expected);
      EXPECT_EQ(dst[4 * x], src[3 * x]);
    }
  }
}

TEST(Conversions, RgbaOfTallFramesIsTheCopyThenTheAddition) {
  // Frames of several megabytes, as the host passes them: every row, also
  // far down, gets the source's colour and the added alpha.
  for (const Size s : {Size{1921, 301}, Size{640, 1111}}) {
    // The two shapes differ in row layout: width 1921 has 5763 colour bytes in a step of 5764,
    // while width 640 fills its 1920 bytes without padding.
    SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
    const int32_t w = s.w, h = s.h;
    const std::vector<uint8_t> rgb = RandomBytes(size_t(RgbStep(w)) * h, 11),
                               held = RandomBytes(size_t(Rgb32Step(w)) * h, 12);
    ForEachCpuLevel([&](int) {
      // A new copy is needed for every level because alpha accumulates in the destination; reusing
      // the buffer would add 90 again.
      std::vector<uint8_t> dst = held;  // exactly sized: the sanitizer build sees any overrun
      ASSERT_EQ(RGB24ToRGBA(rgb.data(), dst.data(), w, h, 90), ippStsNoErr);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const size_t i24 = size_t(y) * RgbStep(w) + 3 * x, i32 = size_t(y) * Rgb32Step(w) + 4 * x;
          for (int c = 0; c < 3; ++c) ASSERT_EQ(dst[i32 + c], rgb[i24 + c]) << x << "," << y;
          ASSERT_EQ(dst[i32 + 3], std::min(255, held[i32 + 3] + 90)) << x << "," << y;
        }
    });
  }
}

// ---- bad input ---------------------------------------------------------------

TEST(Conversions, BadInputStatusesAndNothingWritten) {
  GuardedBuffer src(4096, 0x11), dst(4096, 0x22);
  const std::vector<uint8_t> srcBefore = src.bytes(), dstBefore = dst.bytes();
  uint8_t* s = src.data();
  uint8_t* d = dst.data();
  // The calls run while the array is being initialised, and their statuses are checked afterwards.
  // A null pointer takes precedence over a bad size, as the two cases combining them expect. Width
  // -2^29 - 1 is chosen because four times it is -2147483652, just below INT32_MIN.
  struct Case {
    const char* what;
    IppStatus status;
    IppStatus expected;
  } cases[] = {
      {"YUY2ToRGB24 null src", YUY2ToRGB24(nullptr, d, 4, 4), ippStsNullPtrErr},
      {"YUY2ToRGB24 null dst", YUY2ToRGB24(s, nullptr, 4, 4), ippStsNullPtrErr},
      {"YUY2ToRGB24 width 1", YUY2ToRGB24(s, d, 1, 4), ippStsSizeErr},
      {"YUY2ToRGB24 width 0", YUY2ToRGB24(s, d, 0, 4), ippStsSizeErr},
      {"YUY2ToRGB24 height -3", YUY2ToRGB24(s, d, 4, -3), ippStsSizeErr},
      {"RGB24ToYUY2 null dst", RGB24ToYUY2(s, nullptr, 4, 1), ippStsNullPtrErr},
      {"RGB24ToYUY2 width -2", RGB24ToYUY2(s, d, -2, 4), ippStsSizeErr},
      {"RGB32ToRGB24 null src", RGB32ToRGB24(nullptr, d, 4, 4), ippStsNullPtrErr},
      {"RGB32ToRGB24 height 0", RGB32ToRGB24(s, d, 4, 0), ippStsSizeErr},
      {"RGB24ToRGB32 width 0", RGB24ToRGB32(s, d, 0, 4), ippStsSizeErr},
      {"RGB24ToRGBA null src", RGB24ToRGBA(nullptr, d, 4, 4, 9), ippStsNullPtrErr},
      {"RGB24ToRGBA height -1", RGB24ToRGBA(s, d, 4, -1, 9), ippStsSizeErr},
      {"RGB24ToBGR24 step 0", RGB24ToBGR24(s, d, 4, 4, 0), ippStsStepErr},
      {"RGB24ToBGR24 null", RGB24ToBGR24(nullptr, d, 4, 4, 12), ippStsNullPtrErr},
      {"RGB24ToBGR24 width 0", RGB24ToBGR24(s, d, 0, 4, 12), ippStsSizeErr},
      {"YV12ToRGB24 null src", YV12ToRGB24(nullptr, d, 4, 4), ippStsNullPtrErr},
      {"YV12ToRGB24 width 0", YV12ToRGB24(s, d, 0, 4), ippStsSizeErr},
      {"RGB24ToYV12 null dst", RGB24ToYV12(s, nullptr, 4, 1), ippStsNullPtrErr},
      {"RGB24ToYV12 height 0", RGB24ToYV12(s, d, 4, 0), ippStsSizeErr},
      {"RGB24ToYUY2 absurd width", RGB24ToYUY2(s, d, INT32_MAX, 2), ippStsSizeErr},
      {"YUY2ToRGB24 absurd width, null", YUY2ToRGB24(nullptr, d, INT32_MAX / 2, 2), ippStsNullPtrErr},
      // Widths whose row steps int32 cannot hold on the negative side either
      // (the sanitizer build reports any product that overflows).
      {"YUY2ToRGB24 width INT32_MIN", YUY2ToRGB24(s, d, INT32_MIN, 2), ippStsSizeErr},
      {"RGB24ToYUY2 width INT32_MIN", RGB24ToYUY2(s, d, INT32_MIN, 2), ippStsSizeErr},
      {"RGB32ToRGB24 width INT32_MIN", RGB32ToRGB24(s, d, INT32_MIN, 2), ippStsSizeErr},
      {"RGB32ToRGB24 width -2^29 - 1", RGB32ToRGB24(s, d, -(1 << 29) - 1, 2), ippStsSizeErr},
      {"RGB24ToRGB32 width -2^29 - 1", RGB24ToRGB32(s, d, -(1 << 29) - 1, 2), ippStsSizeErr},
      {"RGB24ToRGBA width INT32_MIN", RGB24ToRGBA(s, d, INT32_MIN, 2, 9), ippStsSizeErr},
      {"RGB24ToBGR24 width INT32_MIN", RGB24ToBGR24(s, d, INT32_MIN, 2, 12), ippStsSizeErr},
      {"YV12ToRGB24 width INT32_MIN", YV12ToRGB24(s, d, INT32_MIN, 2), ippStsSizeErr},
      {"RGB24ToYV12 width INT32_MIN", RGB24ToYV12(s, d, INT32_MIN, 2), ippStsSizeErr},
      {"RGB24ToYV12 width INT32_MIN, null", RGB24ToYV12(nullptr, d, INT32_MIN, 2), ippStsNullPtrErr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
  // The sources of the encoders called with one row are reversed (a no-op):
  // nothing anywhere changed.
  EXPECT_EQ(src.bytes(), srcBefore);
  // Checked once after all the calls, so a stray write by any of them shows up here, though not
  // which call made it.
  EXPECT_EQ(dst.bytes(), dstBefore);
  EXPECT_TRUE(src.Intact() && dst.Intact());
}

// ---- dispatch ------------------------------------------------------------------

TEST(Conversions, EveryLevelGivesTheBaselineBytes) {
  // Rows of 5763 and 99 colour bytes are padded by one byte each, and 64 needs no padding, so both
  // layouts are compared.
  for (const Size s : {Size{1921, 3}, Size{33, 8}, Size{64, 2}}) {
    const int32_t w = s.w, h = s.h;
    const size_t rgbBytes = size_t(RgbStep(w)) * h;
    const std::vector<uint8_t> rgb = RandomBytes(rgbBytes, 3), yuy2 = RandomBytes(size_t(2) * w * h, 4),
                               yv12 = RandomBytes(size_t(w) * h * 3 / 2 + 2, 5),
                               rgb32 = RandomBytes(size_t(4) * w * h, 6);
    std::vector<std::vector<uint8_t>> baseline;
    // Level 0 has to be visited first: it fills baseline, which the other levels index.
    ForEachCpuLevel([&](int level) {
      std::vector<std::vector<uint8_t>> out;
      // The outputs start from fixed values, so bytes a conversion leaves alone, such as padding,
      // are equal across levels. o7 starts at 9 so that the alpha addition has something to add
      // to, giving 209.
      std::vector<uint8_t> src = rgb, o1(yuy2.size()), o2(rgbBytes), o3(yv12.size()), o4(rgbBytes),
                           o5(rgbBytes), o6(rgb32.size()), o7(rgb32.size(), 9), o8(rgbBytes);
      RGB24ToYUY2(src.data(), o1.data(), w, h);
      YUY2ToRGB24(yuy2.data(), o2.data(), w, h);
      // RGB24ToYUY2 has just reversed src, so it is restored to give the YV12 encoder the original
      // orientation.
      src = rgb;
      RGB24ToYV12(src.data(), o3.data(), w, h);
      // Statuses are not looked at in this test; for the odd sizes a conversion may report
      // ippStsDoubleSize and still produce output to compare.
      YV12ToRGB24(yv12.data(), o4.data(), w, h);
      RGB32ToRGB24(rgb32.data(), o5.data(), w, h);
      RGB24ToRGB32(rgb.data(), o6.data(), w, h);
      RGB24ToRGBA(rgb.data(), o7.data(), w, h, 200);
      RGB24ToBGR24(rgb.data(), o8.data(), w, h, RgbStep(w));
      out = {o1, o2, o3, o4, o5, o6, o7, o8};
      if (level == 0)
        baseline = out;
      else
        for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], baseline[i]) << "conversion " << i;
    });
  }
}

}  // namespace
