// Flips, cuts, crops and the rectangle fill: whole-frame rearrangements in
// memory order (row 0 first). Regions are never clipped to the frames.
#include <cstring>
#include <optional>

#include "frame/layout.h"
#include "frame/region.h"
#include "common/checks.h"
#include "ipp/ipp.h"

namespace fk {
namespace {

// The flips address rows with the bit-count form of the padded step.
// Nothing for widths whose step does not fit in int32.
std::optional<int32_t> FlipStep(int32_t width, int32_t bitsPerPixel) {
  const int64_t bits = int64_t(width) * bitsPerPixel;
  if (bits < INT32_MIN + 32 || bits > INT32_MAX - 31) return std::nullopt;
  return DibStride(int32_t(bits));
}

// The mirror's size in samples; an empty width stays empty without
// multiplying it.
IppiSize MirrorSize(int32_t width, int32_t height, int32_t samplesPerPixel) {
  return IppiSize{width > 0 ? width * samplesPerPixel : 0, height};
}

IppStatus FlipInPlace(const ipp::MirrorInPlace& mirror, uint8_t* frame,
                      int32_t width, int32_t height, int32_t bitsPerPixel, int32_t samplesPerPixel,
                      int32_t axis) {
  const std::optional<int32_t> step = FlipStep(width, bitsPerPixel);
  if (!step) return UnaddressableSize(frame);
  return mirror(frame, *step, MirrorSize(width, height, samplesPerPixel), axis);
}

IppStatus FlipInto(const ipp::MirrorInto& mirror,
                   const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                   int32_t bitsPerPixel, int32_t samplesPerPixel, int32_t axis) {
  const std::optional<int32_t> step = FlipStep(width, bitsPerPixel);
  if (!step) return UnaddressableSize(src, dst);
  return mirror(src, *step, dst, *step, MirrorSize(width, height, samplesPerPixel), axis);
}

// Keeps the top-left (width - cutWidth) x (height - cutHeight) pixels. Each
// destination row starts at or before its source row when dst == src, so a
// forward copy of the rows, first to last, compacts a frame in place.
void Cut(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t cutWidth,
         int32_t cutHeight, int32_t bytesPerPixel) {
  const int64_t keepWidth = int64_t(width) - cutWidth, keepHeight = int64_t(height) - cutHeight;
  // A frame without pixels has no rows to keep, whatever the cut sizes say.
  if (width < 1 || height < 1 || keepWidth < 1 || keepHeight < 1 || src == nullptr || dst == nullptr)
    return;
  const std::optional<int32_t> srcStep = CheckedAlignedStride(width, bytesPerPixel);
  const std::optional<int32_t> dstStep = CheckedAlignedStride(keepWidth, bytesPerPixel);
  if (!srcStep || !dstStep) return;
  // Row by row, first to last, each row as memmove would copy it.
  const IppiSize keep{int32_t(keepWidth), int32_t(keepHeight)};
  (bytesPerPixel == kRgb24Bytes ? ipp::ippiCopy_8u_C3R : ipp::ippiCopy_8u_C4R)(src, *srcStep, dst, *dstStep, keep);
}


IppStatus Crop(const ipp::ImageCopy& copy, const uint8_t* src, int32_t width, uint8_t* dst, const RECT* rect,
               int32_t bytesPerPixel) {
  if (rect == nullptr) return ippStsNullPtrErr;
  const RectExtent extent = ExtentOf(*rect);
  const std::optional<int32_t> srcStep = CheckedAlignedStride(width, bytesPerPixel);
  const std::optional<int32_t> dstStep = CheckedAlignedStride(extent.size.width, bytesPerPixel);
  if (!extent.fits || !srcStep || !dstStep) return UnaddressableSize(src, dst);
  return copy(At(src, RectOffset(*rect, *srcStep, bytesPerPixel)), *srcStep, dst, *dstStep, extent.size);
}

}  // namespace
}  // namespace fk

using namespace fk;
using namespace fk::ipp;

extern "C" {

FK_API IppStatus FlipHorizontalRGB24(uint8_t* frame, int32_t width, int32_t height) {
  return FlipInPlace(ippiMirror_8u_C3IR, frame, width, height, 24, 1, ippAxsHorizontal);
}
FK_API IppStatus FlipHorizontalRGB32(uint8_t* frame, int32_t width, int32_t height) {
  return FlipInPlace(ippiMirror_8u_AC4IR, frame, width, height, 32, 1, ippAxsHorizontal);
}
FK_API IppStatus FlipHorizontalRGB32Ex(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  return FlipInto(ippiMirror_8u_AC4R, src, dst, width, height, 32, 1, ippAxsHorizontal);
}
FK_API IppStatus FlipHorizontalYUY2(uint8_t* frame, int32_t width, int32_t height) {
  return FlipInPlace(ippiMirror_8u_C1IR, frame, width, height, 16, kYuy2Bytes, ippAxsHorizontal);
}
FK_API IppStatus FlipHorizontalYUY2Ex(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  return FlipInto(ippiMirror_8u_C1R, src, dst, width, height, 16, kYuy2Bytes, ippAxsHorizontal);
}
FK_API IppStatus FlipVerticalRGB24(uint8_t* frame, int32_t width, int32_t height) {
  return FlipInPlace(ippiMirror_8u_C3IR, frame, width, height, 24, 1, ippAxsVertical);
}
FK_API IppStatus FlipVerticalRGB32(uint8_t* frame, int32_t width, int32_t height) {
  return FlipInPlace(ippiMirror_8u_AC4IR, frame, width, height, 32, 1, ippAxsVertical);
}
FK_API IppStatus FlipVerticalRGB32Ex(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  return FlipInto(ippiMirror_8u_AC4R, src, dst, width, height, 32, 1, ippAxsVertical);
}

FK_API void ImageCutRGB24(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                          int32_t cutWidth, int32_t cutHeight) {
  Cut(src, width, height, dst, cutWidth, cutHeight, kRgb24Bytes);
}
FK_API void ImageCutRGB32(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                          int32_t cutWidth, int32_t cutHeight) {
  Cut(src, width, height, dst, cutWidth, cutHeight, kRgb32Bytes);
}

FK_API IppStatus Crop24(const uint8_t* src, int32_t width, int32_t /*height*/, uint8_t* dst,
                        const RECT* rect) {
  return Crop(ippiCopy_8u_C3R, src, width, dst, rect, kRgb24Bytes);
}
FK_API IppStatus Crop32(const uint8_t* src, int32_t width, int32_t /*height*/, uint8_t* dst,
                        const RECT* rect) {
  return Crop(ippiCopy_8u_C4R, src, width, dst, rect, kRgb32Bytes);
}

FK_API IppStatus FillColor(uint8_t* frame, int32_t width, int32_t /*height*/, const RECT* rect,
                           uint32_t colour) {
  if (rect == nullptr) return ippStsNullPtrErr;
  const RectExtent extent = ExtentOf(*rect);
  const std::optional<int32_t> step = CheckedAlignedStride(width, kRgb24Bytes);
  if (!step || !extent.fits) return UnaddressableSize(frame);
  const Ipp8u value[3] = {Ipp8u(colour & 255), Ipp8u((colour >> 8) & 255), Ipp8u((colour >> 16) & 255)};
  return ippiSet_8u_C3R(value, At(frame, RectOffset(*rect, *step, kRgb24Bytes)), *step, extent.size);
}

}  // extern "C"
