// The colour effects' vector paths and the kernels of the exact integer
// effects, compiled once per target.
//
// The vector paths see the frame as one run of three-byte pixels: whole
// 16-pixel blocks (48 bytes) by their single-precision rules, the pixels
// after the last whole block by the tail rules. Contrast, lightness and
// darkness treat every byte of the blocks alike, so they run over whole
// registers of any width; on long runs they take the integer line of their
// byte table (fk::FitByteLine, checked on all 256 bytes per call), one
// multiply a 16-bit lane. Saturation spreads each pixel's mean over its bytes
// with byte shuffles and, on long runs, takes its product in 16-bit
// integers where they give the single-precision value for every difference
// that occurs (checked per call). The noise effects run many generator steps
// side by side. The levels below SSE4.1 run the SSE4.1 build of saturation
// and noise.
#include "frame/colour_effects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "common/rows.h"
#include "common/vec.h"
#include "frame/colour_rules.h"
#include "frame/frame.h"
#include "frame/random.h"

namespace FK_SIMD_NS {

namespace {

constexpr int64_t kBlockPixels = 16;

// Pieces of a run that int32 indexes: whole registers of whole pixels.
constexpr int32_t kPiecePixels = 32 << 20;

bool HasPixels(const uint8_t* frame, int32_t width, int32_t height) {
  return frame != nullptr && width >= 1 && height >= 1;
}

// fn(first pixel, pixel count) for the run of `pixels` pixels, in pieces.
template <typename Fn>
void ForEachPiece(uint8_t* frame, int64_t pixels, Fn&& fn) {
  for (int64_t at = 0; at < pixels; at += kPiecePixels)
    fn(frame + 3 * at, int32_t(std::min<int64_t>(kPiecePixels, pixels - at)));
}

// Bytes [0, bytes) of a run, a multiple of 16, through a rule on registers:
// the widest first, 16-byte ones for the rest; in pieces that int32 indexes.
template <typename V, typename Rule>
void RegisterBlocks(uint8_t* p, int32_t x0, int32_t x1, const Rule& rule) {
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) Store(p + x, rule(Load(p + x, V{})));
}
template <typename Rule>
void ForEachRegister(uint8_t* p, int64_t bytes, const Rule& rule) {
  for (int64_t at = 0; at < bytes; at += 3 * int64_t(kPiecePixels)) {
    uint8_t* q = p + at;
    fk::RowWithScalarTail<kWideBytes>(
        int32_t(std::min<int64_t>(3 * int64_t(kPiecePixels), bytes - at)),
        [&](int32_t x0, int32_t x1) { RegisterBlocks<VWide>(q, x0, x1, rule); },
        [&](int32_t x0, int32_t x1) { RegisterBlocks<V128>(q, x0, x1, rule); });
  }
}

// round(float(w) * f) for signed 16-bit lanes w, saturated to int16.
template <typename V, typename F>
V ScaledWords(V w, F f) {
  return Packs32(RoundToInt32(MulF32(ToFloat32(WidenSignedWordsLo(w)), f)),
                 RoundToInt32(MulF32(ToFloat32(WidenSignedWordsHi(w)), f)));
}

// The whole blocks of a pixel run, then its last pixels.
int64_t BlockPixels(int64_t pixels) { return pixels / kBlockPixels * kBlockPixels; }

// Bytes [0, n) of a run through a line (fk::LineByte): whole registers in
// 16-bit lanes (u << 8 against the slope gives (u * slope) >> 8), the last
// bytes one at a time.
template <bool kReversed, bool kSubtract>
void LineRun(uint8_t* p, int64_t n, const fk::ByteLine& line) {
  const int64_t whole = n / 16 * 16;
  const int32_t offset = kSubtract ? -line.offset : line.offset;
  ForEachRegister(p, whole, [&](auto v) {
    using V = decltype(v);
    const V slope = Splat16(V{}, line.slope), add = Splat16(V{}, offset);
    const auto half = [&](V w) {
      const V y = MulhiU16(w, slope);
      return ShiftRight16(kSubtract ? SubsU16(y, add) : AddsU16(y, add), line.shift);
    };
    const V u = kReversed ? Xor(v, Splat8(V{}, 0xFF)) : v;
    return PackUs16(half(UnpackLo8(Zero(V{}), u)), half(UnpackHi8(Zero(V{}), u)));
  });
  for (int64_t i = whole; i < n; ++i) p[i] = fk::LineByte(line, p[i]);
}

void LineBytes(uint8_t* p, int64_t n, const fk::ByteLine& line) {
  if (line.reversed)
    line.offset < 0 ? LineRun<true, true>(p, n, line) : LineRun<true, false>(p, n, line);
  else
    line.offset < 0 ? LineRun<false, true>(p, n, line) : LineRun<false, false>(p, n, line);
}

// floor((x * amount + bias) / 255) for the bytes x, amount 0..255 and bias
// 0..254: the 16-bit t = x * amount + bias stays below 65535, where
// floor(t / 255) = (t + 1 + (t >> 8)) >> 8.
template <typename V>
V ToneWords(V x, int32_t amount, int32_t bias) {
  const V t = Add16(Mullo16(x, Splat16(V{}, amount)), Splat16(V{}, bias));
  return Srli16<8>(Add16(Add16(t, Splat16(V{}, 1)), Srli16<8>(t)));
}

// Bytes [0, n) of lightness, v + floor(((255 - v) * amount + bias) / 255),
// or darkness, v - floor((v * amount + bias) / 255): bias 0 for the scalar
// rules, 127 for the rounded step of the vector blocks (fk::ToneStep). Long
// runs take the rule's line, which every amount and bias has (the tests check
// all of them).
template <bool kLighten>
void ToneRun(uint8_t* p, int64_t n, int32_t amount, int32_t bias) {
  if (n >= fk::kFitMinBytes)
    if (const std::optional<fk::ByteLine> line = fk::ToneLine(kLighten, amount, bias))
      return LineBytes(p, n, *line);
  const int64_t whole = n / 16 * 16;
  ForEachRegister(p, whole, [&](auto v) {
    using V = decltype(v);
    const V x = kLighten ? Xor(v, Splat8(V{}, 0xFF)) : v;
    const V step = PackUs16(ToneWords(WidenLo(x), amount, bias), ToneWords(WidenHi(x), amount, bias));
    return kLighten ? AddsU8(v, step) : SubsU8(v, step);
  });
  for (int64_t i = whole; i < n; ++i) {
    const int32_t step = ((kLighten ? 255 - p[i] : p[i]) * amount + bias) / 255;
    p[i] = uint8_t(kLighten ? p[i] + step : p[i] - step);
  }
}

// The vector path of lightness or darkness: the blocks by the rounded step,
// the tail by the scalar rule.
template <bool kLighten>
void ToneSimd(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  if (!HasPixels(frame, width, height) || amount < 1) return;
  const int32_t a = fk::ToneAmount(amount);
  const int64_t pixels = int64_t(width) * height, blocks = BlockPixels(pixels);
  ToneRun<kLighten>(frame, 3 * blocks, a, 127);
  ToneRun<kLighten>(frame + 3 * blocks, 3 * (pixels - blocks), a, 0);
}

// Byte i of the repeating three-byte pattern in each of three registers.
template <typename V>
void PixelPattern(const uint8_t (&pattern)[3], V (&out)[3]) {
  uint8_t bytes[3 * sizeof(V)];
  for (size_t i = 0; i < sizeof(bytes); ++i) bytes[i] = pattern[i % 3];
  for (int j = 0; j < 3; ++j) out[j] = Load(bytes + j * sizeof(V), V{});
}

// Runs of pixels through a rule on three registers of whole pixels
// (3 * sizeof(V) bytes, sizeof(V) pixels), the rest by the portable rule.
template <typename V, typename Rule>
void PixelRegisterBlocks(uint8_t* p, int32_t x0, int32_t x1, const Rule& rule) {
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    uint8_t* q = p + 3 * x;
    V g[3];
    for (int j = 0; j < 3; ++j) g[j] = Load(q + j * sizeof(V), V{});
    rule(g);
    for (int j = 0; j < 3; ++j) Store(q + j * sizeof(V), g[j]);
  }
}
template <typename Rule, typename Portable>
void ForEachPixelRegisters(uint8_t* frame, int64_t pixels, const Rule& rule, const Portable& portable) {
  ForEachPiece(frame, pixels, [&](uint8_t* p, int32_t n) {
    fk::RowWithScalarTail<kWideBytes>(
        n, [&](int32_t x0, int32_t x1) { PixelRegisterBlocks<VWide>(p, x0, x1, rule); },
        [&](int32_t x0, int32_t x1) { portable(p, x0, x1); });
  });
}

