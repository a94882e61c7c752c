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
/* ------------------------------------------------------------------------ */

/* ------------------------------------------------------------------------ */
/* Deinterlacing                                                            */
/* ------------------------------------------------------------------------ */

/* ------------------------------------------------------------------------ */
/* Denoising                                                                */
/* ------------------------------------------------------------------------ */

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
namespace Gdiplus { class Bitmap; }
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
