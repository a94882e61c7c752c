// libFuzzer target: JPEGDataEncodeFromRGB with the sizes, colour order and
// destination capacity of the input's choosing. A frame the encoder takes
// gives a stream that fits the capacity and decodes to the frame's size;
// anything else returns -1 with *encodedSize 0 and dst untouched.
#include "encode_target.h"

namespace {

constexpr size_t kGuard = 64;
constexpr uint8_t kStale = 0x5A;

uint32_t Capacity(const fk::fuzz::EncodeArgs& a) {
  const size_t frame = a.width > 0 && a.height > 0 && a.width <= 65500 && a.height <= 65500
                           ? size_t(3) * size_t(a.width) * size_t(a.height)
                           : 0;
  switch (a.destination) {
    case 1:  // most likely too small
      return a.pixelBytes ? uint32_t(a.pixels[0]) * 8 : 0;
    case 2:
      return 0;
    default:  // room for any stream of the frame
      return uint32_t(2 * frame + 4096);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fk::fuzz::EncodeArgs a;
  if (!fk::fuzz::SplitEncodeInput(data, size, a)) return 0;
  const fk::fuzz::Frame frame(a);
  const uint32_t capacity = Capacity(a);
  std::vector<uint8_t> dst(capacity + kGuard, kStale);
  uint32_t encoded = capacity;
  const int32_t r = JPEGDataEncodeFromRGB(a.nullSrc ? nullptr : frame.data(), 0, 0, a.width, a.height,
                                          dst.data(), &encoded, a.bgr);
  for (size_t i = capacity; i < dst.size(); ++i)
    if (dst[i] != kStale) __builtin_trap();
  if (r == 0) {
    if (!fk::fuzz::Encodable(a) || encoded == 0 || encoded > capacity) __builtin_trap();
    fk::fuzz::CheckDecodesToSize(a, [&](uint8_t* out, int32_t outSize) {
      return JPEGDataDecodeToRGB(dst.data(), encoded, out, outSize, 1);
    });
    return 0;
  }
  if (r != -1 || encoded != 0) __builtin_trap();
  // Ample room: only a frame the encoder refuses fails.
  if (a.destination != 1 && a.destination != 2 && fk::fuzz::Encodable(a)) __builtin_trap();
  for (size_t i = 0; i < capacity; ++i)
    if (dst[i] != kStale) __builtin_trap();
  return 0;
}