void MaskPixelsPortable(uint8_t* p, int32_t x0, int32_t x1, const uint8_t mask[3]) {
  for (int64_t x = x0; x < x1; ++x)
    for (int k = 0; k < 3; ++k) p[3 * x + k] &= mask[k];
}

void BandFilterPortable(uint8_t* p, int32_t x0, int32_t x1, int32_t channel, uint8_t lower, uint8_t upper) {
  for (int64_t x = x0; x < x1; ++x) {
    uint8_t* px = p + 3 * x;
    const uint8_t c = px[channel];
    px[0] = px[1] = px[2] = 0;
    px[channel] = lower < c && c < upper ? 255 : 0;
  }
}

void SolarizePortable(uint8_t* p, int32_t x0, int32_t x1, int32_t threshold) {
  for (int64_t x = x0; x < x1; ++x) {
    uint8_t* px = p + 3 * x;
    if ((px[0] + px[1] + px[2]) / 3 > threshold)
      for (int k = 0; k < 3; ++k) px[k] = uint8_t(255 - px[k]);
  }
}

#if defined(__SSSE3__)
// The sums b + g + r of a group of 16 pixels a 128-bit lane (LoadGroups3) as
// 16-bit lanes, pixels 0..7 in lo and 8..15 in hi: each of four windows of 4
// pixels spread to (b, g, r, 0) and summed by two multiply-adds.
template <typename V>
struct PixelSums {
  static constexpr int8_t kWindow[16] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};
  const V window = Pattern(V{}, kWindow), byteOnes = Splat8(V{}, 1), wordOnes = Splat16(V{}, 1);

  void operator()(const V (&g)[3], V* lo, V* hi) const {
    const auto sums = [&](V w) { return Madd16(MaddBytes(Shuffle8(w, window), byteOnes), wordOnes); };
    *lo = Packs32(sums(g[0]), sums(AlignBytes<12>(g[1], g[0])));
    *hi = Packs32(sums(AlignBytes<8>(g[2], g[1])), sums(ShiftBytesRight<4>(g[2])));
  }
};

