// One 8-bit plane in a guarded buffer, with a row step that may leave bytes
// after each row's width (filled with a marker, so that writes past the width
// show), for the deinterlacing tests.
#pragma once

#include <cstdint>
#include <vector>

#include "support/frames.h"

namespace fk::test {

class TestPlane {
 public:
  static constexpr uint8_t kPadding = 0x5C;

  TestPlane(int32_t width, int32_t height, int32_t step = 0, uint8_t fill = 0)
      : width_(width), height_(height), step_(step > 0 ? step : width), buf_(size_t(step_) * size_t(height), kPadding) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) at(x, y) = fill;
  }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t step() const { return step_; }
  uint8_t* data() { return buf_.data(); }
  const uint8_t* data() const { return buf_.data(); }
  uint8_t* row(int32_t y) { return buf_.data() + size_t(step_) * size_t(y); }
  const uint8_t* row(int32_t y) const { return buf_.data() + size_t(step_) * size_t(y); }
  uint8_t& at(int32_t x, int32_t y) { return row(y)[x]; }
  uint8_t at(int32_t x, int32_t y) const { return buf_.data()[size_t(step_) * size_t(y) + size_t(x)]; }
  IppiSize size() const { return IppiSize{width_, height_}; }

  void Randomize(uint32_t seed) {
    const auto bytes = RandomBytes(size_t(width_) * size_t(height_), seed);
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) at(x, y) = bytes[size_t(y) * size_t(width_) + size_t(x)];
  }
  // Every row set from a list of row values.
  void SetRows(const std::vector<int>& values) {
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) at(x, y) = uint8_t(values[size_t(y) % values.size()]);
  }

  // The row bytes only, row after row.
  std::vector<uint8_t> Samples() const {
    std::vector<uint8_t> v;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) v.push_back(at(x, y));
    return v;
  }
  std::vector<uint8_t> AllBytes() const { return buf_.bytes(); }
  // Guards intact and every byte after a row's width still the marker.
  bool PaddingIntact() const {
    if (!buf_.Intact()) return false;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = width_; x < step_; ++x)
        if (buf_.data()[size_t(step_) * size_t(y) + size_t(x)] != kPadding) return false;
    return true;
  }

 private:
  int32_t width_, height_, step_;
  GuardedBuffer buf_;
};

// A plane whose every column holds the given row values.
inline TestPlane Columns(int32_t width, const std::vector<int>& rows) {
  TestPlane p(width, int32_t(rows.size()));
  p.SetRows(rows);
  return p;
}

// The plane's samples as `sample(x, y)` gives them, row after row.
template <typename Sample>
std::vector<uint8_t> EachSample(const TestPlane& p, Sample sample) {
  std::vector<uint8_t> v;
  for (int32_t y = 0; y < p.height(); ++y)
    for (int32_t x = 0; x < p.width(); ++x) v.push_back(sample(x, y));
  return v;
}

}  // namespace fk::test
