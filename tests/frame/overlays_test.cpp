/*
 * Draws small images over others and compares the results with plain references computed here.
 * Many tests make a Frames value with MakeFrames, derive the result with Expected and hand both to
 * CheckDraw, which runs the call on guarded copies. Blends have two roundings: whole blocks of 16
 * pixels on the vector path round to nearest, while the remaining pixels, or all of them on the
 * scalar path, round down. The exported calls take the vector path when the widths are multiples
 * of 4. Single-pixel cases fix where the two rules part, and random images then cover widths,
 * places and weights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/frame.h"
#include "frame/overlays.h"
#include "framekit.h"
#include "ipp/ipp.h"
#include "support/frames.h"

namespace fk {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;
using test::RandomBytes;
using test::RunnableCpuLevels;

// Rounds a row up to a multiple of 4 bytes: 6 pixels of 3 bytes take 18 bytes, padded to 20.
int32_t Padded(int32_t rowBytes) { return (rowBytes + 3) / 4 * 4; }

// ---- plain references ------------------------------------------------------

// Scalar rule: d + floor((s - d) * w / 256).
uint8_t ScalarBlend(int s, int d, int w) {
  // The floor matters when s is below d: 0 over 255 with weight 255 gives floor(-254.004) = -255
  // and so 0, where cutting toward zero would give 1.
  return uint8_t(d + int(std::floor((s - d) * w / 256.0)));
}
// Vector rule: d + ((s - d) * f rounded to nearest, ties to even).
uint8_t VectorBlend(int s, int d, float f) {
  // The product is exact in float for the weights used here: 255 times a weight of up to 65025 /
  // 65536 needs no more than 24 bits. So nearbyint does the one rounding; it follows the current
  // rounding mode, which is to even by default.
  const float p = float(s - d) * f;
  const int r = int(std::nearbyint(p));
  const int v = d + r;
  return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Tells where the weight of a pixel comes from: the overlay's fourth byte, a constant t, or the
// product of both. Copy24On32 copies the colours and sets the fourth byte to 255; Plain just
// copies.
enum class Kind { AlphaOn24, TranspOn24, Alpha32TranspOn24, Copy24On32, Plain };

// One overlay, one background and the place of the overlay's first pixel. Widths and heights are
// in pixels, obpp and bbpp in bytes per pixel, and the steps in bytes from row to row. Expected
// does no clipping, so the overlay has to lie within the background.
struct Frames {
  int32_t ow, oh, obpp, bw, bh, bbpp, x, y;
  int32_t oStep, bStep;
  std::vector<uint8_t> overlay;
  std::vector<uint8_t> background;
};

Frames MakeFrames(int32_t ow, int32_t oh, int32_t obpp, int32_t bw, int32_t bh, int32_t bbpp,
                  int32_t x, int32_t y, uint32_t seed) {
  // The fields are filled by position, so this list has to follow the order of the struct. The
  // steps start out padded to 4 bytes; a test that changes them must also rebuild both buffers.
  Frames f{ow, oh, obpp, bw, bh, bbpp, x, y, Padded(ow * obpp), Padded(bw * bbpp), {}, {}};
  f.overlay = RandomBytes(size_t(f.oStep) * oh, seed);
  f.background = RandomBytes(size_t(f.bStep) * bh, seed + 1);
  return f;
}

// The expected background: blocks of 16 pixels by the vector rule when
// `vector`, every other pixel by the scalar rule.
std::vector<uint8_t> Expected(const Frames& f, Kind kind, bool vector, int t = 0) {
  // Starts from the whole background, row padding included, so a write outside the overlay's area
  // counts as a mismatch.
  std::vector<uint8_t> out = f.background;
  // With a width of 20 the blocks end at column 16 and columns 16 to 19 take the scalar rule;
  // below 16 there is no block at all. Columns count from the overlay's left edge, not the
  // background's.
  const int32_t blockEnd = vector ? f.ow / 16 * 16 : 0;
  for (int32_t r = 0; r < f.oh; ++r)
    for (int32_t c = 0; c < f.ow; ++c) {
      const uint8_t* s = &f.overlay[size_t(r) * f.oStep + size_t(c) * f.obpp];
      uint8_t* d = &out[size_t(f.y + r) * f.bStep + size_t(f.x + c) * f.bbpp];
      const bool v = c < blockEnd;
      for (int k = 0; k < 3; ++k) {
        switch (kind) {
          case Kind::AlphaOn24:
            d[k] = v ? VectorBlend(s[k], d[k], s[3] * 0.00390625f) : ScalarBlend(s[k], d[k], s[3]);
            break;
          case Kind::TranspOn24:
            d[k] = v ? VectorBlend(s[k], d[k], t * 0.00390625f) : ScalarBlend(s[k], d[k], t);
            break;
          case Kind::Alpha32TranspOn24:
            // The vector rule keeps the exact product of both weights, while the scalar rule first
            // cuts it to whole 256ths: alpha 2 with t 128 gives 1, and 255 with 255 gives 254.
            d[k] = v ? VectorBlend(s[k], d[k], float(s[3]) * float(t) / 65536.0f)
                     : ScalarBlend(s[k], d[k], s[3] * t / 256);
            break;
          case Kind::Copy24On32:
          case Kind::Plain:
            d[k] = s[k];
            break;
        }
      }
      if (kind == Kind::Copy24On32) d[3] = 255;
    }
  return out;
}

// Runs `draw` on a guarded copy of the background and checks the result
// and the guards.
template <typename Draw>
void CheckDraw(const Frames& f, const std::vector<uint8_t>& expected, Draw draw) {
  GuardedBuffer bg(f.background.size());
  bg.assign(f.background);
  GuardedBuffer ov(f.overlay.size());
  ov.assign(f.overlay);
  draw(ov.data(), bg.data());
  EXPECT_TRUE(bg.Intact());
  EXPECT_EQ(ov.bytes(), f.overlay) << "the overlay is only read";
  const std::vector<uint8_t> got = bg.bytes();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != expected[i]) {
      ADD_FAILURE() << "byte " << i << " (row " << i / f.bStep << ", byte " << i % f.bStep << "): got "
                    << int(got[i]) << ", expected " << int(expected[i]);
      return;
    }
}

// ---- the vector/scalar differences, one case each ----------------------------

struct PixelCase {
  // One overlay pixel over one background pixel, with the byte expected from each rule. alpha is
  // used when the overlay has four bytes per pixel, t when the call takes a constant weight.
  const char* what;
  Kind kind;
  uint8_t s, d, alpha, t;
  uint8_t vector, scalar;
};

TEST(OverlayRules, VectorAndScalarResultsOfOnePixel) {
  // Worked through for 10 over 200 with alpha 255: -190 * 255 / 256 is -189.26, so the vector rule
  // adds -189 and gives 11, and the scalar rule adds -190 and gives 10.
  const PixelCase cases[] = {
      {"alpha 0 keeps the background", Kind::AlphaOn24, 200, 17, 0, 0, 17, 17},
      {"alpha 255, s below d", Kind::AlphaOn24, 10, 200, 255, 0, 11, 10},
      {"0 over 255, alpha 255", Kind::AlphaOn24, 0, 255, 255, 0, 1, 0},
      {"255 over 0, alpha 255", Kind::AlphaOn24, 255, 0, 255, 0, 254, 254},
      {"3 over 0, weight 128: 1.5 rounds up", Kind::AlphaOn24, 3, 0, 128, 0, 2, 1},
      {"1 over 0, weight 128: 0.5 ties to even", Kind::AlphaOn24, 1, 0, 128, 0, 0, 0},
      {"t 0 keeps the background", Kind::TranspOn24, 90, 33, 0, 0, 33, 33},
      {"t 128, 200 over 100", Kind::TranspOn24, 200, 100, 0, 128, 150, 150},
      {"t 128, 100 over 200", Kind::TranspOn24, 100, 200, 0, 128, 150, 150},
      {"t 128, 3 over 0", Kind::TranspOn24, 3, 0, 0, 128, 2, 1},
      {"t 255 alpha 255, 0 over 255: weight 254", Kind::Alpha32TranspOn24, 0, 255, 255, 255, 2, 1},
      {"t 255 alpha 255, 255 over 0", Kind::Alpha32TranspOn24, 255, 0, 255, 255, 253, 253},
      {"t 128 alpha 2, 255 over 0: weight 1", Kind::Alpha32TranspOn24, 255, 0, 2, 128, 1, 0},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // 16 equal pixels on 16 (one vector block) and 6 on 8 (scalar path).
    for (const int32_t width : {16, 6}) {
      // 6 is not a multiple of 4, which sends the row to the scalar path; 16 on 16 fills exactly
      // one vector block.
      const int32_t bw = width == 16 ? 16 : 8;
      const int32_t obpp = c.kind == Kind::TranspOn24 ? 3 : 4;
      std::vector<uint8_t> ov(size_t(Padded(width * obpp)));
      for (int32_t i = 0; i < width; ++i) {
        std::memset(&ov[size_t(i) * obpp], c.s, 3);
        if (obpp == 4) ov[size_t(i) * 4 + 3] = c.alpha;
      }
      std::vector<uint8_t> bg(size_t(Padded(bw * 3)), c.d);
      if (c.kind == Kind::AlphaOn24) Draw_RGB32OnRGB24(ov.data(), width, 1, bg.data(), bw, 1, 0, 0);
      if (c.kind == Kind::TranspOn24) Draw_RGB24OnRGB24_Transp(ov.data(), width, 1, bg.data(), bw, 1, 0, 0, c.t);
      if (c.kind == Kind::Alpha32TranspOn24)
        Draw_RGB32OnRGB24_Transp(ov.data(), width, 1, bg.data(), bw, 1, 0, 0, c.t);
      const uint8_t want = width == 16 ? c.vector : c.scalar;
      for (int32_t i = 0; i < 3 * width; ++i) ASSERT_EQ(bg[size_t(i)], want) << "width " << width << " byte " << i;
      for (int32_t i = 3 * width; i < 3 * bw; ++i) ASSERT_EQ(bg[size_t(i)], c.d) << "outside the overlay";
    }
  }
}

TEST(OverlayRules, BlocksOfSixteenThenScalarTail) {
  // 0 over 255 with alpha 255: 1 in the blocks, 0 in the tail.
  for (const int32_t width : {8, 12, 20, 36}) {
    std::vector<uint8_t> ov(size_t(4 * width));
    for (int32_t i = 0; i < width; ++i) ov[size_t(4 * i + 3)] = 255;
    std::vector<uint8_t> bg(size_t(3 * width), 255);
    Draw_RGB32OnRGB24(ov.data(), width, 1, bg.data(), width, 1, 0, 0);
    // Widths 8 and 12 are multiples of 4 but hold no whole block, so they come out 0 throughout;
    // 20 gives sixteen pixels of 1 and four of 0, and 36 gives 32 and four.
    for (int32_t i = 0; i < width; ++i)
      EXPECT_EQ(bg[size_t(3 * i)], i < width / 16 * 16 ? 1 : 0) << "width " << width << " pixel " << i;
  }
}

TEST(OverlayRules, PathChosenBySignedRemainders) {
  // 0 over 255 alpha 255 shows the path: vector 1, scalar 0. The
  // background width only serves the choice in the S form.
  struct Case {
    int32_t overlayWidth, backgroundWidth;
    uint8_t want;
  } cases[] = {{16, 16, 1}, {16, 20, 1}, {16, 18, 0}, {16, 17, 0}, {16, -4, 1}, {16, -6, 0}};
  // In C++ the remainder takes the sign of the dividend: -4 % 4 is 0 and chooses the vector path,
  // while -6 % 4 is -2 and chooses the scalar one, as 18 % 4 = 2 does.
  for (const Case& c : cases) {
    std::vector<uint8_t> ov(64);
    for (int i = 0; i < 16; ++i) ov[size_t(4 * i + 3)] = 255;
    std::vector<uint8_t> bg(48, 255);
    Draw_RGB32OnRGB24S(ov.data(), 16, 1, 64, bg.data(), c.backgroundWidth, 1, 48, 0, 0);
    EXPECT_EQ(bg[0], c.want) << "background width " << c.backgroundWidth;
  }
}

TEST(OverlayRules, AlphaDecrementBlocksUseTheLowByte) {
  // inBlocks and inTail are the alphas expected in whole blocks and in the rest. Blocks subtract
  // the low byte of amount and stop at 0: -10 has low byte 246, so 250 becomes 4 and 100 becomes
  // 0. The tail subtracts the full amount and clamps to 0..255, so 250 would be 260 and is stored
  // as 255. With 300 the low byte is 44: 77 becomes 33 in a block and 0 in the tail.
  struct Case {
    int32_t width, amount;
    uint8_t alpha, inBlocks, inTail;
  } cases[] = {
      {20, 50, 30, 0, 0},       {20, 50, 200, 150, 150}, {20, -10, 250, 4, 255},
      {20, -10, 100, 0, 110},   {20, 256, 77, 77, 0},    {20, 300, 77, 33, 0},
      {5, -10, 250, 255, 255},  {8, -10, 250, 255, 255}, {17, -10, 250, 255, 255},
      {16, INT32_MIN, 9, 9, 9}, {20, INT32_MIN, 9, 9, 255}, {20, INT32_MAX, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width << " amount " << c.amount);
    const int32_t height = 3;
    GuardedBuffer frame(size_t(4 * c.width * height));
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = (i % 4 == 3) ? c.alpha : uint8_t(i * 7);
    const std::vector<uint8_t> before = frame.bytes();
    Draw_RGB24_TraspChange(frame.data(), c.width, height, c.amount);
    ASSERT_TRUE(frame.Intact());
    // A width that is not a multiple of 4 follows the tail rule from the start, so width 17 has no
    // block part even though it holds 16 pixels.
    const int32_t blockEnd = c.width % 4 == 0 ? c.width / 16 * 16 : 0;
    for (int32_t r = 0; r < height; ++r)
      for (int32_t i = 0; i < c.width; ++i) {
        const size_t p = size_t(4 * (r * c.width + i));
        ASSERT_EQ(frame[p + 3], i < blockEnd ? c.inBlocks : c.inTail) << "pixel " << i;
        ASSERT_EQ(std::memcmp(&frame[p], &before[p], 3), 0) << "colour bytes are untouched";
      }
  }
}

TEST(OverlayRules, Rgb24OnRgb32SetsAlphaOnBothPaths) {
  for (const int32_t width : {6, 16, 20}) {
    // Copying involves no rounding, so one reference without blocks serves both paths: width 6 on
    // 10 takes the scalar one, 16 on 20 and 20 on 24 the vector one.
    const int32_t bw = width + 4, bh = 4, x = 2, y = 1, oh = 2;
    Frames f = MakeFrames(width, oh, 3, bw, bh, 4, x, y, 7);
    CheckDraw(f, Expected(f, Kind::Copy24On32, false), [&](const uint8_t* o, uint8_t* b) {
      Draw_RGB24OnRGB32(o, f.ow, f.oh, b, f.bw, f.bh, f.x, f.y);
    });
  }
}

// Every overlay byte over every background byte at every weight, on the
// vector path (a 256-pixel row is 16 whole blocks).
TEST(OverlayRules, VectorBlendsExactForEveryInput) {
  // Row d and column s of a 256 by 256 image hold the pair (s, d), so one draw per weight tries
  // 65536 pairs. The background is copied for each of the two draws because they blend in place.
  std::vector<uint8_t> ov32(256 * 256 * 4), ov24(256 * 256 * 3), bg(256 * 256 * 3);
  for (int w = 0; w < 256; ++w) {
    for (int d = 0; d < 256; ++d)
      for (int s = 0; s < 256; ++s) {
        const size_t p = size_t(d * 256 + s);
        std::memset(&ov32[4 * p], s, 3);
        ov32[4 * p + 3] = uint8_t(w);
        std::memset(&ov24[3 * p], s, 3);
        std::memset(&bg[3 * p], d, 3);
      }
    std::vector<uint8_t> alpha = bg, transp = bg;
    Draw_RGB32OnRGB24(ov32.data(), 256, 256, alpha.data(), 256, 256, 0, 0);
    Draw_RGB24OnRGB24_Transp(ov24.data(), 256, 256, transp.data(), 256, 256, 0, 0, uint8_t(w));
    for (int d = 0; d < 256; ++d)
      for (int s = 0; s < 256; ++s) {
        const uint8_t want = VectorBlend(s, d, w * 0.00390625f);
        const size_t p = 3 * size_t(d * 256 + s);
        ASSERT_EQ(alpha[p], want) << "s " << s << " d " << d << " alpha " << w;
        ASSERT_EQ(alpha[p + 2], want) << "s " << s << " d " << d << " alpha " << w;
        ASSERT_EQ(transp[p + 1], want) << "s " << s << " d " << d << " t " << w;
      }
  }
}

// ---- randomized comparisons with the references --------------------------------

struct Geometry {
  int32_t ow, oh, bw, bh, x, y;
};

// Overlay widths 4..64 (and 1920): the multiples of 4 for `vectorWidths`,
// the others otherwise, every width for `everyWidth`.
std::vector<Geometry> Geometries(bool vectorWidths, bool everyWidth = false) {
  std::vector<Geometry> g;
  for (int32_t w = 4; w <= 64; ++w) {
    if (!everyWidth && vectorWidths != (w % 4 == 0)) continue;
    // Backgrounds: a multiple of 4 wider for the vector path, one wider
    // (breaking the multiple) for the scalar path when w is one.
    const int32_t bw = w + (vectorWidths ? 8 : 5);
    // x is 7 or 4 and leaves one background pixel free on the right; y leaves two rows free above
    // and one below. So there is background on all four sides that must stay untouched.
    g.push_back({w, 3, bw, 6, bw - w - 1, 2});
  }
  if (vectorWidths) g.push_back({1920, 3, 1920, 4, 0, 1});
  return g;
}

TEST(OverlayPaths, ExportsMatchTheReferencesOnBothPaths) {
  // The same flag picks the widths and the rule in Expected, so a call that took the other path
  // can show up by its rounding wherever a whole block fits.
  for (const bool vector : {true, false}) {
    for (const Geometry& g : Geometries(vector)) {
      SCOPED_TRACE(::testing::Message() << "overlay " << g.ow << " on " << g.bw);
      const uint32_t seed = uint32_t(g.ow * 31 + g.bw);
      for (const int t : {0, 1, 127, 128, 200, 255}) {
        Frames f = MakeFrames(g.ow, g.oh, 3, g.bw, g.bh, 3, g.x, g.y, seed + t);
        CheckDraw(f, Expected(f, Kind::TranspOn24, vector, t), [&](const uint8_t* o, uint8_t* b) {
          Draw_RGB24OnRGB24_Transp(o, f.ow, f.oh, b, f.bw, f.bh, f.x, f.y, uint8_t(t));
        });
        Frames a = MakeFrames(g.ow, g.oh, 4, g.bw, g.bh, 3, g.x, g.y, seed + t + 5);
        CheckDraw(a, Expected(a, Kind::Alpha32TranspOn24, vector, t), [&](const uint8_t* o, uint8_t* b) {
          Draw_RGB32OnRGB24_Transp(o, a.ow, a.oh, b, a.bw, a.bh, a.x, a.y, uint8_t(t));
        });
      }
      Frames a = MakeFrames(g.ow, g.oh, 4, g.bw, g.bh, 3, g.x, g.y, seed + 9);
      CheckDraw(a, Expected(a, Kind::AlphaOn24, vector), [&](const uint8_t* o, uint8_t* b) {
        Draw_RGB32OnRGB24(o, a.ow, a.oh, b, a.bw, a.bh, a.x, a.y);
      });
      // The S form gets the very steps that the plain form assumes, so the same expectation has to
      // hold for both.
      CheckDraw(a, Expected(a, Kind::AlphaOn24, vector), [&](const uint8_t* o, uint8_t* b) {
        Draw_RGB32OnRGB24S(o, a.ow, a.oh, a.oStep, b, a.bw, a.bh, a.bStep, a.x, a.y);
      });
      Frames c = MakeFrames(g.ow, g.oh, 3, g.bw, g.bh, 4, g.x, g.y, seed + 11);
      CheckDraw(c, Expected(c, Kind::Copy24On32, vector), [&](const uint8_t* o, uint8_t* b) {
        Draw_RGB24OnRGB32(o, c.ow, c.oh, b, c.bw, c.bh, c.x, c.y);
      });
    }
  }
}

TEST(OverlayPaths, CallerStepsOfTheSForm) {
  // Steps wider than the rows; the gaps stay as they were.
  const int32_t ow = 20, oh = 3, bw = 24, bh = 5;
  Frames f = MakeFrames(ow, oh, 4, bw, bh, 3, 1, 1, 3);
  // Both buffers are rebuilt after the steps change, as their sizes follow from them: rows of 80
  // and 72 bytes now both start 92 bytes apart.
  f.oStep = 4 * ow + 12;
  f.bStep = 3 * bw + 20;
  f.overlay = RandomBytes(size_t(f.oStep) * oh, 4);
  f.background = RandomBytes(size_t(f.bStep) * bh, 5);
  CheckDraw(f, Expected(f, Kind::AlphaOn24, true), [&](const uint8_t* o, uint8_t* b) {
    Draw_RGB32OnRGB24S(o, ow, oh, f.oStep, b, bw, bh, f.bStep, 1, 1);
  });
}

// The vector paths (one SSE4.1 build, every level's entry) give the
// reference's bytes.
TEST(OverlayPaths, EveryBuildOfTheVectorPaths) {
  using Fn32On24 = void (*)(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*, int32_t, int32_t,
                            int32_t, int32_t, int32_t);
  using FnTransp = void (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t,
                            int32_t, uint8_t);
  using FnCopy = void (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t);
  using FnDec = void (*)(uint8_t*, int32_t, int32_t, int32_t);
  struct Build {
    int level;
    const char* name;
    Fn32On24 alpha;
    FnTransp transp24, transp32;
    FnCopy copy;
    FnDec dec;
  };
  const Build builds[] = {
      {4, "sse41", simd::sse41::DrawRGB32OnRGB24Simd, simd::sse41::DrawRGB24OnRGB24TranspSimd,
       simd::sse41::DrawRGB32OnRGB24TranspSimd, simd::sse41::DrawRGB24OnRGB32Simd,
       simd::sse41::DrawRGB24TraspChangeSimd},
  };
  // Takes the last runnable level as the highest. A build above it is skipped, as its instructions
  // could not be relied on to run on this machine.
  const int maxLevel = RunnableCpuLevels().back();
  for (const Build& b : builds) {
    if (b.level > maxLevel) continue;
    SCOPED_TRACE(b.name);
    // Called directly, the vector paths take any width.
    for (const Geometry& g : Geometries(true, true)) {
      SCOPED_TRACE(::testing::Message() << "overlay " << g.ow);
      Frames a = MakeFrames(g.ow, g.oh, 4, g.bw, g.bh, 3, g.x, g.y, uint32_t(g.ow));
      CheckDraw(a, Expected(a, Kind::AlphaOn24, true), [&](const uint8_t* o, uint8_t* bg) {
        b.alpha(o, a.ow, a.oh, a.oStep, bg, a.bw, a.bh, a.bStep, a.x, a.y);
      });
      CheckDraw(a, Expected(a, Kind::Alpha32TranspOn24, true, 77), [&](const uint8_t* o, uint8_t* bg) {
        b.transp32(o, a.ow, a.oh, bg, a.bw, a.bh, a.x, a.y, 77);
      });
      Frames t = MakeFrames(g.ow, g.oh, 3, g.bw, g.bh, 3, g.x, g.y, uint32_t(g.ow + 1));
      CheckDraw(t, Expected(t, Kind::TranspOn24, true, 191), [&](const uint8_t* o, uint8_t* bg) {
        b.transp24(o, t.ow, t.oh, bg, t.bw, t.bh, t.x, t.y, 191);
      });
      Frames c = MakeFrames(g.ow, g.oh, 3, g.bw, g.bh, 4, g.x, g.y, uint32_t(g.ow + 2));
      CheckDraw(c, Expected(c, Kind::Copy24On32, true), [&](const uint8_t* o, uint8_t* bg) {
        b.copy(o, c.ow, c.oh, bg, c.bw, c.bh, c.x, c.y);
      });
      GuardedBuffer frame(size_t(4 * g.ow * 2));
      frame.assign(RandomBytes(frame.size(), uint32_t(g.ow + 3)));
      std::vector<uint8_t> want = frame.bytes();
      for (int32_t r = 0; r < 2; ++r)
        for (int32_t i = 0; i < g.ow; ++i) {
          uint8_t& alpha = want[size_t(4 * (r * g.ow + i) + 3)];
          // An amount of -10 raises alpha in the tail but not in the blocks: there the low byte
          // 246 is subtracted, stopping at 0, while the tail adds 10 and stops at 255. Width 17
          // does have a block here, unlike through the export, since the entry is called directly.
          alpha = i < g.ow / 16 * 16 ? uint8_t(alpha > 246 ? alpha - 246 : 0) : uint8_t(alpha < 245 ? alpha + 10 : 255);
        }
      b.dec(frame.data(), g.ow, 2, -10);
      EXPECT_TRUE(frame.Intact());
      EXPECT_EQ(frame.bytes(), want);
    }
  }
}

// ---- copies ------------------------------------------------------------------

TEST(OverlayCopy, PlacesTheOverlayAndReportsTheCopy) {
  ForEachCpuLevel([](int) {
    for (const int32_t ow : {1, 5, 16}) {
      Frames f = MakeFrames(ow, 3, 3, ow + 3, 5, 3, 2, 1, uint32_t(ow));
      CheckDraw(f, Expected(f, Kind::Plain, false), [&](const uint8_t* o, uint8_t* b) {
        EXPECT_EQ(Draw_RGB24OnRGB24(o, f.ow, f.oh, b, f.bw, f.bh, f.x, f.y), ippStsNoErr);
      });
      CheckDraw(f, Expected(f, Kind::Plain, false), [&](const uint8_t* o, uint8_t* b) {
        // The S form works from the two steps, so it succeeds even with 0 by 0 given as the
        // background size.
        EXPECT_EQ(Draw_RGB24OnRGB24S(o, f.ow, f.oh, f.oStep, b, 0, 0, f.bStep, f.x, f.y), ippStsNoErr);
      });
    }
  });
}

// ---- composition ---------------------------------------------------------------

uint32_t Div255(uint32_t n) { return (n + (n >> 8) + 1) >> 8; }

// The sources are not premultiplied, but the result is: each colour is multiplied by its own
// alpha, and the second source again by 255 - a1. Div255 is n / 255 rounded down, so 65025 gives
// 255 and 254 gives 0.
std::vector<uint8_t> ReferenceOver(const uint8_t* s1, const uint8_t* s2, size_t pixels) {
  std::vector<uint8_t> out(4 * pixels);
  for (size_t i = 0; i < pixels; ++i) {
    // Each product is cut to an integer before the next step, so merging the two divisions of the
    // second source could change bytes. The two parts cannot exceed a1 and 255 - a1, so their sum
    // fits a byte.
    const uint32_t a1 = s1[4 * i + 3], a2 = s2[4 * i + 3];
    for (int k = 0; k < 3; ++k)
      out[4 * i + k] = uint8_t(Div255(s1[4 * i + k] * a1) + Div255(Div255(s2[4 * i + k] * a2) * (255 - a1)));
    out[4 * i + 3] = uint8_t(a1 + Div255(a2 * (255 - a1)));
  }
  return out;
}

TEST(AlphaComposition, OverMatchesTheFormulaAtEveryLevel) {
  const int32_t w = 997, h = 67;
  const auto s1 = RandomBytes(size_t(4 * w * h), 1), s2 = RandomBytes(size_t(4 * w * h), 2);
  const auto want = ReferenceOver(s1.data(), s2.data(), size_t(w * h));
  ForEachCpuLevel([&](int) {
    GuardedBuffer dst(s1.size());
    EXPECT_EQ(ipp::ippiAlphaComp_8u_AC4R(s1.data(), 4 * w, s2.data(), 4 * w, dst.data(), 4 * w, {w, h},
                                         ipp::ippAlphaOver),
              ippStsNoErr);
    EXPECT_TRUE(dst.Intact());
    EXPECT_EQ(dst.bytes(), want);
    // In place over the second source.
    std::vector<uint8_t> inPlace = s2;
    ipp::ippiAlphaComp_8u_AC4R(s1.data(), 4 * w, inPlace.data(), 4 * w, inPlace.data(), 4 * w, {w, h},
                               ipp::ippAlphaOver);
    EXPECT_EQ(inPlace, want);
  });
}

TEST(AlphaComposition, BadArgumentsWriteNothing) {
  ForEachCpuLevel([](int) {
    uint8_t a[16] = {}, b[16] = {};
    GuardedBuffer dst(16, 0x5A);
    const std::vector<uint8_t> before = dst.bytes();
    struct Case {
      const uint8_t *s1, *s2;
      uint8_t* d;
      IppiSize size;
      int32_t type;
      IppStatus want;
    } cases[] = {
        {nullptr, b, dst.data(), {2, 2}, 0, ippStsNullPtrErr}, {a, nullptr, dst.data(), {2, 2}, 0, ippStsNullPtrErr},
        {a, b, nullptr, {2, 2}, 0, ippStsNullPtrErr},          {a, b, dst.data(), {0, 2}, 0, ippStsSizeErr},
        {a, b, dst.data(), {2, -1}, 0, ippStsSizeErr},         {a, b, dst.data(), {2, 2}, 12, ippStsAlphaTypeErr},
        {nullptr, b, dst.data(), {0, 0}, 0, ippStsNullPtrErr},
    };
    // A null pointer is reported ahead of an empty size, as the last case shows, and type 12 is
    // refused with everything else in order.
    for (const Case& c : cases) {
      EXPECT_EQ(ipp::ippiAlphaComp_8u_AC4R(c.s1, 8, c.s2, 8, c.d, 8, c.size, c.type), c.want);
      EXPECT_EQ(dst.bytes(), before);
    }
  });
}

TEST(DrawRGB32OnRGB32, ComposesIntoTheWorkFrameThenCopiesItWhole) {
  const int32_t bw = 7, bh = 5, ow = 3, oh = 2, x = 2, y = 1;
  auto overlay = RandomBytes(size_t(4 * ow * oh), 1);
  // Alpha 0 over opaque keeps the background; alpha 255 takes the overlay.
  overlay[3] = 0;
  overlay[7] = 255;
  auto background = RandomBytes(size_t(4 * bw * bh), 2);
  background[size_t(4 * (y * bw + x) + 3)] = 255;
  background[size_t(4 * (y * bw + x + 1) + 3)] = 255;
  const auto work = RandomBytes(background.size(), 3);

  // The expectation starts from the work frame, not the background: pixels outside the overlay end
  // up with the work frame's old bytes, since the whole frame is copied back.
  std::vector<uint8_t> want = work;
  for (int32_t r = 0; r < oh; ++r) {
    const size_t at = size_t(4 * ((y + r) * bw + x));
    const auto over = ReferenceOver(&overlay[size_t(4 * r * ow)], &background[at], size_t(ow));
    std::memcpy(&want[at], over.data(), over.size());
  }
  const size_t first = size_t(4 * (y * bw + x));
  // These two checks test the reference, not the library: alpha 0 has to give the background
  // pixel, and alpha 255 the overlay pixel with alpha 255.
  EXPECT_EQ(std::vector<uint8_t>(&want[first], &want[first + 4]),
            std::vector<uint8_t>(&background[first], &background[first + 4]));
  EXPECT_EQ(std::vector<uint8_t>(&want[first + 4], &want[first + 8]),
            (std::vector<uint8_t>{overlay[4], overlay[5], overlay[6], 255}));

  ForEachCpuLevel([&](int) {
    GuardedBuffer bg(background.size()), wk(work.size());
    bg.assign(background);
    wk.assign(work);
    Draw_RGB32OnRGB32(overlay.data(), ow, oh, bg.data(), bw, bh, x, y, wk.data(), bw, bh);
    EXPECT_TRUE(bg.Intact() && wk.Intact());
    EXPECT_EQ(bg.bytes(), want);
    EXPECT_EQ(wk.bytes(), want);
  });
}

TEST(DrawRGB32OnRGB32, CopiesTheWorkFrameEvenWhenNothingIsComposed) {
  const int32_t bw = 4, bh = 3;
  const auto work = RandomBytes(size_t(4 * bw * bh), 9);
  for (const int32_t ow : {0, -3}) {
    GuardedBuffer bg(work.size(), 0x11);
    std::vector<uint8_t> wk = work;
    // The overlay is null and its width is not positive, so there is nothing to compose, yet the
    // copy still has to run.
    Draw_RGB32OnRGB32(nullptr, ow, 2, bg.data(), bw, bh, 0, 0, wk.data(), bw, bh);
    EXPECT_EQ(bg.bytes(), work);
    EXPECT_TRUE(bg.Intact());
  }
  // A smaller work frame covers only the start of the background.
  GuardedBuffer bg(work.size(), 0x11);
  std::vector<uint8_t> wk = work;
  Draw_RGB32OnRGB32(nullptr, 0, 0, bg.data(), bw, bh, 0, 0, wk.data(), 2, 2);
  // 2 by 2 pixels of 4 bytes are 16 bytes, copied as one run to the start and not as two rows of
  // the background.
  for (size_t i = 0; i < bg.size(); ++i) ASSERT_EQ(bg[i], i < 16 ? work[i] : 0x11) << i;
  // No work frame or no background: nothing is written.
  Draw_RGB32OnRGB32(nullptr, 0, 0, bg.data(), bw, bh, 0, 0, nullptr, bw, bh);
  Draw_RGB32OnRGB32(nullptr, 0, 0, nullptr, bw, bh, 0, 0, wk.data(), bw, bh);
  EXPECT_TRUE(bg.Intact());
  EXPECT_EQ(wk, work);
}

// ---- bad input -----------------------------------------------------------------

TEST(OverlayBadInput, NullOrEmptyChangesNothing) {
  const std::vector<uint8_t> src = RandomBytes(4 * 16 * 4, 1);
  GuardedBuffer bg(4 * 16 * 4, 0x33);
  const std::vector<uint8_t> before = bg.bytes();
  const uint8_t* o = src.data();
  uint8_t* b = bg.data();
  // Width 16 meets the condition for the vector path and 6 does not, so the bad arguments are
  // tried on both.
  for (const int32_t w : {16, 6}) {
    Draw_RGB32OnRGB24(nullptr, w, 2, b, 16, 4, 0, 0);
    Draw_RGB32OnRGB24(o, w, 2, nullptr, 16, 4, 0, 0);
    Draw_RGB32OnRGB24S(nullptr, w, 2, 64, b, 16, 4, 48, 0, 0);
    Draw_RGB24OnRGB32(nullptr, w, 2, b, 16, 4, 0, 0);
    Draw_RGB24OnRGB24_Transp(nullptr, w, 2, b, 16, 4, 0, 0, 100);
    Draw_RGB32OnRGB24_Transp(nullptr, w, 2, b, 16, 4, 0, 0, 100);
    Draw_RGB24_TraspChange(nullptr, w, 2, 10);
    // -4 and INT32_MIN are multiples of 4 and -5 is not, so negative sizes occur with either
    // result of the path choice.
    for (const int32_t bad : {0, -4, -5, INT32_MIN}) {
      Draw_RGB32OnRGB24(o, bad, 2, b, 16, 4, 0, 0);
      Draw_RGB32OnRGB24(o, w, bad, b, 16, 4, 0, 0);
      Draw_RGB32OnRGB24S(o, bad, 2, 64, b, 16, 4, 48, 0, 0);
      Draw_RGB24OnRGB32(o, bad, 2, b, 16, 4, 0, 0);
      Draw_RGB24OnRGB32(o, w, bad, b, 16, 4, 0, 0);
      Draw_RGB24OnRGB24_Transp(o, bad, 2, b, 16, 4, 0, 0, 100);
      Draw_RGB24OnRGB24_Transp(o, w, bad, b, 16, 4, 0, 0, 100);
      Draw_RGB32OnRGB24_Transp(o, bad, 2, b, 16, 4, 0, 0, 100);
      Draw_RGB32OnRGB24_Transp(o, w, bad, b, 16, 4, 0, 0, 100);
      Draw_RGB24_TraspChange(b, bad, 2, 10);
      Draw_RGB24_TraspChange(b, w, bad, 10);
    }
  }
  EXPECT_TRUE(bg.Intact());
  EXPECT_EQ(bg.bytes(), before);

  ForEachCpuLevel([&](int) {
    EXPECT_EQ(Draw_RGB24OnRGB24(nullptr, 4, 2, b, 16, 4, 0, 0), ippStsNullPtrErr);
    EXPECT_EQ(Draw_RGB24OnRGB24(o, 4, 2, nullptr, 16, 4, 0, 0), ippStsNullPtrErr);
    EXPECT_EQ(Draw_RGB24OnRGB24(o, 0, 2, b, 16, 4, 0, 0), ippStsSizeErr);
    EXPECT_EQ(Draw_RGB24OnRGB24(o, 4, -1, b, 16, 4, 0, 0), ippStsSizeErr);
    // Three bytes per pixel times INT32_MAX does not fit in int32, and such a width is refused as
    // a size error.
    EXPECT_EQ(Draw_RGB24OnRGB24(o, INT32_MAX, 1, b, 16, 4, 0, 0), ippStsSizeErr);
    EXPECT_EQ(Draw_RGB24OnRGB24S(nullptr, 4, 2, 12, b, 0, 0, 48, 0, 0), ippStsNullPtrErr);
    EXPECT_EQ(Draw_RGB24OnRGB24S(o, 4, 0, 12, b, 0, 0, 48, 0, 0), ippStsSizeErr);
    EXPECT_EQ(bg.bytes(), before);
  });
}

}  // namespace
}  // namespace fk
