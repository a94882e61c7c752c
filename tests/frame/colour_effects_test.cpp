/*
 * Checks the colour effects, noise generators and number conversions against plain models that
 * restate each rule in simple loops. For the six effects with a vector path, Reference picks
 * block, tail or scalar arithmetic from the width, and CheckAgainstReference starts model and
 * export from equal generator states, then compares bytes, guards and final states. Noise draws on
 * two states, a per-thread generator and four SIMD lanes, so tests whose result depends on them
 * set them first or run in a new thread. Per-pixel effects go through CheckPerPixel, while
 * greyscale and invert have their own row loops because their rows are padded. The remaining tests
 * pin worked results and edge cases.
 */
#include "frame/colour_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "frame/colour_rules.h"
#include "frame/frame.h"
#include "frame/numeric.h"
#include "frame/random.h"
#include "framekit.h"
#include "ipp/ipp.h"
#include "support/frames.h"

namespace fk {
namespace {

using test::ForEachCpuLevel;
using test::GuardedBuffer;
using test::RandomBytes;

// ---- shared helpers -------------------------------------------------------------

TEST(EffectHelpers, ConversionsToInt32) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Range is judged after truncation: 2147483647.9 cuts to INT32_MAX and still fits, and
  // -2147483648.9 cuts to INT32_MIN, while 2147483648.0 and -2147483649.0 are the first whole
  // values outside on either side. NaN and the infinities share the INT32_MIN result, which later
  // saturates to byte 0 in the contrast rules.
  EXPECT_EQ(TruncToInt32(-1.9), -1);
  EXPECT_EQ(TruncToInt32(2147483647.9), INT32_MAX);
  EXPECT_EQ(TruncToInt32(-2147483648.9), INT32_MIN);
  for (const double bad : {kNan, kInf, -kInf, 2147483648.0, -2147483649.0, 1e300})
    EXPECT_EQ(TruncToInt32(bad), INT32_MIN) << bad;
  EXPECT_EQ(TruncToInt32(-2.75f), -2);
  // Floats just below 2^31 are 128 apart, so 2147483520 is the largest one that fits. Below -2^31
  // the spacing is 256, which makes -2147483904 the first float too small to convert.
  EXPECT_EQ(TruncToInt32(2147483520.0f), 2147483520);
  for (const float bad : {float(kNan), float(kInf), -float(kInf), 2147483648.0f, -2147483904.0f})
    EXPECT_EQ(TruncToInt32(bad), INT32_MIN) << bad;
  // Ties go to the even neighbour, so 0.5 gives 0 but 1.5 and 2.5 both give 2. 8388607.5 is the
  // largest float that still has a fractional part, and its tie rounds up to the even 8388608.
  const std::pair<float, int32_t> rounded[] = {
      {0.5f, 0},       {1.5f, 2},     {2.5f, 2},       {-0.5f, 0},   {-1.5f, -2},
      {-129.5f, -130}, {129.5f, 130}, {126.996f, 127}, {-2.49f, -2}, {8388607.5f, 8388608}};
  for (const auto& [v, want] : rounded) EXPECT_EQ(RoundHalfEvenToInt32(v), want) << v;
  EXPECT_EQ(RoundHalfEvenToInt32(float(kNan)), INT32_MIN);
  EXPECT_EQ(RoundHalfEvenToInt32(2147483648.0f), INT32_MIN);
}

// The new threads matter: earlier tests may have moved the main thread's generator. From state 1
// the first step gives 214013 + 2531011 = 2745024, and its bits from 16 up are 41; from state 0
// the step gives 2531011, whose upper bits are 38.
TEST(EffectHelpers, ThreadGeneratorStartsAtOneOnEveryThread) {
  std::vector<int32_t> first, again;
  std::thread([&] {
    for (int i = 0; i < 3; ++i) first.push_back(ThreadRand());
    ThreadSrand(0);
    again.push_back(ThreadRand());
  }).join();
  EXPECT_EQ(first, (std::vector<int32_t>{41, 18467, 6334}));
  EXPECT_EQ(again, (std::vector<int32_t>{38}));
  std::thread([&] { EXPECT_EQ(ThreadRand(), 41) << "a new thread starts from 1 again"; }).join();
}

// ---- plain references ---------------------------------------------------------------

enum class Effect { Contrast, Lightness, Darkness, Saturation, ColorNoise, MonoNoise };

// round to nearest even, 0x80000000 for what int32 cannot hold.
int32_t Cvt(float v) {
  // The range test is written as a negated conjunction so that NaN, which fails both comparisons,
  // also takes the INT32_MIN branch. Testing for v below or above the limits instead would let NaN
  // reach nearbyint and an undefined cast.
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
  return int32_t(std::nearbyint(v));
}
// Sat16 and Sat8 clamp, whereas Add16 wraps at 16 bits. The difference is visible: Add16(32767,
// 128) is 32895, which wraps to -32641 and then saturates to byte 0 instead of 255.
int32_t Sat16(int64_t v) { return int32_t(std::clamp<int64_t>(v, -32768, 32767)); }
uint8_t Sat8(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }
int32_t Add16(int32_t a, int32_t b) { return int16_t(uint16_t(a + b)); }

// The four generator states of the vector noise, held by the model apart from the exports' own
// copy so that both can be advanced and then compared.
struct Lanes {
  uint32_t s[4];
};

// Sixteen noise bytes from four steps of four independent generators, advancing the caller's
// lanes. Each 15-bit draw is scaled to 0..amount, rounded and saturated, so a negative amount
// gives zeros and a large one piles up at 255.
std::array<uint8_t, 16> NoiseBytes(Lanes& lanes, int32_t amount) {
  static constexpr uint32_t kMul[4] = {214013, 17405, 214013, 69069},
                            kInc[4] = {2531011, 10395331, 13737667, 1};
  const float k = float(amount) / 32767.0f;
  uint8_t step[4][4];
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 4; ++i) {
      lanes.s[i] = lanes.s[i] * kMul[i] + kInc[i];
      step[t][i] = Sat8(Sat16(Cvt(float((lanes.s[i] >> 16) & 0x7FFF) * k)));
    }
  std::array<uint8_t, 16> out{};
  // The steps land in the output with neighbours swapped: the second step fills bytes 0..3 and the
  // first fills bytes 4..7. From zero lanes at amount 255 the first step draws 38, 158, 209 and 0,
  // which scale to 0, 1, 2 and 0 and appear at bytes 4..7.
  const int order[4] = {1, 0, 3, 2};
  for (int q = 0; q < 4; ++q)
    for (int i = 0; i < 4; ++i) out[size_t(4 * q + i)] = step[order[q]][i];
  return out;
}

// The model's copy of the thread generator: the state is the full 32 bits with wrapping
// arithmetic, and a draw is its bits 16..30, so 0..32767.
struct Rand {
  uint32_t x;
  int32_t Next() {
    x = x * 214013u + 2531011u;
    return int32_t((x >> 16) & 0x7FFF);
  }
};

