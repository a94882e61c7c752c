// Rotation, zoom and pan of a frame in place through a caller's scratch
// frame; every enlargement goes through the resize cores with the caller's
// work buffer held by value. A geometry step that fails leaves the frame as
// it was.
#include <algorithm>
#include <cstring>

#include "frame/layout.h"
#include "frame/resize.h"
#include "ipp/ipp.h"

namespace fk {
namespace {

// A frame with no pixels: nothing is touched, the scratch included.
bool EmptyFrame(int32_t width, int32_t height) { return width < 1 || height < 1; }

// The product is taken in size_t, so a frame larger than int32 can count is still cleared in full.
void ClearBytes(uint8_t* p, int32_t step, int32_t rows) {
  if (p != nullptr && step > 0 && rows > 0) std::memset(p, 0, size_t(step) * size_t(rows));
}

// memcpy requires that the two frames do not overlap, so frame and scratch must be separate
// buffers.
void CopyBytes(uint8_t* dst, const uint8_t* src, int32_t step, int32_t rows) {
  if (dst != nullptr && src != nullptr && step > 0 && rows > 0)
    std::memcpy(dst, src, size_t(step) * size_t(rows));
}

void RotateFrame(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, double angle,
                 int32_t fit, void* workBuffer, int32_t* workSize, int32_t bytesPerPixel) {
  // Exact comparisons: only these two values skip the work. Other full turns, such as 720 or -360,
  // run the general path.
  if (angle == 0.0 || angle == 360.0) return;
  // The height is tested as a row width as well, because a fitted quarter turn produces rows of
  // height pixels.
  if (EmptyFrame(width, height) || !RowStepFits(width, bytesPerPixel) || !RowStepFits(height, bytesPerPixel))
    return;
  const bool rgb32 = bytesPerPixel == kRgb32Bytes;
  const auto& rotate = rgb32 ? ipp::ippiRotate_8u_C4R : ipp::ippiRotate_8u_C3R;
  const int32_t step = AlignedStride(bytesPerPixel * width);
  const IppiSize size{width, height};
  const IppiRect whole{0, 0, width, height};

  // Only exactly 90 or 270 is stretched to fit. Angles such as -90 or 89.9 keep their scale, and
  // what falls outside the frame is cut off.
  if (fit != 0 && (angle == 90.0 || angle == 270.0)) {
    // Quarter turn into a height x width picture, stretched back.
    const int32_t turnedStep = AlignedStride(bytesPerPixel * height);
    // The turned picture takes turnedStep * width bytes, which the scratch must have room for in
    // addition to the usual step * height layout.
    ClearBytes(scratch, turnedStep, width);
    // The rotation is about the origin, which turns one axis negative: at 90 degrees the rows,
    // moved back by the width, at 270 the columns, moved back by the height.
    const double xShift = angle == 90.0 ? 0.0 : double(height);
    const double yShift = angle == 90.0 ? double(width) : 0.0;
    if (rotate(frame, size, step, whole, scratch, turnedStep, IppiRect{0, 0, height, width},
               angle, xShift, yShift, ipp::ippLinear) < 0)
      return;
    // The stretch writes straight into frame, so no copy back follows on this path.
    ResizeWithCallerBuffer(bytesPerPixel, scratch, IppiSize{height, width}, IppiRect{0, 0, height, width}, frame,
                           whole, ipp::ippLinear, workBuffer, workSize);
    return;
  }
  // ippiAddRotateShift adds to the values it is given, so both must start at 0 for the turn to be
  // about the frame's centre.
  double xShift = 0.0, yShift = 0.0;
  ipp::ippiAddRotateShift(width * 0.5, height * 0.5, angle, &xShift, &yShift);
  // Pixels the turned picture does not reach, such as the corners at 45 degrees, keep these zeros
  // and come out black.
  ClearBytes(scratch, step, height);
  if (rotate(frame, size, step, whole, scratch, step, whole, angle, xShift, yShift,
             ipp::ippLinear) < 0)
    return;
  CopyBytes(frame, scratch, step, height);
}

// Resizes the crop of the frame to the whole frame through the scratch (cubic)
// and copies the result back when the resize succeeded.
void EnlargeCrop(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch,
                 const IppiRect& crop, void* workBuffer, int32_t* workSize) {
  if (EmptyFrame(width, height) || !RowStepFits(width, kRgb24Bytes)) return;
  const int32_t step = AlignedStride(kRgb24Bytes * width);
  ClearBytes(scratch, step, height);
  const IppStatus status =
      ResizeWithCallerBuffer(kRgb24Bytes, frame, IppiSize{width, height}, crop, scratch,
                             IppiRect{0, 0, width, height}, ipp::ippCubic, workBuffer, workSize);
  // Negative statuses are errors and leave the frame alone; positive ones are warnings, and the
  // result is still copied.
  if (status < 0) return;
  CopyBytes(frame, scratch, step, height);
}

}  // namespace
}  // namespace fk

