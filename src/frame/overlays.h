// The overlays' scalar paths. Their 16-pixel vector paths, taken when both
// widths are multiples of 4, are declared in frame/frame.h.
#pragma once

#include <cstdint>

namespace fk {

// The only overlay here that takes row steps: the caller states one for each frame, so neither has
// to follow from a width.
void DrawRGB32OnRGB24Scalar(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                            int32_t overlayStep, uint8_t* background, int32_t backgroundWidth,
                            int32_t backgroundHeight, int32_t backgroundStep, int32_t x, int32_t y);
// With no step parameters, the distance between rows can only be worked out from the widths, so a
// caller cannot describe a frame with any other row spacing.
void DrawRGB24OnRGB32Scalar(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                            uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                            int32_t x, int32_t y);
// One t, 0 to 255, holds for the whole call and cannot vary by pixel. Row spacing again follows
// from the widths alone.
void DrawRGB24OnRGB24TranspScalar(const uint8_t* overlay, int32_t overlayWidth,
                                  int32_t overlayHeight, uint8_t* background,
                                  int32_t backgroundWidth, int32_t backgroundHeight, int32_t x,
                                  int32_t y, uint8_t t);
void DrawRGB32OnRGB24TranspScalar(const uint8_t* overlay, int32_t overlayWidth,
                                  int32_t overlayHeight, uint8_t* background,
                                  int32_t backgroundWidth, int32_t backgroundHeight, int32_t x,
                                  int32_t y, uint8_t t);
// The work frame comes with its own size and is writable, so callers supply a third buffer besides
// overlay and background.
void DrawRGB32OnRGB32Compose(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                             uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                             int32_t x, int32_t y, uint8_t* work, int32_t workWidth,
                             int32_t workHeight);

}  // namespace fk
