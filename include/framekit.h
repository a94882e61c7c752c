/*
 * framekit: video frame operations for media hosts.
 *
 * Every function here is exported with C linkage and an undecorated name.
 * Frames are caller-owned byte arrays; the layouts (RGB24 = blue, green, red;
 * RGB32 = blue, green, red, alpha; YUY2; YV12) and the row step of each
 * function are given beside its declaration. No function checks that a
 * buffer is as large as its width, height and step imply.
 */
#ifndef FRAMEKIT_H
#define FRAMEKIT_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#define FK_API
#else
#define FK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Shared types                                                             */
/* ------------------------------------------------------------------------ */

/* Result of the image operations: 0 success, > 0 warning, < 0 error. */
typedef int32_t IppStatus;

enum {
  ippStsNoErr = 0,
  ippStsNoOperation = 1,        /* nothing done: a mode outside the accepted range */
  ippStsNonIntelCpu = 20,       /* Init on a processor of another vendor */
  ippStsWrongIntersectROI = 29, /* the source region does not meet the image */
  ippStsDoubleSize = 35,        /* odd width or height for a 2x2-block format */
  ippStsErr = -2,               /* region too small for the algorithm */
  ippStsSizeErr = -6,           /* empty or inconsistent sizes */
  ippStsNullPtrErr = -8,        /* null pointer (tested before sizes) */
  ippStsMemAllocErr = -9,       /* allocation failure */
  ippStsStepErr = -14,          /* bad row step */
  ippStsContextMatchErr = -17,  /* a state of another kind */
  ippStsAlphaTypeErr = -50
};

typedef struct IppiSize {
  int32_t width;
  int32_t height;
} IppiSize;

typedef struct IppiRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
} IppiRect;

#if !defined(_WIN32)
/* The Windows RECT: columns left..right-1, rows top..bottom-1. */
typedef struct tagRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} RECT;
#endif

/* ------------------------------------------------------------------------ */
/* Initialisation                                                           */
/* ------------------------------------------------------------------------ */

/* Detects the processor and sets the dispatch level used by every later
 * call. Returns 0 on an Intel processor, 20 (ippStsNonIntelCpu) on any
 * other; the level is set in both cases. Call once before frame work. */
FK_API IppStatus Init(void);
/* The same function as Init under a second name. */
FK_API IppStatus QPLInit(void);

/* ------------------------------------------------------------------------ */
/* Format conversions                                                       */
/*                                                                          */
/* RGB24 frames use rows padded to a multiple of 4 bytes, RGB32 rows are    */
/* 4*width bytes, YUY2 rows exactly 2*width bytes. The YUV conversions take */
/* their RGB24 side bottom-up: RGB24ToYUY2 and RGB24ToYV12 turn the source  */
/* upside down in place (it stays so), YUY2ToRGB24 and YV12ToRGB24 turn     */
/* their result upside down after decoding.                                 */
/* ------------------------------------------------------------------------ */

/* YUY2 -> RGB24 (BT.601 studio range). Returns the status of the decoding
 * when it fails (dst untouched), else that of the row reversal: -6 for a
 * single row, which is still decoded. */
FK_API IppStatus YUY2ToRGB24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);
/* RGB24 -> YUY2. The source is left upside down. */
FK_API IppStatus RGB24ToYUY2(uint8_t* src, uint8_t* dst, int32_t width, int32_t height);
/* RGB32 -> RGB24: drops byte 3. */
FK_API IppStatus RGB32ToRGB24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);
/* Exchanges bytes 0 and 2 of every pixel; step is both frames' row step;
 * src may equal dst. */
FK_API IppStatus RGB24ToBGR24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                              int32_t step);
/* RGB24 -> RGB32: byte 3 of the destination is left as it was. */
FK_API IppStatus RGB24ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);
/* RGB24 -> RGB32 with byte 3 = min(255, byte 3 as dst held it + alpha). */
FK_API IppStatus RGB24ToRGBA(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                             uint8_t alpha);
/* YV12 (Y plane, then V, then U) -> RGB24. An odd width or height returns 35
 * (ippStsDoubleSize); the last column or row is then not decoded. */
FK_API IppStatus YV12ToRGB24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);
/* RGB24 -> YV12. The source is left upside down; odd sizes return 35. */
FK_API IppStatus RGB24ToYV12(uint8_t* src, uint8_t* dst, int32_t width, int32_t height);

/* ------------------------------------------------------------------------ */
/* Flips, cut, crop, fill and image memory                                  */
/* ------------------------------------------------------------------------ */

/* Flips. Row steps are the row bytes rounded up to a multiple of 4
 * (RGB24 3*width, RGB32 4*width, YUY2 2*width). FlipHorizontal* reverses
 * the order of the rows (needs at least 2 rows), FlipVertical* the order of
 * the pixels in every row (needs at least 2 pixels). The RGB32 flips move
 * bytes 0..2 only: alpha stays in place, and the Ex forms leave the
 * destination's alpha as it was. YUY2 is flipped as bytes. Return -8 for a
 * null pointer and -6 for a size below the minimum, writing nothing. */
FK_API IppStatus FlipHorizontalRGB24(uint8_t* frame, int32_t width, int32_t height);
FK_API IppStatus FlipHorizontalRGB32(uint8_t* frame, int32_t width, int32_t height);
FK_API IppStatus FlipHorizontalRGB32Ex(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);
FK_API IppStatus FlipHorizontalYUY2(uint8_t* frame, int32_t width, int32_t height);
FK_API IppStatus FlipHorizontalYUY2Ex(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);
FK_API IppStatus FlipVerticalRGB24(uint8_t* frame, int32_t width, int32_t height);
FK_API IppStatus FlipVerticalRGB32(uint8_t* frame, int32_t width, int32_t height);
FK_API IppStatus FlipVerticalRGB32Ex(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);

/* Keeps the top-left (width - cutWidth) x (height - cutHeight) pixels of src
 * in dst, whose rows are padded to a multiple of 4 bytes of the kept width;
 * dst may equal src. Nothing is copied when either kept size is below 1. */
FK_API void ImageCutRGB24(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                          int32_t cutWidth, int32_t cutHeight);
FK_API void ImageCutRGB32(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                          int32_t cutWidth, int32_t cutHeight);
/* Copies the rectangle of src into dst, whose rows are padded to a multiple
 * of 4 bytes of the rectangle's width. The rectangle is not clipped; an
 * empty one gives -6. The height is not used. */