// The effect on a packed frame by the rules as stated, with the path chosen
// by the width; rand and lanes are the generators' states, in and out.
struct Reference {
  Effect effect;
  int32_t amount;
  uint32_t rand = 1;
  Lanes lanes{};

  void Run(std::vector<uint8_t>& f, int32_t width, int32_t height) {
    // The reseeding comes before the size check, so a call with width 0 or -4 leaves the generator
    // at 0 as well, since -4 % 4 is 0. Swapping these two lines would change the state the model
    // expects after an empty frame.
    if (effect == Effect::ColorNoise && width % 4 == 0) rand = 0;
    if (width < 1 || height < 1) return;
    const int64_t n = int64_t(width) * height;
    // Blocks run through the packed pixels without regard to rows. A 4x5 frame has 20 pixels: 20 /
    // 16 * 16 = 16 go through Block and the last 4 through Tail. At other widths blocks is 0 and
    // every pixel takes the scalar rule.
    const int64_t blocks = width % 4 == 0 ? n / 16 * 16 : 0;
    const int32_t a = amount;
    Rand r{rand};
    for (int64_t b = 0; b < blocks; b += 16) Block(&f[size_t(3 * b)]);
    for (int64_t p = blocks; p < n; ++p) {
      uint8_t* px = &f[size_t(3 * p)];
      if (width % 4 == 0)
        Tail(px, r);
      else
        Scalar(px, r);
    }
    rand = r.x;
    (void)a;
  }

  // One pixel by the integer or double-precision rule. Besides odd widths, Tail sends lightness,
  // darkness and saturation here, so for those three effects the tail of a vector frame equals the
  // scalar path.
  void Scalar(uint8_t* px, Rand& r) const {
    const int32_t a = amount;
    switch (effect) {
      case Effect::Contrast: {
        if (a == 0) return;
        // Amount 10 gives 265 * 259 / (249 * 255), about 1.081; byte 200 becomes 72 * 1.081 + 128
        // = 205.8, cut to 205. At 259 the divisor is zero: byte 200 gives infinity and byte 128
        // gives 0 times infinity, a NaN, and both convert to INT32_MIN and end as 0.
        const double f = (double(a) + 255) * 259 / ((259 - double(a)) * 255);
        for (int k = 0; k < 3; ++k) px[k] = Sat8(TruncToInt32(f * (px[k] - 128) + 128));
        return;
      }
      case Effect::Lightness:
        // Amounts below 1 change nothing and those above 255 act as 255. The division truncates
        // the gain: byte 2 at amount 128 gains 253 * 128 / 255 = 126 and becomes 128, where Block
        // rounds the same gain to 127.
        if (a >= 1)
          for (int k = 0; k < 3; ++k) px[k] = uint8_t(px[k] + (255 - px[k]) * std::min(a, 255) / 255);
        return;
      case Effect::Darkness:
        if (a >= 1)
          for (int k = 0; k < 3; ++k) px[k] = uint8_t(px[k] - px[k] * std::min(a, 255) / 255);
        return;
      case Effect::Saturation: {
        if (a == 255) return;
        const int32_t m = (px[0] + px[1] + px[2]) / 3;
        // The cast to uint8_t wraps and does not clamp. For the pixel 0, 0, 255 at amount 510 the
        // mean is 85, so byte 2 is 85 + 340 = 425, stored as 169, and byte 0 is 85 - 170 = -85,
        // stored as 171. The 64-bit product keeps large amounts from overflowing.
        for (int k = 0; k < 3; ++k) px[k] = uint8_t(m + int64_t(px[k] - m) * a / 255);
        return;
      }
      // Bytes are drawn from index 2 down to 0, and this order decides which draw each channel
      // gets. The modulus is formed in 64 bits so that INT32_MAX + 1 does not overflow. An amount
      // of -1 would make it zero, so the callers of this model leave that amount out and a
      // separate test covers it.
      case Effect::ColorNoise:
        if (a != 0)
          for (int k = 2; k >= 0; --k) px[k] = uint8_t(px[k] + r.Next() % (int64_t(a) + 1) - a / 2);
        return;
      case Effect::MonoNoise:
        if (a != 0) {
          const int64_t d = r.Next() % (int64_t(a) + 1) - a / 2;
          for (int k = 2; k >= 0; --k) px[k] = uint8_t(px[k] + d);
        }
        return;
    }
  }

  // The last pixels of a vector-width frame. Contrast is done in single precision with truncation,
  // and noise is clamped to 0..255 before it is added, so the tail gets brighter or stays as it
  // is; at amount 50 a draw of 10 gives -15, which counts as 0.
  void Tail(uint8_t* px, Rand& r) const {
    const int32_t a = amount;
    const auto clamped = [&] { return std::clamp<int64_t>(r.Next() % (int64_t(a) + 1) - a / 2, 0, 255); };
    switch (effect) {
      case Effect::Contrast: {
        if (a == 0) return;
        // The sum with 255 is formed unsigned so that amounts near INT32_MAX wrap instead of
        // overflowing a signed int, which would be undefined behaviour.
        const float f = float(int32_t(uint32_t(a) + 255u)) * 259.0f / ((259.0f - float(a)) * 255.0f);
        for (int k = 0; k < 3; ++k) px[k] = Sat8(TruncToInt32(float(px[k] - 128) * f + 128.0f));
        return;
      }
      case Effect::ColorNoise:
        // Each byte calls clamped() anew, drawing in the order 0, 1, 2, the reverse of the scalar
        // path. The sum then saturates instead of wrapping.
        if (a != 0)
          for (int k = 0; k < 3; ++k) px[k] = Sat8(px[k] + clamped());
        return;
      case Effect::MonoNoise:
        if (a != 0) {
          const int64_t d = clamped();
          for (int k = 0; k < 3; ++k) px[k] = Sat8(px[k] + d);
        }
        return;
      default:
        return Scalar(px, r);
    }
  }