// Pixels whose sum exceeds limit become 255 - v in each byte.
template <typename V>
void SolarizeBlocks(uint8_t* p, int32_t x0, int32_t x1, int32_t limit) {
  const Pixels3<V> px;
  const PixelSums<V> pixelSums;
  const V k = Splat16(V{}, limit);
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    uint8_t* q = p + 3 * int64_t(x);
    V g[3], flip[3], sumLo, sumHi;
    LoadGroups3(q, g);
    pixelSums(g, &sumLo, &sumHi);
    px.Spread(Packs16(CmpGt16(sumLo, k), CmpGt16(sumHi, k)), flip);
    for (int j = 0; j < 3; ++j) g[j] = Xor(g[j], flip[j]);
    StoreGroups3(q, g);
  }
}
#endif

}  // namespace

// ---- vector paths of contrast, lightness and darkness ----------------------

void EffectContrastSimd(uint8_t* frame, int64_t pixelCount, int32_t contrast) {
  if (frame == nullptr || pixelCount < 1 || contrast == 0) return;
  const float factor = fk::ContrastFactorF(contrast);
  const int64_t blocks = BlockPixels(pixelCount);
  // Long runs take the line of the blocks' rule where it has one (every
  // contrast from -300 to 254 has); the rest run the rule in single precision.
  std::optional<fk::ByteLine> line;
  if (3 * blocks >= fk::kFitMinBytes) {
    fk::ByteTable table;
    for (int32_t v = 0; v < 256; ++v) table[size_t(v)] = fk::ContrastBlockByte(uint8_t(v), factor);
    line = fk::FitByteLine(table, std::fabs(double(factor)));
  }
  if (line) {
    LineBytes(frame, 3 * blocks, *line);
  } else {
    ForEachRegister(frame, 3 * blocks, [&](auto v) {
      using V = decltype(v);
      const V c128 = Splat16(V{}, 128);
      const auto f = SplatF32(V{}, factor);
      const V lo = ScaledWords(Sub16(WidenLo(v), c128), f), hi = ScaledWords(Sub16(WidenHi(v), c128), f);
      return PackUs16(Add16(lo, c128), Add16(hi, c128));
    });
  }
  for (int64_t i = 3 * blocks; i < 3 * pixelCount; ++i) frame[i] = fk::ContrastTailByte(frame[i], factor);
}