FK_API IppStatus Crop24(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                        const RECT* rect);
FK_API IppStatus Crop32(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                        const RECT* rect);
/* Fills the rectangle of an RGB24 frame with 0x00RRGGBB (bits 24..31
 * ignored). The rectangle is not clipped; an empty one gives -6. */
FK_API IppStatus FillColor(uint8_t* frame, int32_t width, int32_t height, const RECT* rect,
                           uint32_t colour);

/* Copies width x height three-byte pixels between caller steps. */
FK_API IppStatus kxippiCopy_8u_C3R(const uint8_t* src, int32_t srcStep, uint8_t* dst,
                                   int32_t dstStep, int32_t width, int32_t height);
/* A 64-byte-aligned image of height rows of 3*width bytes rounded up to a
 * multiple of 64 (written to *step); null with *step = 0 for a size below 1,
 * null with nothing written for a null step pointer. Not cleared; release
 * with kxippiFree. */
FK_API uint8_t* kxippiMalloc_8u_C3(int32_t width, int32_t height, int32_t* step);
/* Releases an image of kxippiMalloc_8u_C3 (or a work buffer the library
 * handed out); null is ignored. */
FK_API void kxippiFree(void* image);

/* ------------------------------------------------------------------------ */
/* Overlays                                                                 */
/* ------------------------------------------------------------------------ */

/* The overlay's top-left pixel lands on background pixel (x, y); nothing is
 * clipped, the overlay must lie inside the background. Rows are padded to a
 * multiple of 4 bytes of each frame's own width except in the S forms,
 * which take both steps. The background height is not used.
 *
 * Blends: d' = d + ((s - d) * w >> 8), w the overlay's alpha (byte 3) or
 * the global weight t. When both widths are multiples of 4 the blends run
 * 16 pixels at a time and round (s - d) * w / 256 to nearest (ties to
 * even) instead, so a byte may differ by one; the last width mod 16 pixels
 * of each row keep the rule above. The functions without a status do
 * nothing for a null pointer or an empty overlay. */

/* Plain copy; returns -8 for a null pointer, -6 for an empty overlay. */
FK_API IppStatus Draw_RGB24OnRGB24(const uint8_t* overlay, int32_t overlayWidth,
                                   int32_t overlayHeight, uint8_t* background,
                                   int32_t backgroundWidth, int32_t backgroundHeight, int32_t x,
                                   int32_t y);
FK_API IppStatus Draw_RGB24OnRGB24S(const uint8_t* overlay, int32_t overlayWidth,
                                    int32_t overlayHeight, int32_t overlayStep,
                                    uint8_t* background, int32_t backgroundWidth,
                                    int32_t backgroundHeight, int32_t backgroundStep, int32_t x,
                                    int32_t y);
/* Per-pixel alpha blend of an RGB32 overlay onto RGB24. */
FK_API void Draw_RGB32OnRGB24(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                              uint8_t* background, int32_t backgroundWidth,
                              int32_t backgroundHeight, int32_t x, int32_t y);
FK_API void Draw_RGB32OnRGB24S(const uint8_t* overlay, int32_t overlayWidth,
                               int32_t overlayHeight, int32_t overlayStep, uint8_t* background,
                               int32_t backgroundWidth, int32_t backgroundHeight,
                               int32_t backgroundStep, int32_t x, int32_t y);
/* Copies an RGB24 overlay into RGB32 with alpha 255. */
FK_API void Draw_RGB24OnRGB32(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                              uint8_t* background, int32_t backgroundWidth,
                              int32_t backgroundHeight, int32_t x, int32_t y);
/* Blend of every byte with the weight t. */
FK_API void Draw_RGB24OnRGB24_Transp(const uint8_t* overlay, int32_t overlayWidth,
                                     int32_t overlayHeight, uint8_t* background,
                                     int32_t backgroundWidth, int32_t backgroundHeight,
                                     int32_t x, int32_t y, uint8_t t);
/* Alpha blend with the weight floor(alpha * t / 256) (alpha * t / 65536
 * rounded to nearest in the 16-pixel blocks). */
FK_API void Draw_RGB32OnRGB24_Transp(const uint8_t* overlay, int32_t overlayWidth,
                                     int32_t overlayHeight, uint8_t* background,
                                     int32_t backgroundWidth, int32_t backgroundHeight,
                                     int32_t x, int32_t y, uint8_t t);
/* Composes the overlay over the background pixels it covers into the work
 * frame (same place; colours premultiplied by alpha), then copies the whole
 * work frame (4*workWidth by workHeight) over the background. */
FK_API void Draw_RGB32OnRGB32(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                              uint8_t* background, int32_t backgroundWidth,
                              int32_t backgroundHeight, int32_t x, int32_t y, uint8_t* work,
                              int32_t workWidth, int32_t workHeight);
/* Lowers the alpha of every pixel of an RGB32 frame by amount, clamped to
 * 0..255. When the width is a multiple of 4, the first (width div 16) * 16
 * pixels of each row use the low byte of amount only, floored at 0. */
FK_API void Draw_RGB24_TraspChange(uint8_t* frame, int32_t width, int32_t height, int32_t amount);

/* ------------------------------------------------------------------------ */
/* Resize, letterbox, rotation, zoom and pan                                */
/*                                                                          */
/* RGB24 frames have rows padded to a multiple of 4 bytes, RGB32 rows are   */
/* 4*width bytes, YUY2 rows 2*width bytes rounded up to a multiple of 4.    */
/* Interpolation codes of the image layer: 1 nearest, 2 linear, 4 cubic     */
/* (Catmull-Rom), 16 Lanczos (three lobes).                                 */
/* ------------------------------------------------------------------------ */

/* Scales the whole of src into the whole of dst. mode: 1 nearest, 2 linear,
 * 3 cubic, 4 Lanczos, anything else nearest. *workBuffer / *workSize hold
 * the resize's work buffer between calls: start with NULL and 0; the buffer
 * is reused while the size it needs stays the same, otherwise released and
 * replaced (pointer and size stored back). Release it with kxippiFree.
 * Returns the resize status (-8 null frame or failed allocation, -6 empty
 * size or a width whose row step int32 cannot hold); a refused call leaves
 * the buffer as it is. */
FK_API IppStatus ResizeRGB24(uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst,
                             int32_t dstWidth, int32_t dstHeight, int32_t mode, void** workBuffer,
                             int32_t* workSize);
/* Scales a YUY2 frame by nearest neighbour; widths must be even. */
FK_API IppStatus ResizeYUY2(const uint8_t* src, uint8_t* dst, int32_t srcWidth, int32_t srcHeight,
                            int32_t dstWidth, int32_t dstHeight);
