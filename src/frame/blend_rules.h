// The per-pixel rules of the overlays, shared by the whole-row scalar paths
// and by the tails of the 16-pixel vector paths, and where the overlay's
// rows land in the background. Internal linkage: every file (and every
// per-target copy of a vector file) gets its own copy.
#pragma once

#include <cstdint>

#include "common/rows.h"

namespace fk {
namespace {

// The overlay's rows and the background pixels under them, the overlay's
// first pixel at pixel (x, y) of the background. Nothing is clipped.
struct Placement {
  Rows<const uint8_t> overlay;
  Rows<uint8_t> background;
};
inline Placement Place(const uint8_t* overlay, int32_t overlayStep, uint8_t* background, int32_t backgroundStep,
                       int32_t x, int32_t y, int32_t backgroundBytes) {
  return Placement{Rows{overlay, overlayStep},
                   Rows{background + int64_t(y) * backgroundStep + int64_t(x) * backgroundBytes, backgroundStep}};
}

// d + ((s - d) * w >> 8) with an arithmetic shift: rounds toward minus
// infinity, and always lies between s and d.
constexpr uint8_t BlendByte(uint8_t s, uint8_t d, int32_t w) {
  return uint8_t(d + ((int32_t(s) - int32_t(d)) * w >> 8));
}

// floor(alpha * t / 256), formed as the double product alpha * (t / 256)
// truncated; at most 254.
constexpr int32_t TranspAlphaWeight(uint8_t alpha, double tOver256) {
  return int32_t(double(alpha) * tOver256);
}

// Pixels [first, end) of one row: four-byte overlay over three-byte
// background, weight = overlay alpha.
inline void BlendRgb32OnRgb24Pixels(const uint8_t* o, uint8_t* b, int32_t first, int32_t end) {
  for (int32_t i = first; i < end; ++i)
    for (int k = 0; k < 3; ++k) b[3 * i + k] = BlendByte(o[4 * i + k], b[3 * i + k], o[4 * i + 3]);
}

// The same with the weight floor(alpha * t / 256).
inline void BlendRgb32OnRgb24TranspPixels(const uint8_t* o, uint8_t* b, int32_t first, int32_t end,
                                          double tOver256) {
  for (int32_t i = first; i < end; ++i) {
    const int32_t w = TranspAlphaWeight(o[4 * i + 3], tOver256);
    for (int k = 0; k < 3; ++k) b[3 * i + k] = BlendByte(o[4 * i + k], b[3 * i + k], w);
  }
}

// Bytes [first, end) of one row, one weight for all.
inline void BlendBytes(const uint8_t* o, uint8_t* b, int32_t first, int32_t end, int32_t w) {
  for (int32_t i = first; i < end; ++i) b[i] = BlendByte(o[i], b[i], w);
}

// Three-byte overlay pixels into four-byte background pixels, alpha 255.
inline void CopyRgb24ToRgb32Pixels(const uint8_t* o, uint8_t* b, int32_t first, int32_t end) {
  for (int32_t i = first; i < end; ++i) {
    b[4 * i + 0] = o[3 * i + 0];
    b[4 * i + 1] = o[3 * i + 1];
    b[4 * i + 2] = o[3 * i + 2];
    b[4 * i + 3] = 255;
  }
}

// alpha' = clamp(alpha - amount, 0, 255) with the whole signed amount.
inline void LowerAlphaPixels(uint8_t* p, int32_t first, int32_t end, int32_t amount) {
  for (int32_t i = first; i < end; ++i) {
    const int64_t a = int64_t(p[4 * i + 3]) - amount;
    p[4 * i + 3] = uint8_t(a < 0 ? 0 : a > 255 ? 255 : a);
  }
}

}  // namespace
}  // namespace fk