void EffectLightnessSimd(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  ToneSimd<true>(frame, width, height, amount);
}

void EffectDarknessSimd(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  ToneSimd<false>(frame, width, height, amount);
}

// ---- the exact integer effects ---------------------------------------------

void LightenBytes(uint8_t* frame, int64_t byteCount, int32_t amount) {
  if (frame != nullptr && byteCount >= 1) ToneRun<true>(frame, byteCount, amount, 0);
}

void DarkenBytes(uint8_t* frame, int64_t byteCount, int32_t amount) {
  if (frame != nullptr && byteCount >= 1) ToneRun<false>(frame, byteCount, amount, 0);
}

void MaskPixelBytes(uint8_t* frame, int64_t pixelCount, const uint8_t mask[3]) {
  if (frame == nullptr || mask == nullptr) return;
  const uint8_t kept[3] = {mask[0], mask[1], mask[2]};
  VWide masks[3];
  PixelPattern(kept, masks);
  ForEachPixelRegisters(
      frame, pixelCount,
      [&](VWide(&g)[3]) {
        for (int j = 0; j < 3; ++j) g[j] = And(g[j], masks[j]);
      },
      [&](uint8_t* p, int32_t x0, int32_t x1) { MaskPixelsPortable(p, x0, x1, mask); });
}

void BandFilterPixels(uint8_t* frame, int64_t pixelCount, int32_t channel, uint8_t lower, uint8_t upper) {
  if (frame == nullptr || channel < 0 || channel > 2) return;
  uint8_t kept[3] = {0, 0, 0};
  kept[channel] = 0xFF;
  VWide masks[3];
  PixelPattern(kept, masks);
  const VWide lo = Splat8(VWide{}, lower), hi = Splat8(VWide{}, upper), zero = Zero(VWide{});
  ForEachPixelRegisters(
      frame, pixelCount,
      [&](VWide(&g)[3]) {
        // Zero where v <= lower or v >= upper.
        for (int j = 0; j < 3; ++j)
          g[j] = AndNot(Or(CmpEq8(SubsU8(g[j], lo), zero), CmpEq8(SubsU8(hi, g[j]), zero)), masks[j]);
      },
      [&](uint8_t* p, int32_t x0, int32_t x1) { BandFilterPortable(p, x0, x1, channel, lower, upper); });
}

void PosterizeBytes(uint8_t* frame, int64_t byteCount, int32_t level) {
  if (frame == nullptr || byteCount < 1 || level == 0 || level == 1) return;
  if (level >= 2 && level <= 255) {
    // v / level = (v * m) >> 16 exactly for v < 256 with m = ceil(65536 /
    // level), level below 257.
    const int32_t m = (65536 + level - 1) / level;
    const int64_t whole = byteCount / 16 * 16;
    ForEachRegister(frame, whole, [&](auto v) {
      using V = decltype(v);
      const V mv = Splat16(V{}, m), lv = Splat16(V{}, level);
      return PackUs16(Mullo16(MulhiU16(WidenLo(v), mv), lv), Mullo16(MulhiU16(WidenHi(v), mv), lv));
    });
    for (int64_t x = whole; x < byteCount; ++x) frame[x] = uint8_t(frame[x] / level * level);
    return;
  }
  uint8_t table[256];
  for (int v = 0; v < 256; ++v) table[v] = uint8_t(uint8_t(v / level) * uint8_t(level));
  for (int64_t x = 0; x < byteCount; ++x) frame[x] = table[frame[x]];
}

