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
 * size). */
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
 * the call; the caller's buffer is never released. */
FK_API void ResizeRGB32LB(uint8_t* src, IppiSize srcSize, const RECT* srcRect, uint8_t* dst,
                          uint8_t* work, IppiSize dstSize, int32_t interpolation,
                          void* workBuffer, int32_t workSize);

/* Rotation, zoom and pan work in place through scratch, a frame of at least
 * the frame's bytes (for the quarter-turn stretch, AlignedStride(bpp*height)
 * * width bytes, whichever is larger). Their enlargements use workBuffer when
 * *workSize is the size needed; otherwise a buffer of their own, released
 * before they return. The caller's buffer is never released; a NULL buffer
 * gets the size needed written to *workSize. A step that fails leaves the
 * frame unchanged. */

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
 * are written. -8 null, -6 empty size or region, -11 non-finite angle, -22
 * unknown interpolation, 29 srcRoi outside the image. */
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
 * 3*width). The plane is cut into blocks of 4 bytes by 4 rows: a block in
 * which no byte differs from the previous frame by more than 16 becomes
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
 * larger than dstSize bytes (no row is written), or data the codec rejects
 * (its message goes to the standard error stream). Otherwise dst is first
 * cleared (dstSize bytes), so after a failure it holds zeros and whatever
 * rows were decoded before the error. A stream cut short decodes with a
 * warning, the missing part filled as the codec fills it, and returns 0. */
FK_API int32_t JPEGFileDecodeToRGB(const fk_path_char* path, uint8_t* dst, int32_t dstSize, int32_t bgr);
FK_API int32_t JPEGDataDecodeToRGB(const uint8_t* data, uint32_t dataSize, uint8_t* dst, int32_t dstSize,
                                   int32_t bgr);
/* Writes a JPEG file at the given quality (limited to 1..100). reserved is
 * not read. Returns 0, or -1 when the file cannot be created or the codec
 * fails (an empty or oversized image, a write error); a partly written file
 * is then removed. */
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
 * in the bitmap object's last status; nothing is returned. */
#ifdef __cplusplus
namespace Gdiplus {
class Bitmap;
}
typedef Gdiplus::Bitmap fk_gdiplus_bitmap;
#else
typedef struct fk_gdiplus_bitmap fk_gdiplus_bitmap;
#endif
/* Write the frame to path as a 24-bit or 32-bit BMP file, whatever the
 * extension of path. */
FK_API void SaveImageRGB24(const uint8_t* src, int32_t width, int32_t height, const wchar_t* path);
FK_API void SaveImageRGB32(const uint8_t* src, int32_t width, int32_t height, const wchar_t* path);
/* Copies a 24-bit RGB bitmap into an RGB24 frame (padded rows; the padding
 * is left as it was) or a 32-bit ARGB bitmap into an RGB32 frame, both of
 * the bitmap's size. A bitmap of any other pixel format leaves dst as it
 * was. The bitmap is the host's Gdiplus::Bitmap object. */
FK_API void GDIPDumpBitmapToArray(fk_gdiplus_bitmap* bitmap, uint8_t* dst);
#endif /* DLL only */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* FRAMEKIT_H */