/* Scales the srcRect part of an RGB32 frame into the letterbox rectangle of
 * a dstSize frame (the largest centred rectangle of the source's aspect with
 * even sides, inside the destination). dst and work are both dstSize frames:
 * the picture is placed into work at the rectangle, then the whole of work
 * is copied into dst; outside the rectangle dst gets work's previous bytes.
 * The source is left cleared to zero. The work buffer is used when its size
 * is the one needed, otherwise a buffer of the function's own is used for
 * the call; the caller's buffer is never released. A NULL srcRect, or one
 * whose width or height int32 cannot hold, does nothing (the source is not
 * cleared). */
FK_API void ResizeRGB32LB(uint8_t* src, IppiSize srcSize, const RECT* srcRect, uint8_t* dst,
                          uint8_t* work, IppiSize dstSize, int32_t interpolation,
                          void* workBuffer, int32_t workSize);

/* Rotation, zoom and pan work in place through scratch, a frame of at least
 * the frame's bytes (for the quarter-turn stretch, AlignedStride(bpp*height)
 * * width bytes, whichever is larger). Their enlargements use workBuffer when
 * *workSize is the size needed; otherwise a buffer of their own, released
 * before they return. The caller's buffer is never released; a NULL buffer
 * gets the size needed written to *workSize. A step that fails leaves the
 * frame unchanged; a width or height below 1 touches nothing, the scratch
 * included. */

/* Rotates an RGB24 frame by angle degrees about its centre (corners black);
 * with fit set, 90 and 270 are exact quarter turns stretched back to the
 * frame's size. 0 and 360 do nothing. */
FK_API void RotateIn(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, double angle,
                     int32_t fit, void* workBuffer, int32_t* workSize);
/* The same for an RGB32 frame. */
FK_API void RotateIn32(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch,
                       double angle, int32_t fit, void* workBuffer, int32_t* workSize);
/* Enlarges the centred region of width/zoomX by height/zoomY, moved by the
 * offsets and kept inside the frame, to the whole RGB24 frame (cubic). */
FK_API void EffectZoom(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch,
                       double zoomX, double zoomY, int32_t offsetX, int32_t offsetY,
                       void* workBuffer, int32_t* workSize);
/* Enlarges the rectangle interpolated at time t between {x0, y0, w0, h0} at
 * t0 and {x1, y1, w1, h1} at t1 (sizes limited to the frame) to the whole
 * RGB24 frame (cubic). The fifth argument is not read. */
FK_API void EffectPan(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch,
                      const void* unused, int32_t x0, int32_t y0, int32_t w0, int32_t h0,
                      int32_t x1, int32_t y1, int32_t w1, int32_t h1, int64_t t0, int64_t t1,
                      int64_t t, void* workBuffer, int32_t* workSize);

/* The host's name for the image layer's rotation of 3-byte pixels: a source
 * point (x, y) goes to (x cos a + y sin a + xShift, -x sin a + y cos a +
 * yShift), a in degrees; only pixels of dstRoi whose source lies in srcRoi
 * are written, srcRoi clipped to the image and the part of dstRoi above or
 * left of its image cut off. -8 null, -6 empty size or region, -11
 * non-finite angle, -22 unknown interpolation, 29 srcRoi that does not meet
 * the image (on any side) or dstRoi wholly above or left of its image;
 * nothing is written then. */
FK_API IppStatus kxippiRotate_8u_C3R(const uint8_t* src, IppiSize srcSize, int32_t srcStep,
                                     IppiRect srcRoi, uint8_t* dst, int32_t dstStep,
                                     IppiRect dstRoi, double angle, double xShift, double yShift,
                                     int32_t interpolation);

/* ------------------------------------------------------------------------ */
/* Colour effects and box blur                                              */
/*                                                                          */
/* The effects change an RGB24 frame in place. Its rows are 3*width bytes   */
/* without gaps (the frame is one run of width*height pixels), except for   */
/* EffectGreyscale and EffectInvert, whose rows are padded to a multiple of */
/* 4 bytes. A null frame or a width or height below 1 changes nothing.      */
/*                                                                          */
/* Contrast, lightness, darkness, saturation, the two noise effects and the */
/* blur take a vector path when the width is a multiple of 4 and a scalar   */
/* path otherwise; no processor feature is tested. The vector paths work on */
/* blocks of 16 pixels in single precision, rounding to nearest (ties to    */
/* even) and saturating where the scalar paths truncate and wrap, so a byte */
/* may differ by one or more between the paths; the pixels after the last   */
/* whole block follow the rules given for the tail.                         */
/* ------------------------------------------------------------------------ */

/* Contrast c (0: unchanged): with F = (c + 255) * 259 / ((259 - c) * 255),
 * each byte becomes clamp(trunc(F * (v - 128) + 128), 0, 255) in double; a
 * NaN or out-of-range value gives 0 (c = 259 turns the frame black). Vector
 * blocks: F in float, v - 128 scaled and rounded, saturated to 16 bits,
 * then 128 added in 16 bits (wrapping) and saturated to 0..255; tail as the
 * scalar rule in float. */
FK_API void EffectContrast(uint8_t* frame, int32_t width, int32_t height, int32_t contrast);
/* v + floor((255 - v) * L / 255), L = min(amount, 255); amounts below 1
 * change nothing. Vector blocks: min(255, v + round((255 - v) * (L / 255.0f))). */
FK_API void EffectLightness(uint8_t* frame, int32_t width, int32_t height, int32_t amount);
/* v - floor(v * D / 255), D = min(amount, 255); amounts below 1 change
 * nothing. Vector blocks: max(0, v - round(v * (D / 255.0f))). */
FK_API void EffectDarkness(uint8_t* frame, int32_t width, int32_t height, int32_t amount);
/* Each byte moves from the pixel's mean m = floor((B + G + R) / 3) by
 * s / 255: m + trunc((v - m) * s / 255), keeping the low 8 bits (255:
 * unchanged, 0: grey, above 255: stronger colour, wrapping). Vector blocks:
 * m and the product rounded in float, the result saturated to 0..255. */
FK_API void EffectSaturation(uint8_t* frame, int32_t width, int32_t height, int32_t saturation);
/* Noise of amount n (0 and -1: unchanged). Scalar path: each byte (red,
 * green, blue of each pixel; one draw shared by the pixel for mono) gains
 * rand() % (n + 1) - n / 2, wrapping, from the calling thread's generator
 * (its own, state 1 when the thread starts). Vector path: blocks gain
 * max(0, g - (n / 2 mod 256)) from a process-wide four-lane generator, with
 * saturation; tail pixels gain the thread's draw clamped to 0..255, with
 * saturation. EffectColorNoise's vector path first resets the thread's
 * generator to 0, so its tail noise repeats from call to call. The
 * process-wide generator is not synchronised: call the vector noise
 * effects from one thread at a time. */