  // Sixteen packed pixels by the vector rule, which rounds to nearest even where Tail and Scalar
  // truncate. It is not const because the noise effects advance the lanes, so blocks must be
  // processed in frame order.
  void Block(uint8_t* p) {
    const int32_t a = amount;
    switch (effect) {
      case Effect::Contrast: {
        if (a == 0) return;
        const float f = float(int32_t(uint32_t(a) + 255u)) * 259.0f / ((259.0f - float(a)) * 255.0f);
        // The order clamp, wrapping add, clamp is part of the rule. At amount 258 the factor is
        // about 521, so byte 255 gives 127 * 521, clamped to 32767; adding 128 wraps it negative
        // and the byte ends as 0, while Tail gives 255. At amount 10, byte 200 gives 78 + 128 =
        // 206 against 205 in the tail.
        for (int i = 0; i < 48; ++i) p[i] = Sat8(Add16(Sat16(Cvt(float(p[i] - 128) * f)), 128));
        return;
      }
      case Effect::Lightness:
        if (a >= 1)
          for (int i = 0; i < 48; ++i)
            p[i] = Sat8(p[i] + Sat8(Cvt(float(255 - p[i]) * (float(std::min(a, 255)) / 255))));
        return;
      case Effect::Darkness:
        if (a >= 1)
          for (int i = 0; i < 48; ++i)
            p[i] = Sat8(p[i] - Sat8(Cvt(float(p[i]) * (float(std::min(a, 255)) / 255))));
        return;
      case Effect::Saturation: {
        if (a == 255) return;
        const float k = float(a) / 255;
        for (int i = 0; i < 16; ++i) {
          uint8_t* px = p + 3 * i;
          // The mean is a rounded float product, not the truncated division of Scalar. Unlike
          // there, the result saturates: byte 255 of the pixel 0, 0, 255 at amount 510 reaches 425
          // and is stored as 255, and the zero bytes fall to -85 and are stored as 0.
          const int32_t m = Cvt(float(px[0] + px[1] + px[2]) * 0.33333334f);
          for (int c = 0; c < 3; ++c) px[c] = Sat8(Add16(m, Sat16(Cvt(float(px[c] - m) * k))));
        }
        return;
      }
      case Effect::ColorNoise:
        if (a != 0)
          for (int c = 0; c < 3; ++c) {
            // Each channel takes its own sixteen bytes, so a block of colour noise advances the
            // lanes by twelve steps and a block of mono noise by four.
            const std::array<uint8_t, 16> g = NoiseBytes(lanes, a);
            // Half the amount is reduced to one byte before the subtraction, so amount 1000
            // subtracts 500 & 0xFF = 244 and adds at most 11. Negative differences become 0, so
            // block noise brightens or does nothing.
            for (int i = 0; i < 16; ++i)
              p[3 * i + c] = Sat8(p[3 * i + c] + std::max(0, g[size_t(i)] - (a / 2 & 0xFF)));
          }
        return;
      case Effect::MonoNoise:
        if (a != 0) {
          const std::array<uint8_t, 16> g = NoiseBytes(lanes, a);
          // Index i / 3 gives the three bytes of a pixel the same noise byte, which keeps the
          // noise free of colour.
          for (int i = 0; i < 48; ++i) p[i] = Sat8(p[i] + std::max(0, g[size_t(i / 3)] - (a / 2 & 0xFF)));
        }
        return;
    }
  }
};

void RunExport(Effect e, uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  switch (e) {
    case Effect::Contrast:
      return EffectContrast(frame, width, height, amount);
    case Effect::Lightness:
      return EffectLightness(frame, width, height, amount);
    case Effect::Darkness:
      return EffectDarkness(frame, width, height, amount);
    case Effect::Saturation:
      return EffectSaturation(frame, width, height, amount);
    case Effect::ColorNoise:
      return EffectColorNoise(frame, width, height, amount);
    case Effect::MonoNoise:
      return EffectMonoNoise(frame, width, height, amount);
  }
}

const char* Name(Effect e) {
  static const char* const kNames[] = {"contrast",   "lightness",    "darkness",
                                       "saturation", "colour noise", "mono noise"};
  // The enumerator's value is the index, so the names must stay in the order in which Effect
  // declares them.
  return kNames[int(e)];
}

// Runs the export on a guarded copy of `frame` from known generator states
// and checks bytes, guards and the states left, against the reference.
void CheckAgainstReference(Effect e, int32_t amount, const std::vector<uint8_t>& frame, int32_t width,
                           int32_t height) {
  SCOPED_TRACE(::testing::Message() << Name(e) << " " << amount << ", " << width << "x" << height);
  // Both sides must start from the same states: thread generator 7 and lanes 1, 2, 3, 4. The lanes
  // are copied out before Run, because Run advances the ones inside ref and the export has to be
  // given the starting values.
  Reference ref{e, amount, 7, {{1, 2, 3, 4}}};
  const Lanes start = ref.lanes;
  std::vector<uint8_t> want = frame;
  ref.Run(want, width, height);

  GuardedBuffer got(frame.size());
  got.assign(frame);
  ThreadSrand(7);
  StoreSimdNoiseState(SimdNoiseLanes{{start.s[0], start.s[1], start.s[2], start.s[3]}});
  RunExport(e, got.data(), width, height, amount);
  ASSERT_TRUE(got.Intact());
  const std::vector<uint8_t> bytes = got.bytes();
  for (size_t i = 0; i < bytes.size(); ++i)
    ASSERT_EQ(int(bytes[i]), int(want[i])) << "pixel " << i / 3 << " byte " << i % 3;
  // Comparing the final states catches an export that draws too often, too seldom or reseeds at
  // the wrong moment, even when the frame bytes happen to agree.
  EXPECT_EQ(ThreadRandState(), ref.rand);
  const SimdNoiseLanes lanes = LoadSimdNoiseState();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lanes.s[i], ref.lanes.s[i]) << "lane " << i;
}

// ---- every path, width and level against the rules ---------------------------------

TEST(ColourEffects, FollowTheRulesOfTheirPathAtEveryWidthAndLevel) {
  // The amounts sit on both sides of each change of rule: contrast 258 wraps in 16 bits and 259
  // divides by zero, lightness 255 and 1000 meet the upper clamp, and saturation 255 is the amount
  // that leaves the frame as it is.
  const std::vector<std::pair<Effect, std::vector<int32_t>>> cases = {
      {Effect::Contrast, {0, 10, 128, 255, -255, 258, 259, 300, -100000, INT32_MAX, INT32_MIN}},
      {Effect::Lightness, {0, 1, 128, 254, 255, 1000, -3}},
      {Effect::Darkness, {0, 1, 128, 255, INT32_MAX, INT32_MIN}},
      {Effect::Saturation, {0, 100, 254, 255, 256, 510, -300, 40000}},
      {Effect::ColorNoise, {0, 1, 2, 255, 256, 1000, -10, INT32_MAX, INT32_MIN}},
      {Effect::MonoNoise, {0, 1, 2, 255, 256, 1000, -10, INT32_MAX, INT32_MIN}},
  };
  // With heights 1 and 3 these widths give vector frames of each shape: 4x3 has 12 pixels and is
  // all tail, 16x1 is one block without a tail, and 20x1 is one block and 4 tail pixels.
  const int32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 20, 33, 1920, 1921};
  ForEachCpuLevel([&](int) {
    for (const auto& [effect, amounts] : cases)
      for (const int32_t width : widths)
        for (const int32_t height : {1, 3}) {
          const std::vector<uint8_t> frame =
              RandomBytes(size_t(3 * width * height), uint32_t(width * 7 + height));
          for (const int32_t amount : amounts) CheckAgainstReference(effect, amount, frame, width, height);
        }
  });
}

// A frame holding every byte value in every channel.
std::vector<uint8_t> AllValues(int32_t pixels) {
  std::vector<uint8_t> f(size_t(3 * pixels));
  for (size_t i = 0; i < f.size(); ++i) f[i] = uint8_t(i * 7 + i / 3);
  return f;
}

// ---- long runs: the integer forms found per call ------------------------------------

