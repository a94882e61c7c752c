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

/* ------------------------------------------------------------------------ */
/* Overlays                                                                 */
/* ------------------------------------------------------------------------ */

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
/* Deinterlacing                                                            */
/* ------------------------------------------------------------------------ */

/* ------------------------------------------------------------------------ */
/* Denoising                                                                */
/* ------------------------------------------------------------------------ */

/* ------------------------------------------------------------------------ */
/* Still images: JPEG                                                       */
/* ------------------------------------------------------------------------ */

/* ------------------------------------------------------------------------ */
/* Still images: BMP saving and bitmap copy (Windows only)                  */
/* ------------------------------------------------------------------------ */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* FRAMEKIT_H */
