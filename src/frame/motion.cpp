// Motion detection between two RGB24 frames of one size, seen as runs of
// pixels: the difference map with its mean, the block matrix of the map,
// and the highlight of the pixels that moved.
#include <algorithm>

#include "framekit.h"
#include "frame/frame.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk, MotionDifferenceMap);
FK_SIMD_TABLE(fk, MotionHighlightPixels);

namespace fk {
namespace {

// The value of one block of the map: its sum over its width times one more
// than its height, the count the host's thresholds were made for. A block
// without pixels is 0.
int64_t MotionBlockAverage(int32_t x0, int32_t y0, int32_t blockWidth, int32_t blockHeight, int32_t width,
                           int32_t height, const uint8_t* diff) {
  const int64_t xe = std::min<int64_t>(int64_t(x0) + blockWidth, width);
  const int64_t ye = std::min<int64_t>(int64_t(y0) + blockHeight, height);
  if (xe <= x0 || ye <= y0) return 0;
  int64_t sum = 0;
  for (int64_t y = y0; y < ye; ++y) {
    const uint8_t* row = diff + y * width;
    for (int64_t x = x0; x < xe; ++x) sum += row[x];
  }
  return sum / ((xe - x0) * ((ye - y0) + 1));
}

}  // namespace
}  // namespace fk

using namespace fk;

extern "C" {

FK_API uint64_t MotionDetectionCompareImages(const uint8_t* image1, const uint8_t* image2, uint8_t* diff,
                                             uint8_t grey, uint8_t useRed, uint8_t useGreen, uint8_t useBlue,
                                             int32_t pixelCount) {
  if (pixelCount < 1 || diff == nullptr) return 0;
  const bool anyChannel = useRed != 0 || useGreen != 0 || useBlue != 0;
  if (grey == 0 && !anyChannel) {
    ipp::ippsZero_8u(diff, pixelCount);
    return 0;
  }
  if (image1 == nullptr || image2 == nullptr) return 0;
  const bool allChannels = useRed != 0 && useGreen != 0 && useBlue != 0;
  const MotionChannels channels{grey != 0 || allChannels, useBlue != 0, useGreen != 0, useRed != 0};
  return MotionDifferenceMap(image1, image2, diff, pixelCount, channels) / uint64_t(pixelCount);
}

FK_API void MotionDetectionBuildMatrix(int32_t width, int32_t height, int32_t columns, int32_t rows,
                                       uint8_t* matrix, const uint8_t* diff) {
  if (columns < 1 || rows < 1 || matrix == nullptr || diff == nullptr) return;
  const int32_t blockWidth = width / columns, blockHeight = height / rows;
  for (int32_t i = 0; i < columns; ++i)
    for (int32_t j = 0; j < rows; ++j)
      matrix[int64_t(j) * columns + i] = uint8_t(
          MotionBlockAverage(i * blockWidth, j * blockHeight, blockWidth, blockHeight, width, height, diff));
}

FK_API void MotionDetectionHighlight(uint8_t* frame, const uint8_t* diff, int32_t pixelCount, int32_t mode,
                                     int32_t threshold) {
  if (pixelCount < 1 || frame == nullptr || diff == nullptr) return;
  // Mode 0 keeps red, 1 green, any other blue.
  const int32_t kept = mode == 0 ? 2 : mode == 1 ? 1 : 0;
  MotionHighlightPixels(frame, diff, pixelCount, kept, threshold);
}

}  // extern "C"
