// The overlays' two paths: the scalar paths, and the 16-pixel vector paths
// taken when both widths are multiples of 4. The vector paths use SSE4.1
// (which the library requires) and are built from src/frame/simd/ in the
// SSE4.1 and later targets only; every such copy gives the same bytes.
#pragma once

#include <cstdint>

namespace fk {

void DrawRGB32OnRGB24Scalar(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                            int32_t overlayStep, uint8_t* background, int32_t backgroundWidth,
                            int32_t backgroundHeight, int32_t backgroundStep, int32_t x, int32_t y);
void DrawRGB24OnRGB32Scalar(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                            uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                            int32_t x, int32_t y);
void DrawRGB24OnRGB24TranspScalar(const uint8_t* overlay, int32_t overlayWidth,
                                  int32_t overlayHeight, uint8_t* background,
                                  int32_t backgroundWidth, int32_t backgroundHeight, int32_t x,
                                  int32_t y, uint8_t t);
void DrawRGB32OnRGB24TranspScalar(const uint8_t* overlay, int32_t overlayWidth,
                                  int32_t overlayHeight, uint8_t* background,
                                  int32_t backgroundWidth, int32_t backgroundHeight, int32_t x,
                                  int32_t y, uint8_t t);
void DrawRGB32OnRGB32Compose(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                             uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                             int32_t x, int32_t y, uint8_t* work, int32_t workWidth,
                             int32_t workHeight);

}  // namespace fk

// The vector paths. Callers have checked the pointers and that every row
// step fits in int32; the functions return at once for an empty size.
#define FK_OVERLAY_SIMD_DECLARATIONS                                                            \
  void DrawRGB32OnRGB24Simd(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight, \
                            int32_t overlayStep, uint8_t* background, int32_t backgroundWidth,   \
                            int32_t backgroundHeight, int32_t backgroundStep, int32_t x,         \
                            int32_t y);                                                          \
  void DrawRGB24OnRGB32Simd(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight, \
                            uint8_t* background, int32_t backgroundWidth,                        \
                            int32_t backgroundHeight, int32_t x, int32_t y);                     \
  void DrawRGB24OnRGB24TranspSimd(const uint8_t* overlay, int32_t overlayWidth,                 \
                                  int32_t overlayHeight, uint8_t* background,                    \
                                  int32_t backgroundWidth, int32_t backgroundHeight, int32_t x,  \
                                  int32_t y, uint8_t t);                                         \
  void DrawRGB32OnRGB24TranspSimd(const uint8_t* overlay, int32_t overlayWidth,                 \
                                  int32_t overlayHeight, uint8_t* background,                    \
                                  int32_t backgroundWidth, int32_t backgroundHeight, int32_t x,  \
                                  int32_t y, uint8_t t);                                         \
  void DrawRGB24TraspChangeSimd(uint8_t* frame, int32_t width, int32_t height, int32_t amount);

namespace fk::simd::sse41 { FK_OVERLAY_SIMD_DECLARATIONS }
namespace fk::simd::avx { FK_OVERLAY_SIMD_DECLARATIONS }
namespace fk::simd::avx2 { FK_OVERLAY_SIMD_DECLARATIONS }

#undef FK_OVERLAY_SIMD_DECLARATIONS