void SolarizePixels(uint8_t* frame, int64_t pixelCount, int32_t threshold) {
  if (frame == nullptr) return;
#if defined(__SSSE3__)
  // mean > threshold  <=>  sum > 3 * threshold + 2, the limit kept in -1..765.
  const int32_t limit = int32_t(std::clamp<int64_t>(3 * int64_t(threshold) + 2, -1, 765));
  ForEachPiece(frame, pixelCount, [&](uint8_t* p, int32_t n) {
    fk::RowWithScalarTail<kWideBytes>(
        n, [&](int32_t x0, int32_t x1) { SolarizeBlocks<VWide>(p, x0, x1, limit); },
        [&](int32_t x0, int32_t x1) { SolarizePortable(p, x0, x1, threshold); });
  });
#else
  ForEachPiece(frame, pixelCount, [&](uint8_t* p, int32_t n) { SolarizePortable(p, 0, n, threshold); });
#endif
}

void InvertIntoScratch(uint8_t* frame, int32_t frameStep, uint8_t* scratch, int32_t scratchStep,
                       int32_t width, int32_t height) {
  if (frame == nullptr || scratch == nullptr || width < 1 || height < 1 || width > INT32_MAX / 3) return;
  const auto invert = [](uint8_t* f, uint8_t* s, int32_t x0, int32_t x1, auto tag) {
    using V = decltype(tag);
    for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
      const V v = Xor(Load(f + x, V{}), Splat8(V{}, 0xFF));
      Store(s + x, v);
      Store(f + x, v);
    }
  };
  const int32_t n = 3 * width, whole = n / 16 * 16;
  fk::ForEachRow(
      height,
      [&](uint8_t* f, uint8_t* s) {
        fk::RowWithScalarTail<kWideBytes>(
            whole, [&](int32_t x0, int32_t x1) { invert(f, s, x0, x1, VWide{}); },
            [&](int32_t x0, int32_t x1) { invert(f, s, x0, x1, V128{}); });
        for (int32_t x = whole; x < n; ++x) s[x] = f[x] = uint8_t(255 - f[x]);
      },
      fk::Rows{frame, frameStep}, fk::Rows{scratch, scratchStep});
}

// ---- saturation: byte shuffles on SSE4.1 and later builds -------------------

#if FK_SIMD_LEVEL >= FK_TARGET_SSE41

namespace {

// Blocks of 16 pixels a 128-bit lane: each byte m + product(v - m) with the
// pixel's rounded mean m (fk::Mean) spread back to the pixel's bytes, the sum
// a 16-bit add, saturated to 0..255; product(d) gives sat16(round(float(d) *
// k)) for 16-bit lanes d.
template <typename V, typename Product>
void SaturationBlocks(uint8_t* p, int32_t x0, int32_t x1, const Product& product) {
  const PixelWords3<V> words;
  const PixelSums<V> pixelSums;
  const V one = Splat16(V{}, 1), third = Splat16(V{}, 21846);
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    uint8_t* q = p + 3 * int64_t(x);
    V g[3], mLo[3], mHi[3], sumLo, sumHi;
    LoadGroups3(q, g);
    pixelSums(g, &sumLo, &sumHi);
    words.Spread(PackUs16(MulhiU16(Add16(sumLo, one), third), MulhiU16(Add16(sumHi, one), third)), mLo, mHi);
    for (int j = 0; j < 3; ++j)
      g[j] = PackUs16(Add16(mLo[j], product(Sub16(WidenLo(g[j]), mLo[j]))),
                      Add16(mHi[j], product(Sub16(WidenHi(g[j]), mHi[j]))));
    StoreGroups3(q, g);
  }
}

template <typename Product>
void SaturationRun(uint8_t* frame, int64_t pixels, const Product& product) {
  ForEachPiece(frame, pixels, [&](uint8_t* p, int32_t n) {
    fk::RowWithScalarTail<kWideBytes>(
        n, [&](int32_t x0, int32_t x1) { SaturationBlocks<VWide>(p, x0, x1, product); },
        [&](int32_t x0, int32_t x1) { SaturationBlocks<V128>(p, x0, x1, product); });
  });
}

}  // namespace

