// The part both decoder fuzz targets share: the input's first bytes choose
// the colour order and the destination size, and the destination has guard
// bytes behind it that no decode may touch (the codec's own vector code is
// not instrumented, so this check stands beside AddressSanitizer's).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fk::fuzz {

constexpr size_t kHeader = 4;
constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0x5A;
constexpr uint32_t kMaxDst = 1u << 22;

struct DecodeArgs {
  int32_t bgr;
  int32_t dstSize;
  const uint8_t* jpeg;
  size_t jpegSize;
};

// Returns false when the input is too short to carry the header.
inline bool SplitInput(const uint8_t* data, size_t size, DecodeArgs& args) {
  if (size < kHeader) return false;
  args.bgr = data[0] & 1;
  const uint32_t hint = (uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16) % kMaxDst;
  // Mostly room for any image the limit allows, so that the stream gets
  // decoded; else a size of the input's choosing, or a negative one.
  switch (data[0] >> 6) {
    case 2:
      args.dstSize = int32_t(hint);
      break;
    case 3:
      args.dstSize = -int32_t(hint) - 1;
      break;
    default:
      args.dstSize = int32_t(kMaxDst);
      break;
  }
  args.jpeg = data + kHeader;
  args.jpegSize = size - kHeader;
  return true;
}

// Runs decode(dst, dstSize) on a heap buffer of exactly dstSize bytes plus
// the guard, and stops the run when the result or the buffer is wrong.
template <typename Decode>
void RunGuarded(const DecodeArgs& args, Decode decode) {
  const size_t size = args.dstSize > 0 ? size_t(args.dstSize) : 0;
  auto* dst = static_cast<uint8_t*>(std::malloc(size + kGuard));
  std::memset(dst, 0xEE, size);
  std::memset(dst + size, kGuardByte, kGuard);
  const int32_t r = decode(dst, args.dstSize);
  if (r != 0 && r != -1) __builtin_trap();
  for (size_t i = 0; i < kGuard; ++i)
    if (dst[size + i] != kGuardByte) __builtin_trap();
  // A negative size writes nothing at all.
  if (args.dstSize < 0 && size == 0 && r != -1) __builtin_trap();
  std::free(dst);
}

}  // namespace fk::fuzz