// 342 blocks of 16 pixels, over kFitMinBytes: long enough for the integer
// forms.
constexpr int32_t kLongWidth = 32, kLongHeight = 171;
// 32 * 171 is 5472 pixels, or 16416 bytes, all of them in whole blocks. If the threshold grows
// past that, the build stops here, so the long-run test cannot quietly fall back to testing short
// runs.
static_assert(3 * kLongWidth * kLongHeight / 16 * 16 >= kFitMinBytes);

TEST(ColourEffectForms, EveryToneAmountHasALine) {
  for (const bool lighten : {true, false})
    for (const int32_t bias : {0, 127})
      for (int32_t amount = 1; amount <= 255; ++amount)
        EXPECT_TRUE(ToneLine(lighten, amount, bias).has_value())
            << (lighten ? "lightness " : "darkness ") << amount << " bias " << bias;
}

TEST(ColourEffectForms, ContrastAndSaturationFormsCoverTheUsualRange) {
  for (int32_t contrast = -300; contrast <= 254; ++contrast) {
    // Contrast 0 leaves the effects before any factor is used, so it needs no form. For the other
    // amounts the table holds the block result of all 256 byte values, and the fit has to exist
    // for that whole table.
    if (contrast == 0) continue;
    const float factor = ContrastFactorF(contrast);
    ByteTable table;
    for (int32_t v = 0; v < 256; ++v) table[size_t(v)] = ContrastBlockByte(uint8_t(v), factor);
    EXPECT_TRUE(FitByteLine(table, std::fabs(double(factor))).has_value()) << "contrast " << contrast;
  }
  // Contrasts from 255 on (a step, a wrap or an infinite factor) keep the
  // single-precision rule.
  for (const int32_t contrast : {255, 258, 259}) {
    const float factor = ContrastFactorF(contrast);
    ByteTable table;
    for (int32_t v = 0; v < 256; ++v) table[size_t(v)] = ContrastBlockByte(uint8_t(v), factor);
    EXPECT_FALSE(FitByteLine(table, std::fabs(double(factor))).has_value()) << "contrast " << contrast;
  }
  // The form depends on the factor amount / 255 alone, so it is looked up without a table. This
  // range is wider than the amounts replayed below at a step of 3, and the huge factor after it
  // shows that the lookup can also refuse.
  for (int32_t saturation = -2000; saturation <= 2000; ++saturation)
    EXPECT_TRUE(FitProduct(float(saturation) / 255.0f).has_value()) << "saturation " << saturation;
  EXPECT_FALSE(FitProduct(float(INT32_MAX) / 255.0f).has_value());
}

TEST(ColourEffectForms, LongRunsGiveTheRulesBytesAtEveryLevel) {
  // Every byte value in every channel, and the pixels farthest from their
  // means, for the tone effects and contrast; random pixels and the extremes
  // for saturation.
  std::vector<uint8_t> all = AllValues(kLongWidth * kLongHeight);
  const uint8_t extremes[][3] = {{255, 0, 0},   {0, 255, 255}, {0, 0, 255},
                                 {255, 255, 0}, {0, 0, 0},     {255, 255, 255}};
  for (size_t i = 0; i < std::size(extremes); ++i)
    std::copy(extremes[i], extremes[i] + 3, all.begin() + 3 * i);
  std::vector<uint8_t> random = RandomBytes(all.size(), 17);
  // Byte 300 is the start of pixel 100, so the six extreme pixels, 18 bytes in all, stay aligned
  // to whole pixels. An offset that is not a multiple of 3 would mix their channels and lose the
  // large distances from the mean.
  std::copy(all.begin(), all.begin() + 18, random.begin() + 300);
  std::vector<std::pair<Effect, int32_t>> cases;
  // The range reaches one past each end, so -1 and 0 check that nothing changes and 256 checks the
  // clamp to 255.
  for (int32_t a = -1; a <= 256; ++a) {
    cases.push_back({Effect::Lightness, a});
    cases.push_back({Effect::Darkness, a});
  }
  for (int32_t c = -301; c <= 301; ++c) cases.push_back({Effect::Contrast, c});
  for (const int32_t c : {-100000, 100000, INT32_MIN, INT32_MAX}) cases.push_back({Effect::Contrast, c});
  for (int32_t sat = -600; sat <= 800; sat += 3) cases.push_back({Effect::Saturation, sat});
  for (const int32_t sat : {254, 255, 256, 40000, INT32_MIN, INT32_MAX})
    cases.push_back({Effect::Saturation, sat});
  ForEachCpuLevel([&](int) {
    for (const auto& [effect, amount] : cases)
      CheckAgainstReference(effect, amount, effect == Effect::Saturation ? random : all, kLongWidth,
                            kLongHeight);
  });
}

TEST(ColourNoise, EveryBlockCountAtEveryLevel) {
  // The generator runs batches of one or two blocks: odd and even block
  // counts, with and without tails, long runs, and the amounts that give
  // zeros or saturate.
  const std::vector<uint8_t> frame = RandomBytes(3 * 16 * 71, 23);
  ForEachCpuLevel([&](int) {
    for (const Effect e : {Effect::ColorNoise, Effect::MonoNoise})
      for (const int32_t amount : {1, 40, 255, 256, -10, INT32_MAX})
        for (const int32_t blocks : {1, 2, 3, 4, 5, 7, 8, 9, 33, 70})
          for (const int32_t tailRows : {0, 1}) {
            // Four rows make one block of 16 pixels, and the extra row is a tail of 4. The largest
            // case, 70 blocks and a tail, has 281 rows or 3372 bytes and fits in the 3408 bytes of
            // the random frame.
            const int32_t height = 4 * blocks + tailRows;  // width 4: 4 pixels a row
            const std::vector<uint8_t> f(frame.begin(), frame.begin() + 12 * height);
            CheckAgainstReference(e, amount, f, 4, height);
          }
  });
}

// ---- the stated results of one byte on each path --------------------------------------

// A uniform frame of 20 pixels: width 4 takes the vector path (pixels 0..15
// one block, 16..19 the tail), width 5 the scalar path.
struct PathBytes {
  uint8_t block, tail, scalar;
};
// Returns one channel of a uniform frame as each rule leaves it: pixel 0 for the block, pixel 19
// for the tail, and width 5 for the scalar path. Both frames have 20 pixels, 4x5 and 5x4. The
// check that all scalar pixels agree holds for effects without noise, which are the ones passed
// in.
PathBytes OnEachPath(Effect e, int32_t amount, std::array<uint8_t, 3> pixel, int channel) {
  PathBytes r{};
  for (const int32_t width : {4, 5}) {
    std::vector<uint8_t> f(60);
    for (int i = 0; i < 20; ++i) std::copy(pixel.begin(), pixel.end(), f.begin() + 3 * i);
    std::thread([&] { RunExport(e, f.data(), width, 20 / width, amount); }).join();
    if (width == 4) {
      r.block = f[size_t(channel)];
      r.tail = f[size_t(3 * 19 + channel)];
    } else {
      r.scalar = f[size_t(channel)];
      for (int i = 1; i < 20; ++i) EXPECT_EQ(f[size_t(3 * i + channel)], r.scalar);
    }
  }
  return r;
}

