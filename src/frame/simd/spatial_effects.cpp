// Kernels of the spatial effects, compiled once per target: the alternate
// pixel copy of the shake.
//
// Every other three-byte pixel of a row is a 6-byte pattern, which repeats
// every 96 bytes in registers of 16 and of 32 bytes alike; the blocks merge
// the source into the destination under that pattern. Merging twice gives
// the same bytes, so a row's tail is one more block that overlaps the last.
#include <cstring>

#include "common/rows.h"
#include "common/vec.h"
#include "frame/frame.h"

namespace FK_SIMD_NS {

namespace {

void CopyAlternatePortable(const uint8_t* src, uint8_t* dst, int32_t parity, int32_t x0, int32_t x1) {
  for (int64_t x = x0 + ((x0 & 1) != parity); x < x1; x += 2) std::memcpy(dst + 3 * x, src + 3 * x, 3);
}

// Byte i of the pattern is 0xFF where it belongs to a pixel of the parity.
struct AlternatePattern {
  uint8_t bytes[2][96];
};
constexpr AlternatePattern MakeAlternatePattern() {
  AlternatePattern t{};
  for (int parity = 0; parity < 2; ++parity)
    for (int i = 0; i < 96; ++i) t.bytes[parity][i] = (i / 3) % 2 == parity ? 0xFF : 0;
  return t;
}
constexpr AlternatePattern kAlternate = MakeAlternatePattern();

// Whole blocks of 32 pixels (96 bytes).
template <typename V>
void CopyAlternateBlocks(const uint8_t* src, uint8_t* dst, int32_t parity, int32_t x0, int32_t x1) {
  constexpr int kRegisters = 96 / int(sizeof(V));
  // The blocks of one call all start at pixels of x0's parity.
  const uint8_t* pattern = kAlternate.bytes[parity ^ (x0 & 1)];
  V mask[kRegisters];
  for (int k = 0; k < kRegisters; ++k) mask[k] = Load(pattern + k * int(sizeof(V)), V{});
  for (int64_t x = x0; x < x1; x += 32)
    for (int k = 0; k < kRegisters; ++k) {
      uint8_t* d = dst + 3 * x + k * int64_t(sizeof(V));
      Store(d, Select(mask[k], Load(src + 3 * x + k * int64_t(sizeof(V)), V{}), Load(d, V{})));
    }
}

}  // namespace

void CopyAlternatePixelsRGB24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t parity) {
  fk::RowWithOverlappingTail<32>(
      width, [&](int32_t x0, int32_t x1) { CopyAlternateBlocks<VWide>(src, dst, parity, x0, x1); },
      [&](int32_t x0, int32_t x1) { CopyAlternatePortable(src, dst, parity, x0, x1); });
}

}  // namespace FK_SIMD_NS
