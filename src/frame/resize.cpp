// Resize and letterbox: the RGB24 / RGB32 resize cores with the caller-held
// work buffer, the YUY2 resize and the letterboxed RGB32 resize.
#include <cstring>

#include "common/checks.h"
#include "frame/layout.h"
#include "frame/region.h"
#include "frame/resize.h"
#include "ipp/ipp.h"

namespace fk {
namespace {

// The size the resize asks for: the whole source into dstRect.
int32_t NeededWorkSize(IppiSize srcSize, const IppiRect& dstRect, int32_t channels,
                       int32_t interpolation) {
  // Starts at 0 so that a query which stores nothing still yields a defined size.
  int32_t size = 0;
  ipp::ippiResizeGetBufSize(IppiRect{0, 0, srcSize.width, srcSize.height}, dstRect, channels,
                            interpolation, &size);
  return size;
}

// The core behind the cached and caller-buffer resizes. Null pointers are reported before bad
// sizes, and the work buffer is touched only after both tests. crop and dstRect must point to
// rectangles, since they are read without a test.
IppStatus ResizeFrame(const uint8_t* src, IppiSize srcSize, const IppiRect* crop, uint8_t* dst,
                     const IppiRect* dstRect, int32_t interpolation, void** workBuffer,
                     int32_t* workSize, int32_t channels) {
  if (workBuffer == nullptr || workSize == nullptr || src == nullptr || dst == nullptr)
    return ippStsNullPtrErr;
  // A resize that cannot run leaves the caller's buffer as it is.
  if (EmptySize(srcSize) || dstRect->width < 1 || dstRect->height < 1 ||
      !RowStepFits(srcSize.width, channels) || !RowStepFits(dstRect->width, channels))
    return ippStsSizeErr;
  // The RowStepFits tests above must come first: they keep these int32 products from overflowing.
  const int32_t srcStep = AlignedStride(channels * srcSize.width);
  const int32_t dstStep = AlignedStride(channels * dstRect->width);
  // Destination size over crop size, so a 320-pixel crop shown 640 wide has the factor 2.0.
  const double xFactor = double(dstRect->width) / crop->width;
  const double yFactor = double(dstRect->height) / crop->height;
  const IppiRect whole{0, 0, srcSize.width, srcSize.height};
  const int32_t needed = NeededWorkSize(srcSize, *dstRect, channels, interpolation);
  // Only an exact size match reuses the buffer; a larger one is replaced too. Pointer and size are
  // stored together because the next call compares both.
  if (*workBuffer == nullptr || *workSize != needed) {
    ipp::ippiFree(*workBuffer);
    *workBuffer = ipp::ippsMalloc_8u(needed);
    *workSize = needed;
  }
  // The shift is in destination pixels. To start at source column 100 with factor 2, the caller
  // passes crop->x = 400; 400 / 2 gives the shift -200, and column 100 lands on 100 * 2 - 200 = 0.
  const double xShift = -double(TruncToInt32(crop->x / xFactor));
  const double yShift = -double(TruncToInt32(crop->y / yFactor));
  auto* buffer = static_cast<ipp::Ipp8u*>(*workBuffer);
  if (channels == kRgb32Bytes)
    return ipp::ippiResizeSqrPixel_8u_C4R(src, srcSize, srcStep, whole, dst, dstStep, *dstRect,
                                          xFactor, yFactor, xShift, yShift, interpolation, buffer);
  return ipp::ippiResizeSqrPixel_8u_C3R(src, srcSize, srcStep, whole, dst, dstStep, *dstRect,
                                        xFactor, yFactor, xShift, yShift, interpolation, buffer);
}

// The interpolation the resize of a pixel format uses for the one asked
// for: RGB32 frames are always resized linearly.
int32_t FormatInterpolation(int32_t bytesPerPixel, int32_t interpolation) {
  // The work size depends on the interpolation, so this mapping has to be applied before the size
  // is asked for as well as before the resize.
  return bytesPerPixel == kRgb32Bytes ? int32_t(ipp::ippLinear) : interpolation;
}

int32_t InterpolationForMode(int32_t mode) {
  // Modes other than 2, 3 and 4, negative ones included, fall back to nearest neighbour.
  switch (mode) {
    case 2: return ipp::ippLinear;
    case 3: return ipp::ippCubic;
    case 4: return ipp::ippLanczos;
    default: return ipp::ippNearest;
  }
}

}  // namespace

IppStatus ResizeRGB24Cached(const uint8_t* src, IppiSize srcSize, const IppiRect* crop,
                            uint8_t* dst, const IppiRect* dstRect, int32_t interpolation,
                            void** workBuffer, int32_t* workSize) {
  return ResizeFrame(src, srcSize, crop, dst, dstRect, interpolation, workBuffer, workSize,
                    kRgb24Bytes);
}

IppStatus ResizeRGB32Cached(const uint8_t* src, IppiSize srcSize, const IppiRect* crop,
                            uint8_t* dst, const IppiRect* dstRect, int32_t interpolation,
                            void** workBuffer, int32_t* workSize) {
  return ResizeFrame(src, srcSize, crop, dst, dstRect, FormatInterpolation(kRgb32Bytes, interpolation),
                     workBuffer, workSize, kRgb32Bytes);
}

// Wraps ResizeFrame, which may free and replace the buffer it is given, for callers that could not
// receive a new pointer.
IppStatus ResizeWithCallerBuffer(int32_t bytesPerPixel, const uint8_t* src, IppiSize srcSize,
                                 const IppiRect& crop, uint8_t* dst, const IppiRect& dstRect,
                                 int32_t interpolation, void* workBuffer, int32_t* workSize) {
  const int32_t used = FormatInterpolation(bytesPerPixel, interpolation);
  // Uses the same arguments as the query inside ResizeFrame, so a buffer that passes the test
  // below also matches there and is not replaced.
  const int32_t needed = NeededWorkSize(srcSize, dstRect, bytesPerPixel, used);
  if (workBuffer != nullptr && workSize != nullptr && *workSize == needed) {
    // ResizeFrame gets the addresses of locals, so the caller's own pointer and size stay out of
    // its reach.
    void* buffer = workBuffer;
    int32_t size = needed;
    return ResizeFrame(src, srcSize, &crop, dst, &dstRect, used, &buffer, &size, bytesPerPixel);
  }
  // A null pointer makes ResizeFrame allocate. If it refuses the call before that point, own stays
  // null.
  void* own = nullptr;
  int32_t ownSize = 0;
  const IppStatus status = ResizeFrame(src, srcSize, &crop, dst, &dstRect, used, &own, &ownSize, bytesPerPixel);
  ipp::ippiFree(own);
  // The size is reported whatever the status was. A caller whose non-null buffer had the wrong
  // size gets no new value: it has to pass null to learn the size.
  if (workBuffer == nullptr && workSize != nullptr) *workSize = needed;
  return status;
}

// Fits the picture to one side of the destination and derives the other from the aspect. A 1920 x
// 1080 source in 640 x 480 is relatively wider (1.78 against 1.33), so w = 640, h = 0.5625 * 640 =
// 360 and the origin is (0, 240 - 180 = 60).
void ComputeLetterboxRect(IppiSize srcSize, IppiSize dstSize, IppiRect* out) {
  int64_t w = 0, h = 0;  // the even round-up of INT32_MAX stays representable
  if (dstSize.width > 0 && dstSize.height > 0) {
    const float srcW = float(srcSize.width), srcH = float(srcSize.height);
    const float dstW = float(dstSize.width), dstH = float(dstSize.height);
    const float sourceAspect = srcW / srcH;
    const float destAspect = dstW / dstH;
    // Equal aspects take the other branch, where the height fills the destination. So does a 0 x 0
    // source, whose aspect is NaN and fails the comparison.
    if (sourceAspect > destAspect) {
      w = dstSize.width;
      h = TruncToInt32(double((srcH / srcW) * dstW));
    } else {
      h = dstSize.height;
      w = TruncToInt32(double(dstH * sourceAspect));
    }
  }
  // With a destination 101 wide and w = 101, the round-up gives 102, which is too wide, so w ends
  // as 101 - 1 = 100.
  if (w % 2 == 1) ++w;
  if (h % 2 == 1) ++h;
  // The even round-up must not leave an odd destination: round down then.
  if (w > dstSize.width) w = dstSize.width - (dstSize.width & 1);
  if (h > dstSize.height) h = dstSize.height - (dstSize.height & 1);
  // Catches the INT32_MIN that TruncToInt32 returns for a NaN or out-of-range side, and negative
  // sides in general: the rectangle is then empty.
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  // Each half is truncated on its own, so the origin is whole. For a destination of 101 and w =
  // 100 it is 50 - 50 = 0, and the spare column falls on the right.
  const double x = std::trunc(double(float(dstSize.width)) * 0.5) - std::trunc(double(float(w)) * 0.5);
  const double y = std::trunc(double(float(dstSize.height)) * 0.5) - std::trunc(double(float(h)) * 0.5);
  *out = IppiRect{TruncToInt32(x), TruncToInt32(y), int32_t(w), int32_t(h)};
}

}  // namespace fk