FK_API void EffectColorNoise(uint8_t* frame, int32_t width, int32_t height, int32_t amount);
FK_API void EffectMonoNoise(uint8_t* frame, int32_t width, int32_t height, int32_t amount);
/* Keep one channel: the other two bytes of every pixel become 0. */
FK_API void EffectBlue(uint8_t* frame, int32_t width, int32_t height);
FK_API void EffectGreen(uint8_t* frame, int32_t width, int32_t height);
FK_API void EffectRed(uint8_t* frame, int32_t width, int32_t height);
/* Band filter on one channel: it becomes 255 where lower < value < upper,
 * else 0; the other two bytes become 0. */
FK_API void EffectFilterBlue(uint8_t* frame, int32_t width, int32_t height, uint8_t lower, uint8_t upper);
FK_API void EffectFilterGreen(uint8_t* frame, int32_t width, int32_t height, uint8_t lower, uint8_t upper);
FK_API void EffectFilterRed(uint8_t* frame, int32_t width, int32_t height, uint8_t lower, uint8_t upper);
/* Grey (3736*B + 19235*G + 9798*R + 16384) >> 15 in all three bytes, through
 * scratch (width*height bytes, the grey plane afterwards). Returns the
 * status of the last step: -8 for a null frame or scratch, -6 for a width
 * or height below 1 (nothing written). */
FK_API IppStatus EffectGreyscale(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch);
/* 255 - v, through scratch (3*width*height bytes, the inverted frame
 * afterwards; it is filled with 255 even when the frame is null). Returns
 * as EffectGreyscale does. */
FK_API IppStatus EffectInvert(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch);
/* floor(v / level) * level for levels 1..255; 0 changes nothing, 256 and
 * above give black; other levels keep the low 8 bits of (v / level) *
 * level, the quotient truncated. */
FK_API void EffectPosterize(uint8_t* frame, int32_t width, int32_t height, int32_t level);
/* Inverts every pixel whose mean floor((B + G + R) / 3) exceeds threshold
 * (a negative threshold inverts all); threshold 0 changes nothing. */
FK_API void EffectSolorize(uint8_t* frame, int32_t width, int32_t height, int32_t threshold);
/* Darkens by r * 255 (fadeIn 0) or (1 - r) * 255 (fadeIn not 0), r =
 * (position - start) / (end - start) in any one time unit, with the
 * EffectDarkness scalar rule whatever the width. Equal start and end, or a
 * ratio whose amount does not fit in int32, change nothing. */
FK_API void EffectFadeInOut(uint8_t* frame, int32_t width, int32_t height, int64_t start, int64_t end,
                            int64_t position, int32_t fadeIn);
/* Reads the platform's counter, applies the EffectLightness scalar rule 50
 * times, reads the counter again and returns that read's result (non-zero
 * on success). No time is reported. */
FK_API int32_t PerfTest(uint8_t* frame, int32_t width, int32_t height, int32_t amount);

/* Box blur: a horizontal pass, then a vertical one, each pixel becoming the
 * mean of the window of 2r + 1 pixels around it along the pass (r = size
 * div 2; an even size gives the window of the odd size above it), cut at
 * the frame's edges. Sizes of 1 and below change nothing. The horizontal
 * pass and the scalar vertical pass truncate the mean; the vector vertical
 * pass rounds it to nearest in the first 16 * (width div 16) columns (in
 * float: sum * (1.0f / count), ties to even) and truncates in the rest.
 *
 * scratch is a caller buffer of at least 3*width bytes (vector path) or
 * max(3*width, 3*height) bytes (scalar path); its first scratchSize bytes
 * are cleared before each pass, and afterwards it holds the last line a
 * pass wrote. The vector path allocates a block of 96*height bytes of its
 * own first; when that fails, the frame and scratch are left unchanged. A
 * null scratch changes nothing where a pass needs it. */

/* Vector path: 13-pixel windows both ways; scalar path: 5-pixel windows. */
FK_API void EffectBlur(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, int32_t scratchSize);
/* The passes with the caller's size. Vector path: flag2 selects the
 * horizontal pass and flag1 the vertical one; scalar path: flag1 the
 * horizontal and flag2 the vertical. */
FK_API void EffectBlurEx(uint8_t* frame, int32_t width, int32_t height, int32_t size, int32_t flag1,
                         int32_t flag2, uint8_t* scratch, int32_t scratchSize);

/* ------------------------------------------------------------------------ */
/* Spatial effects                                                          */
/*                                                                          */
/* In place on an RGB24 frame whose rows are 3*width bytes without gaps     */
/* (EffectSharpen: rows padded to a multiple of 4 bytes). A null frame, or  */
/* a width or height below 1, changes nothing.                              */
/* ------------------------------------------------------------------------ */

/* Sharpens with the 3x3 kernel (16*centre - the eight neighbours) / 8,
 * rounded to nearest (ties to even) and clamped to 0..255. The interior
 * (width - 2) x (height - 2) pixels are filtered into the same place of
 * scratch (a frame of the same size and row step) and copied back from
 * there; the first and last rows and columns keep their values, and a
 * frame narrower or lower than 3 pixels stays as it is. */
FK_API void EffectSharpen(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch);

/* Marble: every pixel (x, y) is carried to (|x - s + c|, |y + c - s|), each
 * rounded to nearest with an exact half going down, where
 * s = scale * sin((x mod period) / scale) and c = scale * cos((y mod period)
 * / scale); where several land on one pixel the last in memory order wins,
 * and a pixel that none reaches keeps its value. A period below 1, a scale
 * that is not finite, or a frame whose copy cannot be allocated changes
 * nothing. sin and cos are the C library's, which may differ in the last
 * bit between platforms and so, rarely, round a target the other way. */
FK_API void EffectMarble(uint8_t* frame, int32_t width, int32_t height, double scale, int32_t period);

/* Spray: column by column (top to bottom in each), every pixel takes the
 * pixel at a random offset of up to d = rand() % (amount + 1) in each
 * direction, as the frame holds it at that moment, when that lies in the
 * frame: three draws a pixel (d, then the column and row offsets, each
 * rand() % (2d + 1)). rand is the calling thread's own generator, with the
 * C library's formula and state 1 when the thread starts. An amount of 0 or
 * -1 changes nothing. */
FK_API void EffectSpray(uint8_t* frame, int32_t width, int32_t height, int32_t amount);