// Contrast 255 has the factor 129.5 exactly, a step around 128. Byte 127 gives -129.5, which the
// block rounds to -130 and shifts to -2, and the tail cuts -1.5 to -1; both end as 0. Byte 129
// passes 255 on each path, and 128 stays put because its distance is 0.
TEST(ColourEffects, StatedResultsOnEachPath) {
  struct Case {
    const char* what;
    Effect effect;
    int32_t amount;
    std::array<uint8_t, 3> pixel;
    int channel;
    PathBytes want;
  } cases[] = {
      {"contrast 255, byte 127", Effect::Contrast, 255, {127, 127, 127}, 0, {0, 0, 0}},
      {"contrast 255, byte 128", Effect::Contrast, 255, {128, 128, 128}, 0, {128, 128, 128}},
      {"contrast 255, byte 129", Effect::Contrast, 255, {129, 129, 129}, 0, {255, 255, 255}},
      {"contrast -255 gives 128", Effect::Contrast, -255, {3, 3, 3}, 0, {128, 128, 128}},
      {"contrast 259: infinite factor", Effect::Contrast, 259, {200, 200, 200}, 0, {0, 0, 0}},
      {"contrast 259 on 128: NaN", Effect::Contrast, 259, {128, 128, 128}, 0, {0, 0, 0}},
      {"contrast 10 on 200", Effect::Contrast, 10, {200, 200, 200}, 0, {206, 205, 205}},
      {"contrast 258 on 255: 16-bit wrap", Effect::Contrast, 258, {255, 255, 255}, 0, {0, 255, 255}},
      {"lightness 128 on 2", Effect::Lightness, 128, {2, 2, 2}, 0, {129, 128, 128}},
      {"lightness 255 gives white", Effect::Lightness, 255, {17, 17, 17}, 0, {255, 255, 255}},
      {"lightness 0 changes nothing", Effect::Lightness, 0, {17, 17, 17}, 0, {17, 17, 17}},
      {"darkness 128 on 253", Effect::Darkness, 128, {253, 253, 253}, 0, {126, 127, 127}},
      {"darkness 255 gives black", Effect::Darkness, 255, {250, 250, 250}, 0, {0, 0, 0}},
      {"saturation 0 gives the mean", Effect::Saturation, 0, {10, 20, 61}, 2, {30, 30, 30}},
      {"saturation 510, red 255", Effect::Saturation, 510, {0, 0, 255}, 2, {255, 169, 169}},
      {"saturation 510, green of red 255", Effect::Saturation, 510, {0, 0, 255}, 1, {0, 171, 171}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PathBytes got = OnEachPath(c.effect, c.amount, c.pixel, c.channel);
    EXPECT_EQ(int(got.block), int(c.want.block)) << "block";
    EXPECT_EQ(int(got.tail), int(c.want.tail)) << "tail";
    EXPECT_EQ(int(got.scalar), int(c.want.scalar)) << "scalar";
  }
}

TEST(ColourEffects, NoPixelForSizesBelowOne) {
  // (-4, -4) and (INT32_MIN, -1) have positive int32 products; -4 and 0
  // choose the vector paths.
  const std::pair<int32_t, int32_t> sizes[] = {
      {-4, -4}, {0, 5}, {4, 0}, {5, -1}, {-1, 5}, {INT32_MIN, -1}, {INT32_MIN, INT32_MIN}, {-3, -3}};
  const std::vector<uint8_t> original = RandomBytes(96, 5);
  for (const auto& [w, h] : sizes)
    for (const Effect e : {Effect::Contrast, Effect::Lightness, Effect::Darkness, Effect::Saturation,
                           Effect::ColorNoise, Effect::MonoNoise}) {
      GuardedBuffer f(original.size());
      f.assign(original);
      // The lanes start at zero so that a single generator step would show in the check below. The
      // second call passes a null frame, which must not be read when there are no pixels.
      ResetSimdNoiseStateForTesting();
      RunExport(e, f.data(), w, h, 100);
      RunExport(e, nullptr, w, h, 100);
      EXPECT_EQ(f.bytes(), original) << Name(e) << " " << w << "x" << h;
      EXPECT_TRUE(f.Intact());
      const SimdNoiseLanes lanes = LoadSimdNoiseState();
      EXPECT_EQ(lanes.s[0] | lanes.s[1] | lanes.s[2] | lanes.s[3], 0u);
    }
  for (const auto& [w, h] : sizes) {
    GuardedBuffer f(original.size());
    f.assign(original);
    std::vector<uint8_t> scratch(96, 1);
    // The arguments are chosen to be visible if a pixel were touched: threshold -1 inverts every
    // pixel, position 20 past end 10 fades to black, and amount 255 in the last call turns bytes
    // white. The two padded effects report the size error and must leave the scratch at 1.
    EffectBlue(f.data(), w, h);
    EffectFilterRed(f.data(), w, h, 10, 200);
    EffectPosterize(f.data(), w, h, 64);
    EffectSolorize(f.data(), w, h, -1);
    EffectFadeInOut(f.data(), w, h, 0, 10, 20, 0);
    PerfTest(f.data(), w, h, 255);
    EXPECT_EQ(EffectGreyscale(f.data(), w, h, scratch.data()), ippStsSizeErr);
    EXPECT_EQ(EffectInvert(f.data(), w, h, scratch.data()), ippStsSizeErr);
    EXPECT_EQ(f.bytes(), original) << w << "x" << h;
    EXPECT_EQ(scratch, std::vector<uint8_t>(96, 1));
  }
}

// ---- noise generators -------------------------------------------------------------

TEST(ColourNoise, VectorGeneratorFromTheZeroState) {
  ForEachCpuLevel([](int) {
    ResetSimdNoiseStateForTesting();
    uint8_t out[16];
    SimdNoiseBytes(255, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16),
              (std::vector<uint8_t>{60, 66, 18, 0, 0, 1, 2, 0, 19, 36, 136, 134, 165, 246, 119, 56}));
    // Later calls continue the state; amounts outside 0..255 saturate.
    for (const int32_t amount : {255, 100, 0, -5, 256, 100000, INT32_MAX, INT32_MIN}) {
      // The state is read before the call and stepped by the model, so each amount continues from
      // the one before it. Comparing the state afterwards shows that four steps are taken even for
      // amounts whose bytes are all zero.
      const SimdNoiseLanes s = LoadSimdNoiseState();
      Lanes lanes{{s.s[0], s.s[1], s.s[2], s.s[3]}};
      SimdNoiseBytes(amount, out);
      const std::array<uint8_t, 16> want = NoiseBytes(lanes, amount);
      EXPECT_TRUE(std::equal(want.begin(), want.end(), out)) << amount;
      const SimdNoiseLanes after = LoadSimdNoiseState();
      EXPECT_TRUE(std::equal(after.s, after.s + 4, lanes.s));
    }
  });
}