using namespace fk;

extern "C" {

FK_API IppStatus ResizeRGB24(uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst,
                             int32_t dstWidth, int32_t dstHeight, int32_t mode, void** workBuffer,
                             int32_t* workSize) {
  // The crop is the whole source at origin 0, so both shifts come out as 0 and only the factors
  // matter.
  const IppiRect crop{0, 0, srcWidth, srcHeight};
  const IppiRect dstRect{0, 0, dstWidth, dstHeight};
  return ResizeRGB24Cached(src, IppiSize{srcWidth, srcHeight}, &crop, dst, &dstRect,
                           InterpolationForMode(mode), workBuffer, workSize);
}

FK_API IppStatus ResizeYUY2(const uint8_t* src, uint8_t* dst, int32_t srcWidth, int32_t srcHeight,
                            int32_t dstWidth, int32_t dstHeight) {
  // Keeps the AlignedStride products below within int32. The null test is repeated here so that a
  // null frame is still reported ahead of an unusable width.
  if (!RowStepFits(srcWidth, kYuy2Bytes) || !RowStepFits(dstWidth, kYuy2Bytes))
    return src == nullptr || dst == nullptr ? ippStsNullPtrErr : ippStsSizeErr;
  return ipp::ippiResizeYUV422_8u_C2R(
      src, IppiSize{srcWidth, srcHeight}, AlignedStride(kYuy2Bytes * srcWidth),
      IppiRect{0, 0, srcWidth, srcHeight}, dst, AlignedStride(kYuy2Bytes * dstWidth),
      IppiSize{dstWidth, dstHeight}, double(dstWidth) / srcWidth, double(dstHeight) / srcHeight,
      ipp::ippNearest);
}

// Works in three steps: the picture is resized into the start of dst, copied to its centred place
// in work, and the whole of work is copied back to dst. The borders are whatever work already
// held, so the caller prepares them beforehand.
FK_API void ResizeRGB32LB(uint8_t* src, IppiSize srcSize, const RECT* srcRect, uint8_t* dst,
                          uint8_t* work, IppiSize dstSize, int32_t interpolation,
                          void* workBuffer, int32_t workSize) {
  // No rectangle, or one whose size int32 cannot hold: refused, nothing written.
  if (srcRect == nullptr) return;
  const RectExtent extent = ExtentOf(*srcRect);
  if (!extent.fits) return;
  if (!RowStepFits(srcSize.width, kRgb32Bytes) || !RowStepFits(dstSize.width, kRgb32Bytes)) return;
  IppiRect lb;
  ComputeLetterboxRect(srcSize, dstSize, &lb);
  const IppiRect crop{static_cast<int32_t>(srcRect->left), static_cast<int32_t>(srcRect->top),
                      extent.size.width, extent.size.height};
  const double xFactor = double(lb.width) / crop.width;
  const double yFactor = double(lb.height) / crop.height;
  const IppiRect whole{0, 0, srcSize.width, srcSize.height};
  const IppiRect picture{0, 0, lb.width, lb.height};

  int32_t needed = 0;
  ipp::ippiResizeGetBufSize(whole, picture, kRgb32Bytes, interpolation, &needed);
  ipp::Ipp8u* own = nullptr;
  auto* buffer = static_cast<ipp::Ipp8u*>(workBuffer);
  // Here too only an exact size match uses the caller's buffer. Otherwise a temporary one serves
  // this call, and own remembers it for the release; the caller's buffer is never freed.
  if (buffer == nullptr || workSize != needed) buffer = own = ipp::ippsMalloc_8u(needed);

  // Multiplied by the squared factor here and divided by the factor once below, the crop origin
  // ends up scaled once: crop.x = 10 with factor 2 gives x = 40 and the shift -20.
  const int32_t x = TruncToInt32(crop.x * xFactor * xFactor);
  const int32_t y = TruncToInt32(crop.y * yFactor * yFactor);
  const double xShift = -double(TruncToInt32(x / xFactor));
  const double yShift = -double(TruncToInt32(y / yFactor));
  ipp::ippiResizeSqrPixel_8u_C4R(src, srcSize, kRgb32Bytes * srcSize.width, whole, dst,
                                 AlignedStride(kRgb32Bytes * lb.width), picture, xFactor, yFactor,
                                 xShift, yShift, interpolation, buffer);
  ipp::ippiFree(own);

  // The source is left cleared; an empty source has nothing to clear.
  if (src != nullptr && srcSize.width > 0 && srcSize.height > 0)
    std::memset(src, 0, size_t(AlignedStride(kRgb32Bytes * srcSize.width)) * size_t(srcSize.height));
  // Rows of work are spaced for the full destination width, not the picture's. In a 640-wide
  // destination with lb.y = 60 and lb.x = 0, the picture starts 60 * 2560 = 153600 bytes into
  // work.
  const int32_t workStep = AlignedStride(kRgb32Bytes * dstSize.width);
  if (work != nullptr && lb.width > 0 && lb.height > 0)
    ipp::ippiCopy_8u_C4R(dst, AlignedStride(kRgb32Bytes * lb.width),
                         work + int64_t(lb.y) * workStep + int64_t(lb.x) * kRgb32Bytes, workStep,
                         IppiSize{lb.width, lb.height});
  // A rectangle that covers the whole destination has the picture in dst
  // laid out as work now holds it: the copy back would rewrite equal bytes.
  const bool covers = lb.x == 0 && lb.y == 0 && lb.width == dstSize.width &&
                      lb.height == dstSize.height && AlignedStride(kRgb32Bytes * lb.width) == workStep;
  // Until this copy dst holds the picture with rows spaced for lb.width; afterwards it is a full
  // frame, borders included. memmove allows dst and work to overlap.
  if (dst != nullptr && work != nullptr && dstSize.width > 0 && dstSize.height > 0 && !covers)
    std::memmove(dst, work, size_t(workStep) * size_t(dstSize.height));
}

}  // extern "C"