/* Mosaic: the frame cut into cells of cell x cell pixels from its top-left
 * corner (narrower and lower at the right and bottom edges), each filled
 * with its top-left pixel. A cell of 1 or less changes nothing. */
FK_API void EffectMosaic(uint8_t* frame, int32_t width, int32_t height, int32_t cell);
/* The same within rect (columns left..right-1, rows top..bottom-1), its
 * cells starting at its top-left corner. The rectangle is not clipped: the
 * caller keeps it inside the frame. An empty one changes nothing; the
 * height is not used otherwise. */
FK_API void EffectMosaicROI(uint8_t* frame, int32_t width, int32_t height, int32_t cell, const RECT* rect);

/* The lower half of the frame becomes the upper half upside down (row
 * height-1-k := row k); the middle row of an odd height stays. */
FK_API void EffectMirrorDown(uint8_t* frame, int32_t width, int32_t height);
/* The right half of every row becomes its left half reversed (pixel
 * width-1-i := pixel i); the middle pixel of an odd width stays. */
FK_API void EffectMirrorRight(uint8_t* frame, int32_t width, int32_t height);
/* With s = height / divisor (truncated), the even columns (0, 2, ...) move
 * up by s rows and the odd ones down by s rows; the rows uncovered keep
 * their old content. A divisor below 1, of 1, or above the height changes
 * nothing. */
FK_API void EffectShakeDown(uint8_t* frame, int32_t width, int32_t height, int32_t divisor);

/* ------------------------------------------------------------------------ */
/* Chroma key and colour key                                                */
/* ------------------------------------------------------------------------ */

/* The host's chroma key table, built by ChromaKeyLoadAlphaMap and read by
 * ChromaKey: 511 doubles. The key distance of a pixel whose key byte k
 * exceeds both other bytes o1, o2 is d = (k - o1) + (k - o2), 2..510. */
typedef struct ChromaAlphaMap {
  double low;        /* entry 0: the lower threshold, for reference (not read back) */
  double high;       /* entry 1: the upper threshold, for reference (not read back) */
  double alpha[509]; /* entries 2..510: alpha[d - 2] is the frame's weight at distance d */
} ChromaAlphaMap;
#ifdef __cplusplus
static_assert(sizeof(ChromaAlphaMap) == 511 * sizeof(double), "ChromaAlphaMap is 511 doubles");
static_assert(offsetof(ChromaAlphaMap, alpha) == 2 * sizeof(double), "weights start at entry 2");
#else
_Static_assert(sizeof(ChromaAlphaMap) == 511 * sizeof(double), "ChromaAlphaMap is 511 doubles");
_Static_assert(offsetof(ChromaAlphaMap, alpha) == 2 * sizeof(double), "weights start at entry 2");
#endif

/* Fills the table for the thresholds: the weight is 1.0 up to low,
 * (high - d) / (high - low) between them and 0.0 from high on (with low >=
 * high: 1.0 up to low, 0.0 above). A null map is ignored. */
FK_API void ChromaKeyLoadAlphaMap(ChromaAlphaMap* map, int32_t low, int32_t high);

/* Keys an RGB24 frame (rows 3*width bytes without gaps) over a background
 * of the same layout, in place: every pixel whose key byte exceeds both
 * other bytes (keyChannel 1 green, 2 blue, anything else red) becomes
 * trunc(b * (1 - a) + f * a) in each byte, f the frame's byte, b the
 * background's and a the table's weight at its key distance; other pixels
 * stay. spare1 and spare2 are not read. A null frame, background or map,
 * or a width or height below 1, changes nothing. */
FK_API void ChromaKey(uint8_t* frame, int32_t width, int32_t height, const uint8_t* background,
                      const ChromaAlphaMap* map, void* spare1, void* spare2, int32_t keyChannel);

/* dst = src2 where the src1 pixel is exactly blue 33, green 151, red 54
 * (bytes 0x21, 0x97, 0x36), src1 elsewhere; three-byte pixels, each image
 * with its own row step. Returns -8 for a null image, -6 for a width or
 * height below 1, -14 for a step below 1 (tested in that order, nothing
 * written), else 0. */
FK_API IppStatus ColorKeyRGB24(const uint8_t* src1, int32_t src1Step, const uint8_t* src2,
                               int32_t src2Step, uint8_t* dst, int32_t dstStep, int32_t width,
                               int32_t height);

/* ------------------------------------------------------------------------ */
/* Motion detection                                                         */
/*                                                                          */
/* Two RGB24 frames of one size, handled as runs of pixelCount pixels; the  */
/* difference map has one byte per pixel, the matrix one per block.         */
/* ------------------------------------------------------------------------ */

/* Writes the difference map of the two images and returns its mean
 * (truncated). With grey set, or all three channel flags, diff = |m1 - m2|
 * with m the floor of the mean of a pixel's three bytes; with some channel
 * flags, diff = |sum of the selected byte differences| / 3, truncated (the
 * division by 3 whatever the number of channels); with none, the map is
 * cleared (the images are not read). A pixelCount below 1, a null map, or a
 * null image where the images are read, writes nothing and returns 0. */
FK_API uint64_t MotionDetectionCompareImages(const uint8_t* image1, const uint8_t* image2, uint8_t* diff,
                                             uint8_t grey, uint8_t useRed, uint8_t useGreen,
                                             uint8_t useBlue, int32_t pixelCount);
/* Reduces a width x height difference map to columns x rows blocks of
 * (width / columns) x (height / rows) pixels (the right and bottom rest
 * counts nowhere); entry j*columns + i of the matrix is the low byte of the
 * sum of block (i, j) over its width times its height plus one (so a
 * uniform block of v gives v*h/(h + 1)). A block without pixels gets 0;
 * columns or rows below 1, or a null pointer, write nothing. */
FK_API void MotionDetectionBuildMatrix(int32_t width, int32_t height, int32_t columns, int32_t rows,
                                       uint8_t* matrix, const uint8_t* diff);
/* Keeps one channel of every pixel whose difference exceeds threshold
 * (signed) and clears the other two: mode 0 keeps red, 1 green, any other
 * blue. A pixelCount below 1 or a null pointer changes nothing. */
FK_API void MotionDetectionHighlight(uint8_t* frame, const uint8_t* diff, int32_t pixelCount, int32_t mode,
                                     int32_t threshold);

/* ------------------------------------------------------------------------ */
/* Deinterlacing                                                            */
/* ------------------------------------------------------------------------ */