using namespace fk;

extern "C" {

FK_API void RotateIn(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, double angle,
                     int32_t fit, void* workBuffer, int32_t* workSize) {
  RotateFrame(frame, width, height, scratch, angle, fit, workBuffer, workSize, kRgb24Bytes);
}

FK_API void RotateIn32(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch,
                       double angle, int32_t fit, void* workBuffer, int32_t* workSize) {
  RotateFrame(frame, width, height, scratch, angle, fit, workBuffer, workSize, kRgb32Bytes);
}

FK_API void EffectZoom(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch,
                       double zoomX, double zoomY, int32_t offsetX, int32_t offsetY,
                       void* workBuffer, int32_t* workSize) {
  if (scratch == nullptr) return;
  if (zoomX == 1.0 && zoomY == 1.0) return;
  // The crop shrinks as the zoom grows: zoom 2 on a 640-wide frame shows 320 source columns.
  const int32_t cw = TruncToInt32(width / zoomX);
  const int32_t ch = TruncToInt32(height / zoomY);
  // The centred crop moved by the offsets, kept inside the frame.
  auto origin = [](int32_t offset, int32_t extent, int32_t crop) {
    // With extent 640 and crop 320 the centred origin is 160. An offset of 50 gives 210, while 500
    // gives 660 and is held at 320, the last origin whose crop still fits.
    int32_t o = WrapAdd(offset, WrapSub(extent, crop) / 2);
    if (o < 0) o = 0;
    if (o > WrapSub(extent, crop)) o = WrapSub(extent, crop);
    return o;
  };
  const int32_t x0 = origin(offsetX, width, cw);
  const int32_t y0 = origin(offsetY, height, ch);
  // The resize divides the origin by the factor once, so it is passed multiplied by the square:
  // 210 at zoom 2 becomes 840, then the shift -420, which puts source column 210 at the left edge.
  const IppiRect crop{TruncToInt32(x0 * zoomX * zoomX), TruncToInt32(y0 * zoomY * zoomY), cw, ch};
  EnlargeCrop(frame, width, height, scratch, crop, workBuffer, workSize);
}

// Moves a rectangle in a straight line from (x0, y0, w0, h0) at t0 to (x1, y1, w1, h1) at t1 and
// enlarges its position at t to the whole frame.
FK_API void EffectPan(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch,
                      const void* /*unused*/, int32_t x0, int32_t y0, int32_t w0, int32_t h0,
                      int32_t x1, int32_t y1, int32_t w1, int32_t h1, int64_t t0, int64_t t1,
                      int64_t t, void* workBuffer, int32_t* workSize) {
  if (scratch == nullptr) return;
  // Only the sizes are limited to the frame; the origins are used as passed.
  w0 = std::min(w0, width);
  h0 = std::min(h0, height);
  w1 = std::min(w1, width);
  h1 = std::min(h1, height);
  // Subtracting as unsigned wraps where signed int64 would overflow, which is undefined.
  const double span = double(int64_t(uint64_t(t1) - uint64_t(t0)));
  const double elapsed = double(int64_t(uint64_t(t) - uint64_t(t0)));
  auto at = [&](int32_t start, int32_t end) {
    // From 0 to 100 over a span of 1000, an elapsed time of 250 gives 100 / 1000 * 250 = 25. The
    // step is truncated toward zero before it is added to the start.
    return WrapAdd(start, TruncToInt32(double(WrapSub(end, start)) / span * elapsed));
  };
  const int32_t x = at(x0, x1), y = at(y0, y1), rw = at(w0, w1), rh = at(h0, h1);
  // Computed from the interpolated size, so these agree with the factors ResizeFrame derives from
  // the same crop.
  const double fx = double(width) / rw, fy = double(height) / rh;
  const IppiRect crop{TruncToInt32(x * fx * fx), TruncToInt32(y * fy * fy), rw, rh};
  EnlargeCrop(frame, width, height, scratch, crop, workBuffer, workSize);
}

FK_API IppStatus kxippiRotate_8u_C3R(const uint8_t* src, IppiSize srcSize, int32_t srcStep,
                                     IppiRect srcRoi, uint8_t* dst, int32_t dstStep,
                                     IppiRect dstRoi, double angle, double xShift, double yShift,
                                     int32_t interpolation) {
  return ipp::ippiRotate_8u_C3R(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, angle,
                                xShift, yShift, interpolation);
}

}  // extern "C"
