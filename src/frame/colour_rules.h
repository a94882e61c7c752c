// The per-byte and per-pixel rules of the colour effects, shared by the
// scalar paths and by the tails of the 16-pixel vector paths. Internal
// linkage: every file (and every per-target copy of a vector file) gets its
// own copy.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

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
// The vector blocks' rule: round(float(v - 128) * factor) saturated to int16,
// plus 128 in 16 bits (wrapping), saturated to a byte.
constexpr uint8_t ContrastBlockByte(uint8_t v, float factor) {
  const int32_t t = RoundHalfEvenToInt32(float(int32_t(v) - 128) * factor);
  return ClampToByte(int16_t(uint16_t(std::clamp(t, -32768, 32767) + 128)));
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

// ---- integer forms of the byte maps, found per call -------------------------
// A rule of the byte alone is a table of 256 bytes; where the table is a
// clamped line, 16-bit lanes compute it with one multiply. The form is found
// for the call's table and checked on every byte before it is used, so it
// gives the rule's bytes or is not used. Finding it costs about a
// microsecond, so runs shorter than kFitMinBytes keep the rule's own form.
inline constexpr int64_t kFitMinBytes = 16 << 10;

using ByteTable = std::array<uint8_t, 256>;

// u = v (255 - v where reversed); z = clamp(((u * slope) >> 8) + offset, 0,
// 65535) >> shift; the byte is min(z, 255). slope 0..65535 and shift 1..8,
// so z stays below 32768, where a signed pack to bytes saturates as min does.
struct ByteLine {
  int32_t slope, offset, shift;
  bool reversed;
};

constexpr uint8_t LineByte(const ByteLine& l, int32_t v) {
  const int32_t u = l.reversed ? 255 - v : v;
  const int32_t z = std::clamp(((u * l.slope) >> 8) + l.offset, 0, 65535) >> l.shift;
  return uint8_t(std::min(z, 255));
}

// The line of a monotone table whose bytes rise (or fall) by about `rise`
// per unit of v; none when the table is not monotone or no line near that
// slope gives all of it.
inline std::optional<ByteLine> FitByteLine(const ByteTable& t, double rise) {
  bool up = true, down = true;
  for (size_t v = 1; v < 256; ++v) {
    up = up && t[v] >= t[v - 1];
    down = down && t[v] <= t[v - 1];
  }
  if ((!up && !down) || !(rise >= 0 && rise < 127)) return std::nullopt;
  // The finest shift whose slope fits 16 bits, then the slopes next to it.
  int32_t shift = 8;
  while (shift > 1 && rise * double(1 << (8 + shift)) > 65535.5) --shift;
  const int32_t nearest = int32_t(std::lround(rise * double(1 << (8 + shift))));
  for (const int32_t step : {0, 1, -1, 2, -2, 3, -3}) {
    const int32_t slope = nearest + step;
    if (slope < 0 || slope > 65535) continue;
    // The offsets that give every byte: T << shift <= y + offset < (T + 1)
    // << shift, the clamps standing in for the bounds at 0 and 255.
    int32_t lo = -65535, hi = 65535;
    for (int32_t u = 0; u < 256; ++u) {
      const int32_t y = (u * slope) >> 8, want = t[size_t(up ? u : 255 - u)];
      if (want < 255) hi = std::min(hi, ((want + 1) << shift) - 1 - y);
      if (want > 0) lo = std::max(lo, (want << shift) - y);
    }
    if (lo > hi) continue;
    const ByteLine line{slope, lo, shift, !up};
    bool exact = true;
    for (int32_t v = 0; v < 256; ++v) exact = exact && LineByte(line, v) == t[size_t(v)];
    if (exact) return line;
  }
  return std::nullopt;
}

// Lightness (v + floor(((255 - v) * amount + bias) / 255)) or darkness (v -
// floor((v * amount + bias) / 255)) of every byte, amount 1..255: bias 0 for
// the scalar rules, 127 for the rounded step of the vector blocks.
constexpr ByteTable ToneTable(bool lighten, int32_t amount, int32_t bias) {
  ByteTable t{};
  for (int32_t v = 0; v < 256; ++v) {
    const int32_t step = ((lighten ? 255 - v : v) * amount + bias) / 255;
    t[size_t(v)] = uint8_t(lighten ? v + step : v - step);
  }
  return t;
}
inline std::optional<ByteLine> ToneLine(bool lighten, int32_t amount, int32_t bias) {
  return FitByteLine(ToneTable(lighten, amount, bias), 1.0 - amount / 255.0);
}

// The saturation blocks' product sat16(round(float(d) * k)) for the
// differences d = v - m of a byte and its pixel's mean, which lie within
// kMaxDeviation (checked when the library is built), as 16-bit lanes compute
// it: d * whole + ((d * fraction + 2^14) >> 15), wrapping to 16 bits as the
// blocks' 16-bit sum does.
inline constexpr int32_t kMaxDeviation = 170;

struct ProductLine {
  int32_t whole, fraction;  // int16, 0..32767
};

constexpr int16_t SaturationProduct(int32_t d, float k) {
  return int16_t(std::clamp(RoundHalfEvenToInt32(float(d) * k), -32768, 32767));
}
constexpr int16_t LineProduct(const ProductLine& l, int32_t d) {
  return int16_t(uint16_t(d * l.whole + ((d * l.fraction + 16384) >> 15)));
}

inline std::optional<ProductLine> FitProduct(float k) {
  const double whole = std::floor(double(k));
  if (!(whole >= -32768 && whole <= 32767)) return std::nullopt;
  const int32_t nearest = int32_t(std::lround((double(k) - whole) * 32768));
  for (const int32_t step : {0, 1, -1, 2, -2, 3, -3}) {
    const ProductLine line{int32_t(whole), nearest + step};
    if (line.fraction < 0 || line.fraction > 32767) continue;
    bool exact = true;
    for (int32_t d = -kMaxDeviation; d <= kMaxDeviation && exact; ++d)
      exact = LineProduct(line, d) == SaturationProduct(d, k);
    if (exact) return line;
  }
  return std::nullopt;
}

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