/* Deinterlace an RGB24 frame (rows of 3*width bytes without gaps) in place
 * through a caller scratch frame of the same size. The even rows stay; the
 * odd rows are rebuilt from the rows three above to three below them, and
 * where the old odd row's vertical detail |d| lies below `threshold` the
 * result stays within its two kept neighbours (0 confines nothing, above
 * 2040 confines everything). Height even and at least 8. Returns the
 * filter's status (-8 null frame or scratch, -6 a size it refuses; the frame
 * is then untouched), else that of copying the scratch back (0). */
FK_API IppStatus EffectDeinterlaceCAVT(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch,
                                       uint16_t threshold);

/* Vertical three-tap filter of an RGB24 frame (rows of 3*width bytes without
 * gaps) in place through a caller scratch frame: every row but the first and
 * last becomes ((above + below)*w + row*c) >> 8 with c = min(centreWeight,
 * 256) and w = (256 - c) >> 1 (128: the 1-2-1 kernel; 0: the mean of the
 * neighbours; 256 and above: unchanged). Height at least 3. Returns as
 * EffectDeinterlaceCAVT does. */
FK_API IppStatus EffectDeinterlaceTriangle(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch,
                                           uint32_t centreWeight);

/* Parameters of the blend deinterlacer (24 bytes): two motion thresholds and
 * the spatial weights (fractions, 0.0 to 1.0) reached at them. Motion below
 * the weight line's zero takes the median of the byte and its two kept
 * neighbours, motion where the line reaches 1.0 the directional spatial
 * interpolation, and motion in between a mix. */
typedef struct BlendParams {
  int32_t thresholds[2];
  double constants[2];
} BlendParams;

/* Motion-adaptive deinterlacing of the current of three packed 24-bit frames
 * (sharing srcStep) into pDst (dstStep): the even rows of pCur are copied,
 * every odd row with a row below it is rebuilt byte by byte from pPrev, pCur
 * and pNext, and a last odd row is copied. Width at least 1, height at least
 * 3. Returns 0, -8 (a null pointer), -6 (a size refused) or -9 (out of
 * memory); nothing is written on an error. */
FK_API int32_t EffectDeinterlaceBlend(uint8_t* pNext, uint8_t* pCur, uint8_t* pPrev, uint8_t* pDst, int32_t width,
                                      int32_t height, int32_t srcStep, int32_t dstStep, const BlendParams* pParams);

/* ------------------------------------------------------------------------ */
/* Denoising                                                                */
/* ------------------------------------------------------------------------ */

/* The denoisers work in place on an RGB24 frame seen as one plane of
 * 3*width bytes by height rows: the three colour bytes of a pixel are
 * neighbouring samples of that plane. They allocate their scratch memory on
 * every call and release it before returning; when an allocation fails the
 * frame is left as it was. */

/* A 40-byte block that EffectDenoiseCAST takes by value and does not read. */
typedef struct DenoiseCASTReserved {
  uint8_t bytes[40];
} DenoiseCASTReserved;

/* CAST spatio-temporal denoising of `current` against `previous` (same
 * layout and row step; may be null), both at row step `step` (at least
 * 3*width: a smaller step, a negative one included, does nothing). The
 * plane is cut into blocks of 4 bytes by 4 rows: a block in which no byte
 * differs from the previous frame by more than 16 becomes
 * (64*current + 192*previous + 128) >> 8; every other block, and every block
 * when `previous` is null, takes the 3x3 mean of the neighbouring bytes that
 * differ from the centre by less than 12, with the centre weighted 16/256. */
FK_API void EffectDenoiseCAST(uint8_t* current, const uint8_t* previous, int32_t width,
                              int32_t height, int32_t step, DenoiseCASTReserved block);

/* Edge-preserving smoothing of an RGB24 frame (row step 3*width, in place):
 * the plane is blurred 3x3, positions where the blurred plane changes by at
 * least `threshold` along a diagonal become edges and keep their value, the
 * other samples take the mean of their non-edge 3x3 neighbours. The first
 * and last rows and columns of the plane are kept. A threshold of 0 leaves
 * the frame unchanged; so does a negative one on the baseline processor
 * level, while the vector levels then compare with 1 in the groups of 16, 8
 * and 4 positions of each row and keep only the last few positions. Frames
 * of fewer than 3 rows are left as they are. `spare` is not read. */
FK_API void EffectDenoiseSNR(uint8_t* frame, int32_t width, int32_t height, uint8_t* spare,
                             int32_t threshold);

/* Adaptive denoising of `current` into `destination`, with `previous` and
 * `next`: three RGB24 frames sharing the row step srcStep, the destination
 * at dstStep, each seen as one plane of 3*width bytes. Every byte but those
 * of the plane's first and last rows and columns (copied from `current`)
 * becomes the mean of its 3x3 neighbourhood, with the previous and next
 * frames' bytes added when any of their 3x3 neighbourhood lies within
 * `threshold` of it: bit 0 of blurFlag takes the previous frame's near
 * neighbours instead of its co-located byte, bit 1 the next frame's. Returns
 * 0; -8 a null frame, -6 an empty size, -9 out of memory, 1 a blurFlag
 * above 3; the destination is untouched then. */
FK_API IppStatus EffectDenoiseAdaptive(const uint8_t* next, const uint8_t* current, const uint8_t* previous,
                                       uint8_t* destination, int32_t width, int32_t height, int32_t srcStep,
                                       int32_t dstStep, uint8_t threshold, uint8_t blurFlag);

/* Mosquito-noise reduction of `pCur` into `pDst` with `pPrev` as the
 * reference: RGB24 frames seen as one plane of 3*width bytes, pCur and pPrev
 * at row step srcStep, pDst at dstStep. The plane is cut into blocks of 8
 * bytes by 8 rows; in blocks with edges, or beside textured blocks, the
 * bytes away from edges are smoothed (or, in flat blocks that changed a
 * little against the reference, replaced by a median); every other byte is
 * copied from pCur. The plane must be at least 20 bytes wide (width 7) and
 * 20 rows high. `pSpare` is not read. Returns 0; -8 a null frame, -6 an
 * empty size, -9 out of memory, -2 a plane too small; pDst is untouched
 * then. */
FK_API IppStatus EffectDenoiseMosquito(const uint8_t* pCur, const uint8_t* pPrev, const uint8_t* pSpare,
                                       uint8_t* pDst, int32_t width, int32_t height, int32_t srcStep,
                                       int32_t dstStep);

/* ------------------------------------------------------------------------ */
/* Still images: JPEG                                                       */
/* ------------------------------------------------------------------------ */

/* Paths are UTF-16 strings on every platform: wchar_t on Windows, char16_t
 * elsewhere (converted to UTF-8 for the file system there). */
