// The per-byte and per-pixel rules of the colour effects, shared by the
// scalar paths and by the tails of the 16-pixel vector paths. Internal
// linkage: every file (and every per-target copy of a vector file) gets its
// own copy.
#pragma once

#include <cstdint>

#include "frame/numeric.h"

namespace fk {
namespace {

constexpr uint8_t ClampToByte(int32_t t) { return uint8_t(t < 0 ? 0 : t > 255 ? 255 : t); }

// The scalar path's contrast factor, all in double.
constexpr double ContrastFactor(int32_t contrast) {
  return (double(contrast) + 255.0) * 259.0 / ((259.0 - double(contrast)) * 255.0);
}
constexpr uint8_t ContrastByte(uint8_t v, double factor) {
  return ClampToByte(TruncToInt32(factor * (int32_t(v) - 128) + 128));
}

// The vector path's factor and tail rule, in single precision; contrast +
// 255 is an int32 sum (wrapping, as the processor adds).
constexpr float ContrastFactorF(int32_t contrast) {
  return float(int32_t(uint32_t(contrast) + 255u)) * 259.0f / ((259.0f - float(contrast)) * 255.0f);
}
constexpr uint8_t ContrastTailByte(uint8_t v, float factor) {
  return ClampToByte(TruncToInt32(float(int32_t(v) - 128) * factor + 128.0f));
}

// The amount of lightness and darkness, for amounts of at least 1.
constexpr int32_t ToneAmount(int32_t amount) { return amount < 255 ? amount : 255; }

// The vector blocks' step of lightness (x = 255 - v) and darkness (x = v),
// in single precision: round(float(x) * (float(a) / 255)), ties to even.
constexpr int32_t ToneStepFloat(int32_t x, int32_t a) {
  return RoundHalfEvenToInt32(float(x) * (float(a) / 255.0f));
}
// The same step in integers: x * a / 255 is never within 1/510 of a
// half-integer, far beyond the float error, so it rounds as the exact
// quotient does (the library checks this for every x and a when it is built).
constexpr int32_t ToneStep(int32_t x, int32_t a) { return (x * a + 127) / 255; }

// The vector blocks' pixel mean round(float(B + G + R) * 0.33333334f), the
// float nearest 1/3; in integers (checked like ToneStep) floor((sum + 1) *
// 21846 / 65536).
constexpr int32_t MeanFloat(int32_t sum) { return RoundHalfEvenToInt32(float(sum) * 0.33333334f); }
constexpr int32_t Mean(int32_t sum) { return ((sum + 1) * 21846) >> 16; }

// One pixel toward (or away from) its truncated mean, in int32 arithmetic
// whose products wrap as the processor's do; each byte keeps the low 8 bits.
inline void SaturatePixel(uint8_t* p, int32_t saturation) {
  const int32_t m = (p[0] + p[1] + p[2]) / 3;
  for (int k = 2; k >= 0; --k) {
    const int32_t product = int32_t(uint32_t(p[k] - m) * uint32_t(saturation));
    p[k] = uint8_t(m + product / 255);
  }
}

// The noise effects' draw: rand() % (n + 1) - half, with the remainder of
// truncating division; n + 1 is never 0 here (amount -1 is taken as 0).
inline int64_t NoiseDraw(int32_t draw, int32_t amount, int32_t half) {
  return draw % (int64_t(amount) + 1) - half;
}
// The vector tails' form: the draw clamped to 0..255, added with saturation.
constexpr uint8_t AddClampedNoise(uint8_t v, int64_t noise) {
  const int64_t d = noise < 0 ? 0 : noise > 255 ? 255 : noise;
  return uint8_t(v + d > 255 ? 255 : v + d);
}

}  // namespace
}  // namespace fk
