// Conversions of floating-point values to int32 as the effects define them:
// truncation toward zero, or rounding to nearest with ties to even (what the
// processor's vector conversion does), and -2147483648 for a NaN, an
// infinity or a value whose result does not fit in int32. Plain casts would
// be undefined there.
#pragma once

#include <cstdint>

namespace fk {

constexpr int32_t TruncToInt32(double v) {
  // The values whose truncation fits: -2^31 - 1 < v < 2^31 (false for NaN).
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

constexpr int32_t TruncToInt32(float v) {
  // No float lies strictly between -2^31 - 1 and -2^31.
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
  return int32_t(v);
}

constexpr int32_t RoundHalfEvenToInt32(float v) {
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
  // Floats of magnitude 2^23 and above are integers already, so a fraction
  // of one half arises only where the truncated value cannot overflow.
  int32_t i = int32_t(v);
  const float fraction = v - float(i);  // exact
  if (fraction > 0.5f || (fraction == 0.5f && (i & 1) != 0)) ++i;
  if (fraction < -0.5f || (fraction == -0.5f && (i & 1) != 0)) --i;
  return i;
}

}  // namespace fk