TEST(ColourNoise, AmountMinusOneIsAmountZero) {
  // The same frame, draws and generator state as amount 0, on both paths
  // (width 4: vector with a tail; width 5: scalar).
  for (const Effect e : {Effect::ColorNoise, Effect::MonoNoise})
    for (const int32_t width : {4, 5}) {
      std::vector<int32_t> after[2];
      std::vector<uint8_t> frames[2];
      for (int k = 0; k < 2; ++k) {
        frames[k] = RandomBytes(60, 3);
        ResetSimdNoiseStateForTesting();
        // Each run gets a new thread, so both begin from the same generator state. The two draws
        // taken after the effect are equal only if amounts 0 and -1 consumed the same number of
        // draws; the modulus amount + 1 would be zero for -1, so no draw may be reduced by it.
        std::thread([&] {
          RunExport(e, frames[k].data(), width, 20 / width, k == 0 ? 0 : -1);
          after[k] = {ThreadRand(), ThreadRand()};
        }).join();
        const SimdNoiseLanes lanes = LoadSimdNoiseState();
        EXPECT_EQ(lanes.s[0] | lanes.s[1] | lanes.s[2] | lanes.s[3], 0u);
      }
      EXPECT_EQ(frames[1], RandomBytes(60, 3)) << Name(e) << " width " << width;
      EXPECT_EQ(after[0], after[1]) << Name(e) << " width " << width;
    }
}

TEST(ColourNoise, VectorColourNoiseReseedsTheThreadGenerator) {
  // 16 pixels: one block, no tail; the thread's generator is left at 0.
  std::thread([] {
    std::vector<uint8_t> f(48, 100);
    EffectColorNoise(f.data(), 4, 4, 50);
    EXPECT_EQ(ThreadRand(), 38);
  }).join();
  // 20 pixels: the 4 tail pixels get the same noise on every call.
  std::thread([] {
    std::vector<uint8_t> a(60, 100), b(60, 100);
    EffectColorNoise(a.data(), 4, 5, 50);
    // The extra draw moves the thread generator between the calls, so equal tails can only come
    // from the reseeding. Comparison starts at byte 48 because the block before it uses the lanes,
    // which carry on from call to call.
    ThreadRand();
    EffectColorNoise(b.data(), 4, 5, 50);
    EXPECT_TRUE(std::equal(a.begin() + 48, a.end(), b.begin() + 48));
  }).join();
}

TEST(ColourNoise, NegativeAmountOnTheVectorPath) {
  // n = -10: blocks unchanged (the generator gives 0), tail bytes gain
  // rand() % -9 + 5, that is 5..13.
  std::vector<uint8_t> f(3 * 4 * 30, 100);
  // 120 pixels make 7 blocks, or 112 pixels, and a tail of 8. The remainder takes the sign of the
  // draw, so % -9 gives 0..8, and subtracting -5 shifts that to 5..13.
  EffectColorNoise(f.data(), 4, 30, -10);
  for (size_t i = 0; i < 3 * 112; ++i) ASSERT_EQ(f[i], 100) << i;
  for (size_t i = 3 * 112; i < f.size(); ++i) {
    EXPECT_GE(f[i], 105) << i;
    EXPECT_LE(f[i], 113) << i;
  }
}

TEST(ColourNoise, MonoNoiseStateCarriesOverFrames) {
  ResetSimdNoiseStateForTesting();
  std::thread([] {
    std::vector<uint8_t> a(60, 0), b(60, 0);
    EffectMonoNoise(a.data(), 4, 5, 255);
    // The state is read between the two calls, and the model then replays the four tail pixels of
    // the second frame with one draw each. As the frame is zero, each stored byte is the clamped
    // noise itself.
    const uint32_t randAfterFirst = ThreadRandState();
    EffectMonoNoise(b.data(), 4, 5, 255);
    EXPECT_FALSE(std::equal(a.begin(), a.begin() + 48, b.begin())) << "block noise differs";
    // The tail of the second frame continues the thread's sequence.
    Rand r{randAfterFirst};
    for (int p = 16; p < 20; ++p) {
      const int v = std::clamp(r.Next() % 256 - 127, 0, 255);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(b[size_t(3 * p + k)], v) << "pixel " << p;
    }
  }).join();
}

TEST(ColourNoise, ScalarNoiseWraps) {
  // Amount 2 adds -1, 0 or 1 to each byte: 255 + 1 wraps to 0, 0 - 1 to 255.
  std::thread([] {
    // Alternating 0 and 255 puts every byte next to the wrap. The new thread starts from a fixed
    // state, so the draws are the same on each run and the count of wrapped bytes does not depend
    // on chance.
    std::vector<uint8_t> f(3 * 5 * 40);
    for (size_t i = 0; i < f.size(); ++i) f[i] = i % 2 ? 255 : 0;
    const std::vector<uint8_t> before = f;
    EffectColorNoise(f.data(), 5, 40, 2);
    int wrapped = 0;
    for (size_t i = 0; i < f.size(); ++i) {
      // The difference is taken modulo 256, so a wrap from 255 to 0 counts as 1 and one from 0 to
      // 255 as 255, the same as an ordinary change by one.
      const int d = (f[i] - before[i] + 256) % 256;
      EXPECT_TRUE(d == 0 || d == 1 || d == 255) << i;
      wrapped += (before[i] == 255 && f[i] == 0) || (before[i] == 0 && f[i] == 255);
    }
    EXPECT_GT(wrapped, 0);
  }).join();
}

// ---- the effects without a vector path ------------------------------------------

// Runs `effect` at every level on frames of several widths (tails of every
// register width included) and checks every pixel by `rule`.
template <typename Effect, typename Rule>
void CheckPerPixel(const char* what, Effect effect, Rule rule) {
  SCOPED_TRACE(what);
  ForEachCpuLevel([&](int) {
    for (const int32_t width : {1, 2, 3, 4, 5, 7, 16, 31, 33, 97, 1921})
      for (const int32_t height : {1, 2}) {
        const std::vector<uint8_t> original = AllValues(width * height);
        GuardedBuffer f(original.size());
        f.assign(original);
        effect(f.data(), width, height);
        ASSERT_TRUE(f.Intact());
        for (int32_t p = 0; p < width * height; ++p) {
          // The rule edits a copy of the original pixel in place, so it can read all three old
          // channels and the expected value does not depend on the effect's output. Inside this
          // template, Effect is the type of the callable and not the enum.
          std::array<uint8_t, 3> want{original[size_t(3 * p)], original[size_t(3 * p + 1)],
                                      original[size_t(3 * p + 2)]};
          rule(want);
          for (int k = 0; k < 3; ++k)
            ASSERT_EQ(int(f[size_t(3 * p + k)]), int(want[size_t(k)]))
                << "width " << width << " pixel " << p << " byte " << k;
        }
      }
  });
}

TEST(ColourEffects, KeepOneChannel) {
  // The lambdas fix the byte order within a pixel: blue at 0, green at 1, red at 2.
  CheckPerPixel("blue", EffectBlue, [](auto& p) { p[1] = p[2] = 0; });
  CheckPerPixel("green", EffectGreen, [](auto& p) { p[0] = p[2] = 0; });
  CheckPerPixel("red", EffectRed, [](auto& p) { p[0] = p[1] = 0; });
}