#if defined(_WIN32)
typedef wchar_t fk_path_char;
#elif defined(__cplusplus)
typedef char16_t fk_path_char;
#else
#include <uchar.h>
typedef char16_t fk_path_char;
#endif
#if !defined(__cplusplus)
#include <stdbool.h>
#endif

/* Rows are packed (no padding) and top-down. Decoded colour images are 3
 * bytes per pixel: blue, green, red (RGB24) when bgr is not 0, red, green,
 * blue when it is 0; greyscale images decode to 1 byte per pixel when bgr is
 * 0. The encoders take 3*width bytes per row, RGB24 when bgr is true and red,
 * green, blue when it is false.
 *
 * The decoders return 0 on success and -1 on failure: a null dst, a negative
 * dstSize (nothing is written), a null data pointer, a file that cannot be
 * opened ("can't open <path>" on the standard error stream), a decoded image
 * larger than dstSize bytes (no row is written), a stream of more than 500
 * scans (no encoder writes that many, and each is a pass over the whole
 * image; refused with a message when scan 501 begins), or data the codec
 * rejects (its message goes to the standard error stream). Otherwise dst is
 * first cleared (dstSize bytes), so after a failure it holds zeros and
 * whatever rows were decoded before the error. A stream cut short decodes
 * with a warning, the missing part filled as the codec fills it, and
 * returns 0. */
FK_API int32_t JPEGFileDecodeToRGB(const fk_path_char* path, uint8_t* dst, int32_t dstSize, int32_t bgr);
FK_API int32_t JPEGDataDecodeToRGB(const uint8_t* data, uint32_t dataSize, uint8_t* dst, int32_t dstSize,
                                   int32_t bgr);
/* The encoders refuse a null src, and a negative width or height or one
 * above 65500 (the format's limit), with -1 before anything is written or
 * created; a width or height of 0 is the codec's error (its message, -1). */
/* Writes a JPEG file at the given quality (limited to 1..100). reserved is
 * not read. Returns 0, or -1 when the file cannot be created or the codec
 * fails (an empty image, a write error). The file written is then removed
 * when it is a regular file that the call created or truncated and the path
 * names it directly; a device, or a file reached through a link, is left. */
FK_API int32_t JPEGFileEncodeFromRGB(const fk_path_char* path, int32_t quality, const uint8_t* src,
                                     int32_t reserved, int32_t width, int32_t height, bool bgr);
/* Encodes at quality 75 into dst. *encodedSize is both ways: on entry the
 * capacity of dst in bytes, on return the length of the stream. Returns 0,
 * or -1 with *encodedSize 0 and nothing copied when the stream does not fit,
 * when dst or encodedSize is null, or when the codec fails. reserved1 and
 * reserved2 are not read. */
FK_API int32_t JPEGDataEncodeFromRGB(const uint8_t* src, int32_t reserved1, int32_t reserved2, int32_t width,
                                     int32_t height, uint8_t* dst, uint32_t* encodedSize, bool bgr);

/* ------------------------------------------------------------------------ */
/* Still images: BMP saving and bitmap copy (Windows only)                  */
/* ------------------------------------------------------------------------ */

#if defined(_WIN32) /* DLL only */
/* GDI+ must have been started by the host (GdiplusStartup). Frames are
 * top-down: RGB24 with rows padded to a multiple of 4 bytes, RGB32 (blue,
 * green, red, alpha) with 4*width-byte rows. Failing GDI+ statuses are kept
 * in the bitmap object's last status; nothing is returned. A null pointer
 * does nothing. */
#ifdef __cplusplus
namespace Gdiplus {
class Bitmap;
}
typedef Gdiplus::Bitmap fk_gdiplus_bitmap;
#else
typedef struct fk_gdiplus_bitmap fk_gdiplus_bitmap;
#endif
/* Write the frame to path as a 24-bit or 32-bit BMP file, whatever the
 * extension of path. A null src, or a width or height below 1, writes no
 * file. */
FK_API void SaveImageRGB24(const uint8_t* src, int32_t width, int32_t height, const wchar_t* path);
FK_API void SaveImageRGB32(const uint8_t* src, int32_t width, int32_t height, const wchar_t* path);
/* Copies a 24-bit RGB bitmap into an RGB24 frame (padded rows; the padding
 * is left as it was) or a 32-bit ARGB bitmap into an RGB32 frame, both of
 * the bitmap's size. A bitmap of any other pixel format leaves dst as it
 * was. The bitmap is the host's Gdiplus::Bitmap object. */
FK_API void GDIPDumpBitmapToArray(fk_gdiplus_bitmap* bitmap, uint8_t* dst);
#endif /* DLL only */

/* ------------------------------------------------------------------------ */
/* Windows media utilities: DirectShow and LAV Filters (DLL only)           */
/* ------------------------------------------------------------------------ */

#if defined(_WIN32) /* DLL only */
/* The host has initialised COM on the calling thread; the library never
 * does. Filters and graphs the functions create are made in-process
 * (CLSCTX_INPROC_SERVER), and every interface they obtain is released before
 * they return. They catch the C++ exceptions that the objects they call may
 * throw, as stated below; structured exceptions (an access violation inside
 * a filter, say) are not caught. */
#ifndef __IFilterGraph_FWD_DEFINED__
#define __IFilterGraph_FWD_DEFINED__
typedef interface IFilterGraph IFilterGraph;
#endif
#ifndef __IBaseFilter_FWD_DEFINED__
#define __IBaseFilter_FWD_DEFINED__
typedef interface IBaseFilter IBaseFilter;
#endif

/* Removes from graph (an IFilterGraph or any interface derived from it,
 * IGraphBuilder for one) every filter it holds when the call starts, each
 * once; a filter whose removal fails or throws stays in the graph. Returns
 * the reference count that releasing the graph's filter enumerator reports
 * (0 when the call held its only reference), the failing HRESULT of
 * EnumFilters, E_POINTER for a null graph, or -1 after an exception outside
 * a single removal. */
FK_API int32_t DSRemoveAllFilters(IFilterGraph* graph);
/* The HRESULT of graph->RemoveFilter(filter) unchanged (VFW_E_NOT_FOUND for
 * a filter that is not in the graph), -1 when it throws, E_POINTER for a
 * null graph. */
