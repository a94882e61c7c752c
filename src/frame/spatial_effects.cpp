// The spatial effects: sharpen, marble, spray, mosaic, the two half mirrors
// and the shake, in place on an RGB24 frame. Rows are 3*width bytes without
// gaps except in the sharpen, whose frame and scratch rows are padded to a
// multiple of 4 bytes. A null frame, or a width or height below 1, changes
// nothing; so does a width whose rows cannot be addressed in int32.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "common/checks.h"
#include "common/rows.h"
#include "framekit.h"
#include "frame/effect_scratch.h"
#include "frame/frame.h"
#include "frame/layout.h"
#include "frame/numeric.h"
#include "frame/random.h"
#include "frame/region.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk, CopyAlternatePixelsRGB24);

namespace fk {
namespace {

// The frame has pixels and its packed rows fit in int32.
bool PackedFrame(const uint8_t* frame, int32_t width, int32_t height) {
  return frame != nullptr && width >= 1 && height >= 1 && width <= INT32_MAX / kRgb24Bytes;
}

// A marble target coordinate: rounded to nearest with an exact half going
// down. Not finite or beyond int32 gives a negative value, outside every
// frame.
int64_t MarbleTarget(double t) {
  const int32_t n = TruncToInt32(t);
  return int64_t(n) + (t - n > 0.5 ? 1 : 0);
}

// Pixel (x, y) of the frame carried to its target in a copy of the frame,
// the later source winning where two meet, and the copy copied back.
void MarbleBody(uint8_t* frame, int32_t width, int32_t height, double scale, int32_t period) {
  const size_t bytes = size_t(kRgb24Bytes) * size_t(width) * size_t(height);
  // One block: the sine term of each column, then the target.
  auto* sines = static_cast<double*>(EffectScratchAlloc(sizeof(double) * size_t(width) + bytes));
  if (sines == nullptr) return;
  uint8_t* target = reinterpret_cast<uint8_t*>(sines + width);
  std::memcpy(target, frame, bytes);
  for (int32_t x = 0; x < width; ++x) sines[x] = scale * std::sin(double(x % period) / scale);
  const int64_t step = int64_t(kRgb24Bytes) * width;
  for (int32_t y = 0; y < height; ++y) {
    const double c = scale * std::cos(double(y % period) / scale);
    const uint8_t* row = frame + y * step;
    for (int32_t x = 0; x < width; ++x) {
      const double s = sines[x];
      const int64_t tx = MarbleTarget(std::fabs((double(x) - s) + c));
      const int64_t ty = MarbleTarget(std::fabs((double(y) + c) - s));
      if (tx >= 0 && tx < width && ty >= 0 && ty < height)
        std::memcpy(target + ty * step + kRgb24Bytes * tx, row + kRgb24Bytes * int64_t(x), kRgb24Bytes);
    }
  }
  std::memcpy(frame, target, bytes);
  EffectScratchFree(sines);
}

// Column by column, each pixel takes a random one of the square of
// half-side d around it, d itself random, as the frame holds them when it
// is visited.
void SprayBody(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  // amount + 1 without overflow; C's remainder keeps the sign of the draw,
  // so a negative divisor gives draws 0..|amount + 1| - 1.
  const int64_t spread = int64_t(amount) + 1;
  const int64_t step = int64_t(kRgb24Bytes) * width;
  RandSequence draws{ThreadRandState()};
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) {
      const int64_t d = draws.Next() % spread;
      const int64_t sx = x + d - draws.Next() % (2 * d + 1);
      const int64_t sy = y + d - draws.Next() % (2 * d + 1);
      if (sx < 0 || sx >= width || sy < 0 || sy >= height || (sx == x && sy == y)) continue;
      std::memcpy(frame + y * step + kRgb24Bytes * int64_t(x), frame + sy * step + kRgb24Bytes * sx, kRgb24Bytes);
    }
  ThreadSrand(draws.state);
}

// Cells of `cell` x `cell` pixels from the rectangle's top-left corner, each
// filled with its top-left pixel. Each band's first row is filled cell by
// cell and then copied into the band's other rows, which is what filling
// every cell row by row gives.
void EffectMosaicBody(uint8_t* frame, int32_t width, int32_t height, int32_t cell, const RECT* rect) {
  if (!PackedFrame(frame, width, height) || rect == nullptr || cell <= 1) return;
  const RECT r = *rect;
  if (r.right <= r.left || r.bottom <= r.top) return;
  // Wider than any frame whose rows fit in int32, so not inside this one.
  const int64_t bytes = kRgb24Bytes * (int64_t(r.right) - r.left);
  if (bytes > INT32_MAX) return;
  const int64_t step = int64_t(kRgb24Bytes) * width;
  for (int64_t top = r.top; top < r.bottom; top += cell) {
    uint8_t* band = frame + top * step;
    for (int64_t left = r.left; left < r.right; left += cell) {
      const uint8_t* anchor = band + kRgb24Bytes * left;
      const int64_t right = std::min<int64_t>(left + cell, r.right);
      for (int64_t x = left + 1; x < right; ++x) std::memcpy(band + kRgb24Bytes * x, anchor, kRgb24Bytes);
    }
    const int64_t rows = std::min<int64_t>(cell, int64_t(r.bottom) - top);
    uint8_t* first = band + kRgb24Bytes * int64_t(r.left);
    for (int64_t y = 1; y < rows; ++y)
      ipp::ippiCopy_8u_C1R(first, int32_t(bytes), first + y * step, int32_t(bytes), IppiSize{int32_t(bytes), 1});
  }
}

}  // namespace
}  // namespace fk