void EffectSaturationSimd(uint8_t* frame, int32_t width, int32_t height, int32_t saturation) {
  if (!HasPixels(frame, width, height) || saturation == 255) return;
  const int64_t pixels = int64_t(width) * height, blocks = BlockPixels(pixels);
  const float k = float(saturation) / 255.0f;
  // Long runs take the product's 16-bit form where it has one (every
  // saturation from -2000 to 2000 has), the rest single precision.
  const std::optional<fk::ProductLine> line =
      3 * blocks >= fk::kFitMinBytes ? fk::FitProduct(k) : std::nullopt;
  const int32_t whole = line ? line->whole : 0, fraction = line ? line->fraction : 0;
  if (line && whole == 0) {
    SaturationRun(frame, blocks, [=](auto d) { return MulhrsI16(d, Splat16(decltype(d){}, fraction)); });
  } else if (line) {
    SaturationRun(frame, blocks, [=](auto d) {
      using V = decltype(d);
      return Add16(Mullo16(d, Splat16(V{}, whole)), MulhrsI16(d, Splat16(V{}, fraction)));
    });
  } else {
    SaturationRun(frame, blocks, [=](auto d) { return ScaledWords(d, SplatF32(decltype(d){}, k)); });
  }
  for (int64_t i = blocks; i < pixels; ++i) fk::SaturatePixel(frame + 3 * i, saturation);
}

#endif  // FK_SIMD_LEVEL >= FK_TARGET_SSE41

// ---- noise: byte shuffles on SSE4.1 and later builds --------------------------

#if FK_SIMD_LEVEL >= FK_TARGET_SSE41

namespace {

// The four-lane generator: per step s = s * multiplier + increment in lane i,
// value round(float((s >> 16) & 0x7FFF) * amount / 32767) saturated to
// 0..255. A call takes four steps and gives the values of its steps 2, 1, 4
// and 3, four lanes each.
constexpr uint32_t kNoiseMultipliers[4] = {214013, 17405, 214013, 69069};
constexpr uint32_t kNoiseIncrements[4] = {2531011, 10395331, 13737667, 1};
constexpr int kCallSteps[4] = {2, 1, 4, 3};  // the step of each quarter of a call's bytes

// n steps of lane i as one map s -> a * s + c (mod 2^32).
struct Affine {
  uint32_t a, c;
};
constexpr Affine LaneSteps(int lane, uint64_t n) {
  Affine all{1, 0}, power{kNoiseMultipliers[lane], kNoiseIncrements[lane]};
  for (; n != 0; n >>= 1) {
    if (n & 1) all = {power.a * all.a, power.a * all.c + power.c};
    power = {power.a * power.a, power.a * power.c + power.c};
  }
  return all;
}

fk::SimdNoiseLanes Advanced(fk::SimdNoiseLanes state, uint64_t steps) {
  for (int i = 0; i < 4; ++i) {
    const Affine m = LaneSteps(i, steps);
    state.s[i] = m.a * state.s[i] + m.c;
  }
  return state;
}

// Where a batch of calls puts its values: byte f of the batch is byte `byte`
// of call `call` of the batch.
struct NoiseSource {
  int call, byte;
};
// The calls one after the other, each in its own byte order.
constexpr NoiseSource CallOrder(int f) { return {f / 16, f % 16}; }
// Colour noise in frame order: the batch's blocks of 16 pixels one after the
// other, each with three calls (its blue, green and red planes).
constexpr NoiseSource PlaneOfFrameByte(int f) {
  const int block = f / 48, q = f % 48;
  return {3 * block + q % 3, q / 3};
}

// The generator over a run of calls, a batch of calls at a time, its values
// straight in the byte order that the effect adds them in. Each 32-bit
// element of the kStates state registers follows one lane of the generator
// through one step of the batch, and all advance by a whole batch at once
// (its steps taken as one multiply and add), so that no step waits for the
// one before. The elements hold twice the state (mod 2^32), which follows the
// same recurrence with twice the increment and gives (s >> 16) & 0x7FFF in
// one shift. Each four state registers give a register of values.
template <typename V, int kStates, NoiseSource (*kSource)(int)>
class NoiseBatches {
 public:
  static constexpr int kOut = kStates / 4, kElements = int(sizeof(V)) / 4;
  static constexpr int kCalls = kOut * int(sizeof(V)) / 16;
  static_assert(kStates % 4 == 0);

