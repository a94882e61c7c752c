/*
 * Frames come from a seeded generator, so equal seeds give equal bytes, and a function-local
 * static limits Init to one run.
 */
#include "support/bench_support.h"

#include <random>

#include "framekit.h"

namespace fk::bench {

std::vector<uint8_t> PatternFrame(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> v(bytes);
  std::mt19937 gen(seed);
  for (auto& b : v) b = uint8_t(gen() >> 24);
  return v;
}

void EnsureInit() {
  static const bool done = (Init(), true);
  (void)done;
}

}  // namespace fk::bench