TEST(ColourEffects, BandFilters) {
  // Both limits are exclusive: 100 and 101 let nothing through, 100 and 102 let 101 through, and a
  // lower limit above the upper one passes nothing.
  struct Case {
    uint8_t lower, upper;
  } cases[] = {{0, 255}, {100, 101}, {100, 102}, {200, 10}, {37, 180}, {255, 255}};
  for (const Case& c : cases) {
    const auto rule = [&](int channel) {
      return [=](std::array<uint8_t, 3>& p) {
        // The value is saved first, because the next line clears the whole pixel, the tested
        // channel included.
        const uint8_t v = p[size_t(channel)];
        p = {0, 0, 0};
        p[size_t(channel)] = c.lower < v && v < c.upper ? 255 : 0;
      };
    };
    CheckPerPixel(
        "blue", [&](uint8_t* f, int32_t w, int32_t h) { EffectFilterBlue(f, w, h, c.lower, c.upper); },
        rule(0));
    CheckPerPixel(
        "green", [&](uint8_t* f, int32_t w, int32_t h) { EffectFilterGreen(f, w, h, c.lower, c.upper); },
        rule(1));
    CheckPerPixel(
        "red", [&](uint8_t* f, int32_t w, int32_t h) { EffectFilterRed(f, w, h, c.lower, c.upper); },
        rule(2));
  }
  // Limits 0 and 255: bytes 1..254 pass, 0 and 255 do not.
  std::vector<uint8_t> f = {0, 9, 9, 1, 9, 9, 254, 9, 9, 255, 9, 9};
  EffectFilterBlue(f.data(), 4, 1, 0, 255);
  EXPECT_EQ(f, (std::vector<uint8_t>{0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0}));
}

