// Reading the processor features and choosing the dispatch level from them.
// Header-only so that the example host can report the level the library
// chooses without a private export.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define FK_HAVE_CPUID 1
#endif

namespace fk {

// Levels, in the order they are chosen from 6 down.
enum CpuLevelValue : int32_t {
  kLevelBaseline = 0,  // SSE2
  kLevelSse3 = 1,
  kLevelSsse3 = 2,
  kLevelSsse3Movbe = 3,
  kLevelSse41 = 4,
  kLevelAvx = 5,
  kLevelAvx2 = 6,
};
inline constexpr int kCpuLevelCount = 7;

// The processor features the level is chosen from, as CPUID and XGETBV give
// them. leaf7Ebx is 0 when leaf 7 does not exist; xcr0 is 0 when XGETBV was
// not read (OSXSAVE or AVX missing).
struct CpuFeatures {
  bool intelVendor = false;
  uint32_t maxLeaf = 0;
  uint32_t leaf1Ecx = 0;
  uint32_t leaf1Edx = 0;
  uint32_t leaf7Ebx = 0;
  uint64_t xcr0 = 0;
};

namespace cpu_bits {
constexpr uint32_t Bit(int n) { return 1u << n; }
}  // namespace cpu_bits

// The dispatch level a processor with these features gets.
constexpr int32_t ChooseCpuLevel(const CpuFeatures& f) {
  using cpu_bits::Bit;
  const uint32_t ecx = f.leaf1Ecx;
  const bool avx = (ecx & Bit(28)) && (ecx & Bit(27)) && (f.xcr0 & 6) == 6;
  const uint32_t leaf7 = Bit(5) | Bit(3) | Bit(8);  // AVX2, BMI1, BMI2
  if (avx && (ecx & Bit(12)) && (f.leaf7Ebx & leaf7) == leaf7) return kLevelAvx2;
  if (avx) return kLevelAvx;
  if (ecx & Bit(19)) return kLevelSse41;
  if ((ecx & Bit(9)) && (ecx & Bit(22))) return kLevelSsse3Movbe;
  if (ecx & Bit(9)) return kLevelSsse3;
  if (ecx & Bit(0)) return kLevelSse3;
  return kLevelBaseline;
}

// Reads CPUID leaves 0, 1 and 7 (when present) and XGETBV 0 (only when AVX
// and OSXSAVE are both reported).
inline CpuFeatures ReadCpuFeatures() {
  CpuFeatures f;
#if FK_HAVE_CPUID
  using cpu_bits::Bit;
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(0, a, b, c, d);
  f.maxLeaf = a;
  f.intelVendor = b == 0x756e6547u && d == 0x49656e69u && c == 0x6c65746eu;  // "GenuineIntel"
  if (f.maxLeaf >= 1) {
    __cpuid(1, a, b, c, d);
    f.leaf1Ecx = c;
    f.leaf1Edx = d;
  }
  if (f.maxLeaf >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    f.leaf7Ebx = b;
  }
  if ((f.leaf1Ecx & (Bit(27) | Bit(28))) == (Bit(27) | Bit(28))) {
    uint32_t lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    f.xcr0 = (uint64_t(hi) << 32) | lo;
  }
#endif
  return f;
}

}  // namespace fk
