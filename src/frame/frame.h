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
// ---- colour effects ---------------------------------------------------------
// The vector paths of the effects that take them when the width is a
// multiple of 4: the frame as one run of width * height three-byte pixels,
// its whole 16-pixel blocks by single-precision rules rounded to nearest
// (ties to even) and saturated, the last pixels by the tail rules. Nothing is
// done for a null frame or a width or height below 1. Contrast, lightness
// and darkness treat every byte alike and run at every level with the
// level's widest registers; saturation and the noise effects work on the
// pixels of each block with byte shuffles and SSE4.1, whose build serves the
// levels below it (AVX and AVX2 have their own, with the same bytes).
FK_OPERATION(fk, EffectContrastSimd, void, (uint8_t * frame, int64_t pixelCount, int32_t contrast))
FK_OPERATION(fk, EffectLightnessSimd, void, (uint8_t * frame, int32_t width, int32_t height, int32_t amount))
FK_OPERATION(fk, EffectDarknessSimd, void, (uint8_t * frame, int32_t width, int32_t height, int32_t amount))
FK_OPERATION(fk, EffectSaturationSimd, void,
             (uint8_t * frame, int32_t width, int32_t height, int32_t saturation))
// Amount -1 is taken as 0 by the callers. Colour noise reseeds the calling
// thread's generator with 0 first, whatever the sizes.
FK_OPERATION(fk, EffectColorNoiseSimd, void, (uint8_t * frame, int32_t width, int32_t height, int32_t amount))
FK_OPERATION(fk, EffectMonoNoiseSimd, void, (uint8_t * frame, int32_t width, int32_t height, int32_t amount))
// 16 values of the vector noise generator for an amount, advancing its
// process-wide state by four steps.
FK_OPERATION(fk, SimdNoiseBytes, void, (int32_t amount, uint8_t out[16]))

// The exact integer effects, on the frame as one run of pixels (or bytes):
// every level gives the portable rule's bytes.
// The scalar rules of lightness and darkness, amount 1..255: every byte v
// becomes v + floor((255 - v) * amount / 255), or v - floor(v * amount / 255).
FK_OPERATION(fk, LightenBytes, void, (uint8_t * frame, int64_t byteCount, int32_t amount))
FK_OPERATION(fk, DarkenBytes, void, (uint8_t * frame, int64_t byteCount, int32_t amount))
// Byte k of every pixel &= mask[k].
FK_OPERATION(fk, MaskPixelBytes, void, (uint8_t * frame, int64_t pixelCount, const uint8_t mask[3]))
// Byte `channel` becomes 255 when lower < it < upper, else 0; the other two
// bytes become 0.
FK_OPERATION(fk, BandFilterPixels, void,
             (uint8_t * frame, int64_t pixelCount, int32_t channel, uint8_t lower, uint8_t upper))
// Every byte v becomes ((v / level) mod 256) * (level mod 256) mod 256, the
// quotient truncated; level not 0.
FK_OPERATION(fk, PosterizeBytes, void, (uint8_t * frame, int64_t byteCount, int32_t level))
// Every pixel whose truncated mean exceeds the threshold becomes 255 - v in
// each byte.
FK_OPERATION(fk, SolarizePixels, void, (uint8_t * frame, int64_t pixelCount, int32_t threshold))
// Every byte v of `height` rows of 3 * width bytes becomes 255 - v in the
// frame and in the scratch, each with its own row step: what filling the
// scratch with 255, subtracting the frame from it and copying it back into
// the frame leave. Nothing is done for a null buffer or a size below 1.
FK_OPERATION(fk, InvertIntoScratch, void,
             (uint8_t * frame, int32_t frameStep, uint8_t* scratch, int32_t scratchStep, int32_t width,
              int32_t height))

// ---- box blur ---------------------------------------------------------------
// The horizontal pass, shared by both paths: each row's truncated window
// means (r = max(0, size div 2)) into the first 3 * width bytes of the
// scratch, then back into the row. Nothing is done for a null frame or
// scratch or a width or height below 1.
FK_OPERATION(fk, BoxBlurRows, void, (uint8_t * frame, int32_t width, int32_t height, uint8_t* scratch, int32_t size))
// The vertical pass of the blur's vector path over the columns 0 .. 16 *
// (width div 16) - 1: per column byte, the mean of the window of rows
// max(0, i - r) .. min(height - 1, i + r) of each row i, r = max(0, size div
// 2), as round(float(sum) * (1.0f / count)) with ties to even. `block` holds
// kBlurStripRowBytes bytes per row of the frame; its contents on entry do not
// matter. Nothing is done for a null frame or block or a size below 2 (a
// one-pixel window).
namespace fk {
inline constexpr int32_t kBlurStripRowBytes = 96;
}  // namespace fk
FK_OPERATION(fk, BoxBlurStrips, void, (uint8_t * frame, int32_t width, int32_t height, int32_t size, uint8_t* block))