  NoiseBatches(const fk::SimdNoiseLanes& start, int32_t amount)
      : scale_(SplatF32(V{}, float(amount) / 32767.0f)) {
    uint32_t doubled[4 * kCalls + 1][4];  // after 0 .. 4 * kCalls steps
    Affine batch[4];
    for (int i = 0; i < 4; ++i) {
      batch[i] = LaneSteps(i, 4 * kCalls);
      uint32_t s = start.s[i];
      for (int n = 1; n <= 4 * kCalls; ++n) {
        s = s * kNoiseMultipliers[i] + kNoiseIncrements[i];
        doubled[n][i] = 2 * s;
      }
    }
    for (int r = 0; r < kStates; ++r) {
      uint32_t x[kElements], a[kElements], c[kElements];
      for (int e = 0; e < kElements; ++e) {
        // Element e of register r gives byte 4 * (r % 4) + e % 4 of the
        // 128-bit lane e / 4 of register r / 4 of values.
        const NoiseSource source = kSource(int(sizeof(V)) * (r / 4) + 16 * (e / 4) + 4 * (r % 4) + e % 4);
        const int lane = source.byte % 4;
        x[e] = doubled[4 * source.call + kCallSteps[source.byte / 4]][lane];
        a[e] = batch[lane].a;
        c[e] = 2 * batch[lane].c;
      }
      state_[r] = Load(reinterpret_cast<const uint8_t*>(x), V{});
      multipliers_[r] = Load(reinterpret_cast<const uint8_t*>(a), V{});
      increments_[r] = Load(reinterpret_cast<const uint8_t*>(c), V{});
    }
  }

  // The values of the next batch: use(offset, values) for its registers of
  // values in turn, offset being the first byte in the batch.
  template <typename Use>
  void Next(const Use& use) {
    for (int j = 0; j < kOut; ++j) {
      V* s = state_ + 4 * j;
      const V values = PackUs16(Packs32(Values(s[0]), Values(s[1])), Packs32(Values(s[2]), Values(s[3])));
      for (int r = 0; r < 4; ++r)
        s[r] = Add32(Mullo32(s[r], multipliers_[4 * j + r]), increments_[4 * j + r]);
      use(int(sizeof(V)) * j, values);
    }
  }

 private:
  V Values(V doubled) const { return RoundToInt32(MulF32(ToFloat32(Srli32<17>(doubled)), scale_)); }