FK_API HRESULT DSRemoveFilter(IFilterGraph* graph, IBaseFilter* filter);
/* Whether DirectShow can play the media file at path: 1 or 0, with *reason.
 * With the LAV Splitter Source installed only a graph of the LAV splitter,
 * the LAV video decoder and the Video Mixing Renderer 9 is tried; otherwise
 * the graph manager's RenderFile, a source filter it chooses, the MPEG-4
 * demultiplexer for paths containing ".mp4" in any case (within their
 * first 259 characters) and the LAV splitter, in that order. The path is
 * handed to DirectShow as it stands. *reason, from the result that decided:
 *    0  S_OK or a successful rendering step (result 1); also S_OK of the
 *       last audio step when no video was rendered (result 0), and a LAV
 *       graph whose objects cannot all be created (result 0)
 *    1  VFW_S_AUDIO_NOT_RENDERED     2  VFW_S_VIDEO_NOT_RENDERED
 *    3  VFW_S_PARTIAL_RENDER         5  VFW_E_CANNOT_CONNECT
 *    6  VFW_E_CANNOT_LOAD_SOURCE_FILTER, or no source filter at all
 *    7  VFW_E_CANNOT_RENDER          8  VFW_E_INVALID_FILE_FORMAT or E_INVALIDARG
 *    9  VFW_E_UNKNOWN_FILE_TYPE     10  VFW_E_UNSUPPORTED_STREAM
 *   11  anything else: another failure, a graph manager or capture graph
 *       builder that cannot be created, a caught exception, a null path
 *   12  E_ABORT
 * (4 is never given.) A null path or reason gives 0 without calling COM. */
FK_API int32_t DSIsFilePlayable(const wchar_t* path, int32_t* reason);

/* 1 when the LAV Splitter Source can be created on this machine, else 0. */
FK_API int32_t LAV_IsAvailable(void);
/* Enables every input format of a LAV splitter instance that is not
 * enabled yet. Returns 0, E_NOINTERFACE (nothing changed) for an object
 * without the splitter's settings interface, -1 for a null splitter or
 * after an exception. */
FK_API int32_t LAV_EnableAllFormats(IUnknown* splitter);
/* Restricts a LAV audio decoder instance to 16-bit integer output: 16-bit
 * enabled, 24-bit, 32-bit, 32-bit float and unsigned 8-bit disabled, other
 * formats left as they are. Returns 0, E_NOINTERFACE (nothing changed) for
 * an object without the decoder's settings interface, -1 for a null decoder
 * or after an exception. */
FK_API int32_t LAV_AudioSet16BitOnly(IUnknown* audioDecoder);
#endif /* DLL only */

/* ------------------------------------------------------------------------ */
/* Windows media utilities: DirectSound effects, audio endpoints, TCP test  */
/* (DLL only)                                                               */
/* ------------------------------------------------------------------------ */

#if defined(_WIN32) /* DLL only */
/* strmif.h first: mingw-w64's strmif.h and ksmedia.h (which
 * devicetopology.h includes) both define TIMECODE_SAMPLE, and only this
 * order is accepted, so that a host may also include DirectShow's headers. */
#include <strmif.h>
#include <devicetopology.h>
#include <dsound.h>

/* Each setter hands a copy of the structure to the effect's
 * SetAllParameters and returns its HRESULT unchanged; a value the effect
 * rejects is reported only through it. A null effect gives E_POINTER, and
 * a C++ exception thrown by the effect E_UNEXPECTED.
 * Chorus and flanger share one function (one address, two names), and so
 * do echo and distortion: their structures and methods have one layout. */
FK_API HRESULT DirectSoundChorusSet(IDirectSoundFXChorus* effect, DSFXChorus params);
FK_API HRESULT DirectSoundFlangerSet(IDirectSoundFXFlanger* effect, DSFXFlanger params);
FK_API HRESULT DirectSoundEchoSet(IDirectSoundFXEcho* effect, DSFXEcho params);
FK_API HRESULT DirectSoundDistortionSet(IDirectSoundFXDistortion* effect, DSFXDistortion params);
FK_API HRESULT DirectSoundCompressorSet(IDirectSoundFXCompressor* effect, DSFXCompressor params);
FK_API HRESULT DirectSoundGargleSet(IDirectSoundFXGargle* effect, DSFXGargle params);
FK_API HRESULT DirectSoundI3DL2ReverbSet(IDirectSoundFXI3DL2Reverb* effect, DSFXI3DL2Reverb params);
FK_API HRESULT DirectSoundParamEQSet(IDirectSoundFXParamEq* effect, DSFXParamEq params);
FK_API HRESULT DirectSoundWavesReverbSet(IDirectSoundFXWavesReverb* effect, DSFXWavesReverb params);

/* One audio render endpoint: its display name (a BSTR the caller releases
 * with SysFreeString; null when the name could not be read) and the jacks
 * of the hardware connector behind it (at most 10 are kept; jackCount is
 * the number stored). 296 bytes. */
typedef struct AudioEndpointInfo {
  BSTR friendlyName;
  uint32_t jackCount;
  KSJACK_DESCRIPTION jacks[10];
  uint32_t padding; /* zero */
} AudioEndpointInfo;

/* The record MMDeviceUtils_GetList fills: 5,928 bytes; entries past count
 * are zero. */
typedef struct AudioEndpointList {
  uint32_t count;
  uint32_t padding; /* zero */
  AudioEndpointInfo entries[20];
} AudioEndpointList;

/* Lists the render endpoints in every state (active, disabled, not
 * present, unplugged), the first 20, or only those whose display name
 * equals nameFilter (case-sensitive) when it is not null. COM must have
 * been initialised on the calling thread: the device enumerator is created
 * on the first call that can create it and kept until the library is
 * unloaded. Every endpoint gets an entry, whether or not its name or jacks
 * could be read. Returns the last HRESULT of the listing (0 for no
 * endpoint), which may be a failure of one endpoint although the record is
 * complete; -1 with *out all zero when out is null, the enumerator cannot
 * be had or the listing throws. */
FK_API HRESULT MMDeviceUtils_GetList(AudioEndpointList* out, const wchar_t* nameFilter);

/* Resolves host and port (a name or numeric address, a port number or
 * service name), tries the addresses in turn until one accepts a TCP
 * connection and closes that connection at once without sending anything.
 * Returns 1 when a connection was made and shut down cleanly, else 0 with
 * one of these lines on the standard output stream:
 *   "WSAStartup failed with error: <code>"
 *   "getaddrinfo failed with error: <code>"
 *   "socket failed with error: <code>"   (the last address got no socket)
 *   "Unable to connect to server!"
 *   "shutdown failed with error: <code>"
 * A call blocks as long as the connection attempts take. */
FK_API int32_t NetworkCheckTCPConnection(const wchar_t* host, const wchar_t* port);
#endif /* DLL only */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* FRAMEKIT_H */
