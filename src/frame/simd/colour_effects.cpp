// The colour effects' vector paths and the kernels of the exact integer
// effects, compiled once per target.
//
// The vector paths see the frame as one run of three-byte pixels: whole
// 16-pixel blocks (48 bytes) by their single-precision rules, the pixels
// after the last whole block by the tail rules. Contrast, lightness and
// darkness treat every byte of the blocks alike, so they run over whole
// registers of any width; lightness and darkness take their rounded step in
// 16-bit integers, which give the single-precision value for every byte and
// amount (checked when the library is built, in colour_effects.cpp).
// Saturation and the noise effects split each block into its blue, green and
// red planes (or spread per-pixel values over the block) with byte shuffles;
// the levels below SSE4.1 run the SSE4.1 build.
#include "frame/colour_effects.h"

#include <algorithm>
#include <cstring>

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
// rules, 127 for the rounded step of the vector blocks (fk::ToneStep).
template <bool kLighten>
void ToneRun(uint8_t* p, int64_t n, int32_t amount, int32_t bias) {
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
// Pixel sums of the groups of 16 (one per 128-bit lane) above limit, as
// 0xFF bytes, pixel k at byte k of each lane.
template <typename V>
void SolarizeBlocks(uint8_t* p, int32_t x0, int32_t x1, int32_t limit) {
  const Pixels3<V> px;
  const V k = Splat16(V{}, limit), low = Splat16(V{}, 0xFF);
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    uint8_t* q = p + 3 * int64_t(x);
    V g[3], plane[3], flip[3];
    LoadGroups3(q, g);
    px.Split(g, plane);
    const V sumLo = Add16(Add16(WidenLo(plane[0]), WidenLo(plane[1])), WidenLo(plane[2]));
    const V sumHi = Add16(Add16(WidenHi(plane[0]), WidenHi(plane[1])), WidenHi(plane[2]));
    px.Spread(PackUs16(And(CmpGt16(sumLo, k), low), And(CmpGt16(sumHi, k), low)), flip);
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
  ForEachRegister(frame, 3 * blocks, [&](auto v) {
    using V = decltype(v);
    const V c128 = Splat16(V{}, 128);
    const auto f = SplatF32(V{}, factor);
    const V lo = ScaledWords(Sub16(WidenLo(v), c128), f), hi = ScaledWords(Sub16(WidenHi(v), c128), f);
    return PackUs16(Add16(lo, c128), Add16(hi, c128));
  });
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

// ---- saturation: byte shuffles on SSE4.1 and later builds -------------------

#if FK_SIMD_LEVEL >= FK_TARGET_SSE41

namespace {

// Blocks of 16 pixels a 128-bit lane: each byte m + round(float(v - m) * k)
// with the pixel's rounded mean m (fk::Mean), the sum a 16-bit add,
// saturated to 0..255.
template <typename V>
void SaturationBlocks(uint8_t* p, int32_t x0, int32_t x1, float k) {
  const Pixels3<V> px;
  const auto kf = SplatF32(V{}, k);
  const V one = Splat16(V{}, 1), third = Splat16(V{}, 21846);
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    uint8_t* q = p + 3 * int64_t(x);
    V g[3], plane[3];
    LoadGroups3(q, g);
    px.Split(g, plane);
    const V sumLo = Add16(Add16(WidenLo(plane[0]), WidenLo(plane[1])), WidenLo(plane[2]));
    const V sumHi = Add16(Add16(WidenHi(plane[0]), WidenHi(plane[1])), WidenHi(plane[2]));
    const V mLo = MulhiU16(Add16(sumLo, one), third), mHi = MulhiU16(Add16(sumHi, one), third);
    for (V& c : plane)
      c = PackUs16(Add16(mLo, ScaledWords(Sub16(WidenLo(c), mLo), kf)),
                   Add16(mHi, ScaledWords(Sub16(WidenHi(c), mHi), kf)));
    px.Merge(plane, g);
    StoreGroups3(q, g);
  }
}

}  // namespace

void EffectSaturationSimd(uint8_t* frame, int32_t width, int32_t height, int32_t saturation) {
  if (!HasPixels(frame, width, height) || saturation == 255) return;
  const int64_t pixels = int64_t(width) * height, blocks = BlockPixels(pixels);
  const float k = float(saturation) / 255.0f;
  ForEachPiece(frame, blocks, [&](uint8_t* p, int32_t n) {
    fk::RowWithScalarTail<kWideBytes>(
        n, [&](int32_t x0, int32_t x1) { SaturationBlocks<VWide>(p, x0, x1, k); },
        [&](int32_t x0, int32_t x1) { SaturationBlocks<V128>(p, x0, x1, k); });
  });
  for (int64_t i = blocks; i < pixels; ++i) fk::SaturatePixel(frame + 3 * i, saturation);
}

#endif  // FK_SIMD_LEVEL >= FK_TARGET_SSE41

// ---- noise: byte shuffles on SSE4.1 and later builds --------------------------

#if FK_SIMD_LEVEL >= FK_TARGET_SSE41

namespace {

// The four-lane generator: per step s = s * multiplier + increment in each
// lane, value round(float((s >> 16) & 0x7FFF) * amount / 32767) saturated to
// 0..255. With 32-byte registers the upper four lanes run one step ahead of
// the lower four and both advance two steps at a time (multiplier m^2,
// increment c * (m + 1)): the same sequence, half the steps.
constexpr uint32_t kNoiseMultipliers[4] = {214013, 17405, 214013, 69069};
constexpr uint32_t kNoiseIncrements[4] = {2531011, 10395331, 13737667, 1};

// m^-1 modulo 2^32 for odd m.
constexpr uint32_t Inverse(uint32_t m) {
  uint32_t x = m;
  for (int i = 0; i < 5; ++i) x *= 2 - m * x;
  return x;
}

template <typename V>
class NoiseGenerator {
 public:
  static constexpr int kSteps = int(sizeof(V) / 16);  // steps per advance

  NoiseGenerator(const fk::SimdNoiseLanes& state, int32_t amount)
      : scale_(SplatF32(V{}, float(amount) / 32767.0f)) {
    uint32_t mul[2][4], inc[2][4], start[2][4];
    for (int i = 0; i < 4; ++i) {
      const uint32_t m = kNoiseMultipliers[i], c = kNoiseIncrements[i];
      mul[0][i] = mul[1][i] = kSteps == 1 ? m : m * m;
      inc[0][i] = inc[1][i] = kSteps == 1 ? c : c * (m + 1);
      // The lanes stand one advance before the next step: the lower four
      // one step behind the state for 32-byte registers.
      start[1][i] = state.s[i];
      start[0][i] = kSteps == 1 ? state.s[i] : (state.s[i] - c) * Inverse(m);
    }
    const auto lanes = [&](const uint32_t(&v)[2][4]) {
      return LoadLanes(reinterpret_cast<const uint8_t*>(v[0]), reinterpret_cast<const uint8_t*>(v[1]), V{});
    };
    lanes_ = lanes(start);
    multipliers_ = lanes(mul);
    increments_ = lanes(inc);
  }

  // The values of four steps, in the order of steps 2, 1, 4, 3.
  V128 Next16() {
    if constexpr (kSteps == 1) {
      const V128 a = Values(), b = Values(), c = Values(), d = Values();
      return PackUs16(Packs32(b, a), Packs32(d, c));
    } else {
      const V ab = Values(), cd = Values();
      return PackUs16(Packs32(Lane(ab, 1), Lane(ab, 0)), Packs32(Lane(cd, 1), Lane(cd, 0)));
    }
  }

  // The state after the last step taken.
  fk::SimdNoiseLanes State() const {
    fk::SimdNoiseLanes s;
    Store(reinterpret_cast<uint8_t*>(s.s), Lane(lanes_, kSteps - 1));
    return s;
  }

 private:
  V Values() {
    lanes_ = Add32(Mullo32(lanes_, multipliers_), increments_);
    return RoundToInt32(MulF32(ToFloat32(And(Srli32<16>(lanes_), Splat32(V{}, 0x7FFF))), scale_));
  }

  V lanes_, multipliers_, increments_;
  decltype(SplatF32(V{}, 0.0f)) scale_;
};
using WideNoise = NoiseGenerator<VWide>;

// The generator's values over the whole blocks, each as max(0, g - (half
// mod 256)) added with saturation; blockNoise(generator, hb, px, noise) gives
// a block's three registers of noise in memory order.
template <typename BlockNoise>
void AddBlockNoise(uint8_t* frame, int64_t blocks, int32_t amount, BlockNoise&& blockNoise) {
  if (blocks == 0) return;
  WideNoise generator(fk::LoadSimdNoiseState(), amount);
  const V128 hb = Splat8(V128{}, (amount / 2) & 0xFF);
  const Pixels3<V128> px;
  for (int64_t b = 0; b < blocks; b += kBlockPixels) {
    V128 noise[3], g[3];
    blockNoise(generator, hb, px, noise);
    uint8_t* p = frame + 3 * b;
    LoadGroups3(p, g);
    for (int j = 0; j < 3; ++j) g[j] = AddsU8(g[j], noise[j]);
    StoreGroups3(p, g);
  }
  fk::StoreSimdNoiseState(generator.State());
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
  WideNoise generator(fk::LoadSimdNoiseState(), amount);
  Store(out, generator.Next16());
  fk::StoreSimdNoiseState(generator.State());
}

// Three generator calls per block, for its blue, green and red planes; three
// draws per tail pixel, blue first.
void EffectColorNoiseSimd(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  fk::ThreadSrand(0);
  if (!HasPixels(frame, width, height) || amount == 0) return;
  const int64_t pixels = int64_t(width) * height, blocks = BlockPixels(pixels);
  AddBlockNoise(frame, blocks, amount,
                [](WideNoise& generator, V128 hb, const Pixels3<V128>& px, V128(&noise)[3]) {
                  V128 planes[3];
                  for (V128& plane : planes) plane = SubsU8(generator.Next16(), hb);
                  px.Merge(planes, noise);
                });
  AddTailNoise(frame, blocks, pixels, amount, [](auto& draw, uint8_t* p) {
    for (int k = 0; k < 3; ++k) p[k] = fk::AddClampedNoise(p[k], draw());
  });
}

// One generator call per block and one draw per tail pixel, shared by its
// three bytes.
void EffectMonoNoiseSimd(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  if (!HasPixels(frame, width, height) || amount == 0) return;
  const int64_t pixels = int64_t(width) * height, blocks = BlockPixels(pixels);
  AddBlockNoise(frame, blocks, amount,
                [](WideNoise& generator, V128 hb, const Pixels3<V128>& px, V128(&noise)[3]) {
                  px.Spread(SubsU8(generator.Next16(), hb), noise);
                });
  AddTailNoise(frame, blocks, pixels, amount, [](auto& draw, uint8_t* p) {
    const int64_t noise = draw();
    for (int k = 2; k >= 0; --k) p[k] = fk::AddClampedNoise(p[k], noise);
  });
}

#endif  // FK_SIMD_LEVEL >= FK_TARGET_SSE41

}  // namespace FK_SIMD_NS
