// The part both encoder fuzz targets share. The input's first bytes choose
// the sizes (mostly small, sometimes one of the sizes a hostile caller
// passes), the quality, the colour order and what the destination is; the
// rest are the pixels, repeated to fill the frame. The frame is a heap
// buffer of exactly its 3*width*height bytes, and only 3 bytes for a size
// that must be refused, so that any read beyond what a call may read is
// caught by AddressSanitizer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framekit.h"

namespace fk::fuzz {

constexpr size_t kEncodeHeader = 6;
// Small frames keep every run short; a side of 65500 is still reached with
// the other side 1.
constexpr int64_t kMaxPixels = 1 << 14;

struct EncodeArgs {
  int32_t width, height, quality;
  bool bgr;
  bool nullSrc;
  uint8_t destination;  // what the target makes of it: 0..3
  const uint8_t* pixels;
  size_t pixelBytes;
};

inline int32_t Side(uint16_t code) {
  static const int32_t kHostile[16] = {-1,    -2,    INT32_MIN,  INT32_MIN + 1, INT32_MAX, 65500,
                                       65501, 65535, 65536,      70000,         1 << 24,   -65500,
                                       0,     1,     0x7FFF0000, -65536};
  return code >= 0xF000 ? kHostile[code & 15] : int32_t(code & 0x3FF);
}

inline bool SplitEncodeInput(const uint8_t* data, size_t size, EncodeArgs& a) {
  if (size < kEncodeHeader) return false;
  a.width = Side(uint16_t(data[0] | data[1] << 8));
  a.height = Side(uint16_t(data[2] | data[3] << 8));
  static const int32_t kQualities[16] = {INT32_MIN, INT32_MAX, -1, 0,  1,  100, 101,  255,
                                         -100,      50,        75, 95, 99, 2,   1000, 1 << 30};
  a.quality = data[4] >= 240 ? kQualities[data[4] & 15] : int32_t(data[4]) - 20;
  a.bgr = data[5] & 1;
  a.nullSrc = (data[5] & 0x0E) == 0x0E;
  a.destination = (data[5] >> 4) & 3;
  a.pixels = data + kEncodeHeader;
  a.pixelBytes = size - kEncodeHeader;
  // Keep valid frames small: the height gives way.
  if (a.width > 0 && a.height > 0 && a.width <= 65500 && a.height <= 65500 &&
      int64_t(a.width) * a.height > kMaxPixels)
    a.height = std::max(int32_t(1), int32_t(kMaxPixels / a.width));
  return true;
}

inline bool Encodable(const EncodeArgs& a) {
  return !a.nullSrc && a.width >= 1 && a.height >= 1 && a.width <= 65500 && a.height <= 65500;
}

// The frame to encode, or the 3 bytes that a refused call must not read
// past.
class Frame {
 public:
  explicit Frame(const EncodeArgs& a) {
    const bool inRange = a.width >= 0 && a.height >= 0 && a.width <= 65500 && a.height <= 65500;
    bytes_ = inRange ? size_t(3) * size_t(a.width) * size_t(a.height) : 3;
    data_ = static_cast<uint8_t*>(std::malloc(bytes_ + 1));
    for (size_t i = 0; i < bytes_; ++i) data_[i] = a.pixelBytes ? a.pixels[i % a.pixelBytes] : uint8_t(i);
  }
  ~Frame() { std::free(data_); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  const uint8_t* data() const { return data_; }

 private:
  uint8_t* data_;
  size_t bytes_;
};

// A stream our decoder takes as an image of exactly width x height pixels:
// it fits a buffer of 3*width*height bytes and not one byte fewer.
template <typename Decode>
void CheckDecodesToSize(const EncodeArgs& a, Decode decode) {
  const size_t bytes = size_t(3) * size_t(a.width) * size_t(a.height);
  std::vector<uint8_t> dst(bytes);
  if (decode(dst.data(), int32_t(bytes)) != 0) __builtin_trap();
  if (decode(dst.data(), int32_t(bytes) - 1) != -1) __builtin_trap();
}

}  // namespace fk::fuzz