  V state_[kStates], multipliers_[kStates], increments_[kStates];
  decltype(SplatF32(V{}, 0.0f)) scale_;
};

// The noise of the whole blocks (a multiple of 16 pixels), calls generator
// calls a block, each value g as max(0, g - (half mod 256)) added with
// saturation by add(frame, blocks, amount, state); then the state after all
// the calls. A negative amount gives only zeros: the blocks keep their bytes.
template <typename Add>
void AddBlockNoise(uint8_t* frame, int64_t blocks, int32_t amount, int calls, const Add& add) {
  if (blocks == 0) return;
  const fk::SimdNoiseLanes start = fk::LoadSimdNoiseState();
  if (amount > 0) add(frame, blocks, amount, start);
  fk::StoreSimdNoiseState(Advanced(start, uint64_t(blocks / kBlockPixels) * 4 * uint64_t(calls)));
}

// Colour noise: batches of 12 state registers, the values of a block for
// each 128-bit lane of a register, in frame order; a last block from the
// first 48 bytes of one more batch.
void AddColourBlocks(uint8_t* frame, int64_t blocks, int32_t amount, const fk::SimdNoiseLanes& start) {
  NoiseBatches<VWide, 12, PlaneOfFrameByte> noise(start, amount);
  const int hb = (amount / 2) & 0xFF;
  const auto add = [&](uint8_t* p, auto values) {
    using W = decltype(values);
    Store(p, AddsU8(Load(p, W{}), SubsU8(values, Splat8(W{}, hb))));
  };
  constexpr int64_t kBatchPixels = kBlockPixels * kWideLanes;
  int64_t x = 0;
  for (; x + kBatchPixels <= blocks; x += kBatchPixels) {
    uint8_t* p = frame + 3 * x;
    noise.Next([&](int offset, auto values) { add(p + offset, values); });
  }
  if (x < blocks) {
    uint8_t bytes[3 * kBatchPixels];
    noise.Next([&](int offset, auto values) { Store(bytes + offset, values); });
    for (int k = 0; k < 3; ++k) add(frame + 3 * x + 16 * k, Load(bytes + 16 * k, V128{}));
  }
}

// Monochrome noise: a block a 128-bit lane, each value spread to its pixel's
// three bytes; a last block from the first lane of one more batch.
void AddMonoBlocks(uint8_t* frame, int64_t blocks, int32_t amount, const fk::SimdNoiseLanes& start) {
  NoiseBatches<VWide, 4, CallOrder> noise(start, amount);
  const int hb = (amount / 2) & 0xFF;
  const auto add = [&](uint8_t* p, auto values, const auto& px) {
    using W = decltype(values);
    W spread[3], g[3];
    px.Spread(SubsU8(values, Splat8(W{}, hb)), spread);
    LoadGroups3(p, g);
    for (int j = 0; j < 3; ++j) g[j] = AddsU8(g[j], spread[j]);
    StoreGroups3(p, g);
  };
  const Pixels3<VWide> px;
  constexpr int64_t kBatchPixels = kBlockPixels * kWideLanes;
  int64_t x = 0;
  for (; x + kBatchPixels <= blocks; x += kBatchPixels)
    noise.Next([&](int, auto values) { add(frame + 3 * x, values, px); });
  if (x < blocks) noise.Next([&](int, auto values) { add(frame + 3 * x, Lane(values, 0), Pixels3<V128>{}); });
}

// The tail pixels first .. pixels - 1 from the calling thread's draws:
// pixelNoise(draw, pixel) for each, draw() giving the next value of
// rand() % (n + 1) - half.
template <typename PixelNoise>
void AddTailNoise(uint8_t* frame, int64_t first, int64_t pixels, int32_t amount, PixelNoise&& pixelNoise) {
  fk::RandSequence draws{fk::ThreadRandState()};
  const auto draw = [&] { return fk::NoiseDraw(draws.Next(), amount, amount / 2); };
  for (int64_t i = first; i < pixels; ++i) pixelNoise(draw, frame + 3 * i);
  fk::ThreadSrand(draws.state);
}

}  // namespace

void SimdNoiseBytes(int32_t amount, uint8_t out[16]) {
  const fk::SimdNoiseLanes start = fk::LoadSimdNoiseState();
  NoiseBatches<V128, 4, CallOrder> noise(start, amount);
  noise.Next([&](int, V128 values) { Store(out, values); });
  fk::StoreSimdNoiseState(Advanced(start, 4));
}

// Three generator calls per block, for its blue, green and red planes; three
// draws per tail pixel, blue first.
void EffectColorNoiseSimd(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  fk::ThreadSrand(0);
  if (!HasPixels(frame, width, height) || amount == 0) return;
  const int64_t pixels = int64_t(width) * height, blocks = BlockPixels(pixels);
  AddBlockNoise(frame, blocks, amount, 3, AddColourBlocks);
  AddTailNoise(frame, blocks, pixels, amount, [](auto& draw, uint8_t* p) {
    for (int k = 0; k < 3; ++k) p[k] = fk::AddClampedNoise(p[k], draw());
  });
}

// One generator call per block and one draw per tail pixel, shared by its
// three bytes.
void EffectMonoNoiseSimd(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  if (!HasPixels(frame, width, height) || amount == 0) return;
  const int64_t pixels = int64_t(width) * height, blocks = BlockPixels(pixels);
  AddBlockNoise(frame, blocks, amount, 1, AddMonoBlocks);
  AddTailNoise(frame, blocks, pixels, amount, [](auto& draw, uint8_t* p) {
    const int64_t noise = draw();
    for (int k = 2; k >= 0; --k) p[k] = fk::AddClampedNoise(p[k], noise);
  });
}

#endif  // FK_SIMD_LEVEL >= FK_TARGET_SSE41

}  // namespace FK_SIMD_NS
