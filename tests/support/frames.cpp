/*
 * Supplies seeded random bytes and runs a test body once per runnable CPU level, lowest first,
 * putting the previous level back after each pass.
 */
#include "support/frames.h"

#include "dispatch/cpu.h"

namespace fk::test {

void FillRandom(uint8_t* p, size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  // Keeps the top byte of each 32-bit output; mt19937's sequence is fixed by the standard, so a
  // seed gives the same bytes everywhere.
  for (size_t i = 0; i < n; ++i) p[i] = uint8_t(gen() >> 24);
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  FillRandom(v.data(), n, seed);
  return v;
}

std::vector<int> RunnableCpuLevels() {
  std::vector<int> levels;
  const int max = ChooseCpuLevel(ProcessorFeatures());
  for (int l = 0; l <= max; ++l) levels.push_back(l);
  return levels;
}

ScopedCpuLevel::ScopedCpuLevel(int level) : previous_(CurrentCpuLevel()) { SetCpuLevelForTesting(level); }
ScopedCpuLevel::~ScopedCpuLevel() { SetCpuLevelForTesting(previous_); }

void ForEachCpuLevel(const std::function<void(int)>& body) {
  for (int level : RunnableCpuLevels()) {
    SCOPED_TRACE(::testing::Message() << "CpuLevel " << level);
    ScopedCpuLevel scoped(level);
    body(level);
  }
}

}  // namespace fk::test