TEST(ColourEffects, Posterize) {
  for (const int32_t level :
       {1, 2, 3, 7, 64, 128, 255, 256, 1000, -1, -3, -64, -255, -256, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(::testing::Message() << "level " << level);
    CheckPerPixel(
        "posterize", [&](uint8_t* f, int32_t w, int32_t h) { EffectPosterize(f, w, h, level); },
        [&](std::array<uint8_t, 3>& p) {
          // Quotient and level are each reduced modulo 256 with their sign kept, so for level -3
          // byte 10 gives -3 * -3 = 9. Levels whose size exceeds 255 give a quotient of 0, and so
          // black.
          for (uint8_t& v : p) v = uint8_t(int32_t(v / level) % 256 * (level % 256));
        });
  }
  std::vector<uint8_t> f = {0, 63, 64, 127, 128, 191, 192, 255, 100, 200, 30, 70};
  EffectPosterize(f.data(), 4, 1, 64);
  EXPECT_EQ(f, (std::vector<uint8_t>{0, 0, 64, 64, 128, 128, 192, 192, 64, 192, 0, 64}));
  const std::vector<uint8_t> before = f;
  // Level 0 cannot be divided by, so the effect has to leave the frame as it is.
  EffectPosterize(f.data(), 4, 1, 0);
  EXPECT_EQ(f, before) << "level 0";
  EffectPosterize(f.data(), 4, 1, 256);
  EXPECT_EQ(f, std::vector<uint8_t>(12, 0)) << "level 256";
}

TEST(ColourEffects, Solarize) {
  for (const int32_t threshold : {-1, INT32_MIN, 1, 84, 85, 127, 254, 255, INT32_MAX}) {
    SCOPED_TRACE(::testing::Message() << "threshold " << threshold);
    CheckPerPixel(
        "solarize", [&](uint8_t* f, int32_t w, int32_t h) { EffectSolorize(f, w, h, threshold); },
        [&](std::array<uint8_t, 3>& p) {
          // The mean is truncated and the comparison strict: a sum of 256 has mean 85, so the
          // pixel is inverted at threshold 84 and kept at 85. At -1 every pixel is inverted, at
          // 255 none.
          if ((p[0] + p[1] + p[2]) / 3 > threshold)
            for (uint8_t& v : p) v = uint8_t(255 - v);
        });
  }
  // Threshold 0 changes nothing, although most means exceed it.
  CheckPerPixel(
      "solarize 0", [](uint8_t* f, int32_t w, int32_t h) { EffectSolorize(f, w, h, 0); }, [](auto&) {});
}

TEST(ColourEffects, Greyscale) {
  // Rows padded to 4 bytes: width 5 has 15 pixel bytes and 1 pad byte.
  for (const int32_t width : {1, 5, 16, 17, 40, 1921}) {
    const int32_t height = 3, step = (3 * width + 3) / 4 * 4;
    const std::vector<uint8_t> original = RandomBytes(size_t(step * height), uint32_t(width));
    ForEachCpuLevel([&](int) {
      GuardedBuffer f(original.size()), scratch(size_t(width * height));
      f.assign(original);
      ASSERT_EQ(EffectGreyscale(f.data(), width, height, scratch.data()), ippStsNoErr);
      ASSERT_TRUE(f.Intact() && scratch.Intact());
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t* p = &original[size_t(y * step + 3 * x)];
          // The weights apply to blue, green and red in that order and 16384 rounds to nearest.
          // They add up to 32769, one more than 2^15, yet white still gives 255: 255 * 32769 +
          // 16384 shifted right by 15 is 255.
          const int grey = (3736 * p[0] + 19235 * p[1] + 9798 * p[2] + 16384) >> 15;
          ASSERT_EQ(scratch[size_t(y * width + x)], grey);
          for (int k = 0; k < 3; ++k) ASSERT_EQ(f[size_t(y * step + 3 * x + k)], grey);
        }
        // The pad bytes belong to the caller and must keep their random values. The scratch has no
        // padding, which is why it is indexed with width and the frame with step.
        for (int32_t b = 3 * width; b < step; ++b)
          ASSERT_EQ(f[size_t(y * step + b)], original[size_t(y * step + b)]);
      }
    });
  }
  std::vector<uint8_t> white(48, 255), scratch(16);
  EffectGreyscale(white.data(), 4, 4, scratch.data());
  EXPECT_EQ(white, std::vector<uint8_t>(48, 255));
  EXPECT_EQ(EffectGreyscale(nullptr, 4, 4, scratch.data()), ippStsNullPtrErr);
  EXPECT_EQ(EffectGreyscale(white.data(), 4, 4, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(white, std::vector<uint8_t>(48, 255));
  // Three bytes per pixel at this width go far beyond int32, so the row length cannot be formed
  // and the size is refused before the small buffers are touched.
  EXPECT_EQ(EffectGreyscale(white.data(), INT32_MAX, 1, scratch.data()), ippStsSizeErr);
}

TEST(ColourEffects, Invert) {
  for (const int32_t width : {1, 5, 16, 17, 1921}) {
    const int32_t height = 3, step = (3 * width + 3) / 4 * 4;
    const std::vector<uint8_t> original = RandomBytes(size_t(step * height), uint32_t(width));
    ForEachCpuLevel([&](int) {
      GuardedBuffer f(original.size()), scratch(size_t(3 * width * height));
      f.assign(original);
      ASSERT_EQ(EffectInvert(f.data(), width, height, scratch.data()), ippStsNoErr);
      ASSERT_TRUE(f.Intact() && scratch.Intact());
      for (int32_t y = 0; y < height; ++y)
        for (int32_t b = 0; b < step; ++b) {
          const uint8_t v = original[size_t(y * step + b)];
          const bool pixel = b < 3 * width;
          ASSERT_EQ(f[size_t(y * step + b)], pixel ? 255 - v : v);
          if (pixel) {
            // Frame rows are step bytes apart and scratch rows 3 * width. At width 5 the second
            // row starts at byte 16 of the frame but at byte 15 of the scratch.
            ASSERT_EQ(scratch[size_t(y * 3 * width + b)], 255 - v);
          }
        }
    });
  }
  // The frame as its own scratch: the fill, the subtraction from itself and
  // the copy leave zeros, as the three steps do.
  std::vector<uint8_t> same = RandomBytes(3 * 8 * 4, 9);
  // Width 8 has rows of 24 bytes without padding, so frame and scratch rows coincide exactly when
  // both are the same buffer.
  EXPECT_EQ(EffectInvert(same.data(), 8, 4, same.data()), ippStsNoErr);
  EXPECT_EQ(same, std::vector<uint8_t>(same.size(), 0));
  // A scratch that starts inside the frame: the three steps one after the
  // other.
  for (const ptrdiff_t shift : {24, 1}) {
    // The buffer has one row more than the 4-row frame: 120 bytes, enough for a 96-byte scratch at
    // the largest shift of 24.
    std::vector<uint8_t> got = RandomBytes(3 * 8 * 5, 10), want = got;
    EXPECT_EQ(EffectInvert(got.data(), 8, 4, got.data() + shift), ippStsNoErr);
    const uint8_t white[3] = {255, 255, 255};
    // White is written first, then the frame is subtracted from it and the result copied back.
    // With overlap, each step reads what the one before has overwritten, so a different order or a
    // merged loop would give other bytes.
    ipp::ippiSet_8u_C3R(white, want.data() + shift, 24, {8, 4});
    ipp::ippiSub_8u_C3IRSfs(want.data(), 24, want.data() + shift, 24, {8, 4}, 0);
    ipp::ippiCopy_8u_C3R(want.data() + shift, 24, want.data(), 24, {8, 4});
    EXPECT_EQ(got, want) << "scratch at frame + " << shift;
  }
  // A null frame: the scratch is filled with 255 and the copy reports -8.
  std::vector<uint8_t> scratch(12, 7);
  EXPECT_EQ(EffectInvert(nullptr, 2, 2, scratch.data()), ippStsNullPtrErr);
  EXPECT_EQ(scratch, std::vector<uint8_t>(12, 255));
  std::vector<uint8_t> f(16, 7);
  // Without a scratch nothing may reach the frame. A 2x2 frame takes 16 bytes, since its 6-byte
  // rows are padded to 8.
  EXPECT_EQ(EffectInvert(f.data(), 2, 2, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(f, std::vector<uint8_t>(16, 7));
}

TEST(ColourEffects, FadeInOut) {
  // 8 pixels of 200 (width 4 would be a vector width: the fade is scalar
  // whatever the width).
  const auto fade = [](int64_t start, int64_t end, int64_t position, int32_t fadeIn) {
    std::vector<uint8_t> f(24, 200);
    EffectFadeInOut(f.data(), 4, 2, start, end, position, fadeIn);
    for (uint8_t v : f) EXPECT_EQ(v, f[0]);
    return int(f[0]);
  };
  EXPECT_EQ(fade(100, 100, 100, 0), 200) << "end = start";
  EXPECT_EQ(fade(100, 100, 150, 1), 200) << "end = start";
  EXPECT_EQ(fade(0, 1000, 0, 0), 200);
  EXPECT_EQ(fade(0, 1000, 1000, 0), 0);
  // Darkness 127 by the scalar rule: 101 (the vector blocks would give 100).
  EXPECT_EQ(fade(0, 1000, 500, 0), 200 - 200 * 127 / 255);
  EXPECT_EQ(fade(0, 1000, 500, 1), 200 - 200 * 127 / 255);
  EXPECT_EQ(fade(0, 1000, -10, 0), 200) << "before start";
  EXPECT_EQ(fade(0, 1000, 5000, 0), 0) << "after end";
  // The product is too large for int32 and converts to INT32_MIN, a darkness below 1, so the frame
  // stays as it was. A position only a little past the end instead gives an amount above 255,
  // which is clamped and ends in black.
  EXPECT_EQ(fade(0, 1, INT64_MAX / 2, 0), 200) << "r * 255 beyond int32";
  EXPECT_EQ(fade(0, 1000, -10, 1), 0) << "before start, fading in";
  EXPECT_EQ(fade(0, 1000, 5000, 1), 200) << "after end, fading in";
  EXPECT_EQ(fade(0, 1, -INT64_MAX / 2, 1), 200) << "(1 - r) * 255 beyond int32";
  // Modulo 2^64 the end lies 20 after the start and the position 10 after it, so the fade is half
  // way, with darkness 127.
  EXPECT_EQ(fade(INT64_MAX - 10, INT64_MIN + 9, INT64_MAX, 0), 200 - 200 * 127 / 255) << "differences wrap";
}

TEST(ColourEffects, PerfTest) {
  std::vector<uint8_t> f = AllValues(16);
  EXPECT_NE(PerfTest(f.data(), 4, 4, 255), 0);
  EXPECT_EQ(f, std::vector<uint8_t>(48, 255));
  // Amount 1: only bytes of value 0 change (to 1), in the first pass.
  f = AllValues(16);
  f[0] = 0;
  std::vector<uint8_t> want = f;
  // At amount 1 the truncated gain (255 - v) / 255 is 1 for byte 0 and 0 for all others. After the
  // first pass no zero is left, so further passes change nothing.
  for (uint8_t& v : want) v = v == 0 ? 1 : v;
  PerfTest(f.data(), 4, 4, 1);
  EXPECT_EQ(f, want);
  EXPECT_NE(PerfTest(nullptr, 0, 0, 1), 0);
}

TEST(ColourEffects, NoLevelRunsABuildBelowSse41) {
  for (int level = 0; level < 5; ++level) {
    // The slots are compared by function address, so a slot filled with a lower build fails here
    // even on a processor that would not select that level.
    EXPECT_EQ(fk::EffectSaturationSimd.entry[level], fk::simd::sse41::EffectSaturationSimd);
    EXPECT_EQ(fk::EffectColorNoiseSimd.entry[level], fk::simd::sse41::EffectColorNoiseSimd);
    EXPECT_EQ(fk::EffectMonoNoiseSimd.entry[level], fk::simd::sse41::EffectMonoNoiseSimd);
    EXPECT_EQ(fk::SimdNoiseBytes.entry[level], fk::simd::sse41::SimdNoiseBytes);
  }
}

}  // namespace
}  // namespace fk