using namespace fk;

extern "C" {

FK_API void EffectSharpen(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch) {
  if (frame == nullptr || scratch == nullptr || width < 3 || height < 3) return;
  const std::optional<int32_t> step = CheckedAlignedStride(width, kRgb24Bytes);
  if (!step) return;
  // The interior, from pixel (1, 1): the filter reads the border around it.
  const int64_t interior = int64_t(*step) + kRgb24Bytes;
  const IppiSize size{width - 2, height - 2};
  if (ipp::ippiFilterSharpen_8u_C3R(frame + interior, *step, scratch + interior, *step, size) == ippStsNoErr)
    ipp::ippiCopy_8u_C3R(scratch + interior, *step, frame + interior, *step, size);
}

FK_API void EffectMarble(uint8_t* frame, int32_t width, int32_t height, double scale, int32_t period) {
  if (!PackedFrame(frame, width, height) || period < 1 || !std::isfinite(scale)) return;
  MarbleBody(frame, width, height, scale, period);
}

FK_API void EffectSpray(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  // An amount of -1 would divide by zero; it sprays as little as 0.
  if (!PackedFrame(frame, width, height) || amount == 0 || amount == -1) return;
  SprayBody(frame, width, height, amount);
}

FK_API void EffectMosaic(uint8_t* frame, int32_t width, int32_t height, int32_t cell) {
  const RECT whole{0, 0, width, height};
  EffectMosaicBody(frame, width, height, cell, &whole);
}

FK_API void EffectMosaicROI(uint8_t* frame, int32_t width, int32_t height, int32_t cell, const RECT* rect) {
  EffectMosaicBody(frame, width, height, cell, rect);
}

FK_API void EffectMirrorDown(uint8_t* frame, int32_t width, int32_t height) {
  if (!PackedFrame(frame, width, height) || height < 2) return;
  const int32_t step = PackedStride(kRgb24Bytes * width);
  // Rows 0 .. height/2 - 1 onto rows height - 1 down to height - height/2.
  ipp::ippiCopy_8u_C1R(frame, step, Row(frame, step, height - 1), -step, IppiSize{step, height / 2});
}

FK_API void EffectMirrorRight(uint8_t* frame, int32_t width, int32_t height) {
  if (!PackedFrame(frame, width, height) || width < 2) return;
  const int32_t step = PackedStride(kRgb24Bytes * width), half = width / 2;
  uint8_t* right = frame + kRgb24Bytes * (width - half);
  // The mirror of one column is that column.
  if (half == 1)
    ipp::ippiCopy_8u_C3R(frame, step, right, step, IppiSize{1, height});
  else
    ipp::ippiMirror_8u_C3R(frame, step, right, step, IppiSize{half, height}, ipp::ippAxsVertical);
}

FK_API void EffectShakeDown(uint8_t* frame, int32_t width, int32_t height, int32_t divisor) {
  if (!PackedFrame(frame, width, height) || divisor < 1) return;
  const int32_t shift = height / divisor;
  // A shift of 0 or of the whole height moves nothing.
  if (shift == 0 || shift >= height) return;
  const Rows<uint8_t> rows{frame, PackedStride(kRgb24Bytes * width)};
  // Even columns up, from the top, and odd columns down, from the bottom:
  // every row is read before it is overwritten.
  for (int32_t y = shift; y < height; ++y) CopyAlternatePixelsRGB24(rows[y], rows[y - shift], width, 0);
  for (int32_t y = height - shift - 1; y >= 0; --y) CopyAlternatePixelsRGB24(rows[y], rows[y + shift], width, 1);
}

}  // extern "C"
