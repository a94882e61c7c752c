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
