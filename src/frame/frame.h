// The vector kernels of the frame functions, as operations of
// dispatch/dispatch.h: a table per kernel, with a kernel of that name per
// target under simd/. Internal to the library (namespace fk, hidden).
#pragma once

#include <cstdint>

#include "dispatch/dispatch.h"

// ---- overlays ---------------------------------------------------------------
// The 16-pixel paths of the overlays, taken when both widths are multiples of
// 4; the last width mod 16 pixels of each row follow the scalar rules. They
// use SSE4.1, which the library requires: every level runs the SSE4.1 build,
// whatever the processor. Callers have checked the pointers and that every
// row step fits in int32; the kernels return at once for an empty size.
FK_OPERATION(fk, DrawRGB32OnRGB24Simd, void,
             (const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight, int32_t overlayStep,
              uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight, int32_t backgroundStep,
              int32_t x, int32_t y))
FK_OPERATION(fk, DrawRGB24OnRGB32Simd, void,
             (const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight, uint8_t* background,
              int32_t backgroundWidth, int32_t backgroundHeight, int32_t x, int32_t y))
FK_OPERATION(fk, DrawRGB24OnRGB24TranspSimd, void,
             (const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight, uint8_t* background,
              int32_t backgroundWidth, int32_t backgroundHeight, int32_t x, int32_t y, uint8_t t))
FK_OPERATION(fk, DrawRGB32OnRGB24TranspSimd, void,
             (const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight, uint8_t* background,
              int32_t backgroundWidth, int32_t backgroundHeight, int32_t x, int32_t y, uint8_t t))
FK_OPERATION(fk, DrawRGB24TraspChangeSimd, void, (uint8_t * frame, int32_t width, int32_t height, int32_t amount))

// ---- spatial effects ----------------------------------------------------------
// Pixels parity, parity + 2, parity + 4, ... of a row of `width` three-byte
// pixels copied from src to dst, the others left as they are: the step of
// EffectShakeDown. src and dst are distinct rows; nothing for a width below 1.
FK_OPERATION(fk, CopyAlternatePixelsRGB24, void, (const uint8_t* src, uint8_t* dst, int32_t width, int32_t parity))

// ---- chroma key ---------------------------------------------------------------
struct ChromaAlphaMap;

namespace fk {

// One ChromaKey call: the key byte (0 blue, 1 green, 2 red) and the host's
// table, with the distances of the table's weight 1.0 (the frame stays) up
// to keepUpTo and of its weight 0.0 (the background) from backgroundFrom on
// (2 <= keepUpTo + 1 <= backgroundFrom <= 511); the distances between are
// blended by the table.
struct ChromaKeyPlan {
  const ChromaAlphaMap* map;
  int32_t keyByte;
  int32_t keepUpTo;
  int32_t backgroundFrom;
};

}  // namespace fk

// Keys pixels 0..pixels-1 of the frame over those of the background, in
// place; nothing for a count below 1.
FK_OPERATION(fk, ChromaKeyBlendRGB24, void,
             (uint8_t * frame, const uint8_t* background, int32_t pixels, const fk::ChromaKeyPlan& plan))

// ---- motion detection ---------------------------------------------------------
namespace fk {

// How two pixels are compared: by the difference of their grey means, or
// by the sum of the selected channels' differences over 3.
struct MotionChannels {
  bool grey;
  bool blue, green, red;
};

}  // namespace fk

// Writes the difference map of pixels 0..pixels-1 and returns the sum of its
// bytes; nothing for a count below 1.
FK_OPERATION(fk, MotionDifferenceMap, uint64_t,
             (const uint8_t* image1, const uint8_t* image2, uint8_t* diff, int32_t pixels,
              fk::MotionChannels channels))
// Every pixel of 0..pixels-1 whose difference exceeds threshold keeps byte
// `kept` (0..2) and has its other two bytes cleared.
FK_OPERATION(fk, MotionHighlightPixels, void,
             (uint8_t * frame, const uint8_t* diff, int32_t pixels, int32_t kept, int32_t threshold))
