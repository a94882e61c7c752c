// Helpers shared by the benchmarks: frames of a given size filled with a
// repeatable pattern, and the usual 1920x1080 size.
#pragma once

#include <cstddef>
#include <string>
#include <cstdint>
#include <vector>

namespace fk::bench {

inline constexpr int32_t kWidth = 1920;
inline constexpr int32_t kHeight = 1080;

std::vector<uint8_t> PatternFrame(size_t bytes, uint32_t seed = 1);

// Calls Init once so that every benchmark runs at this processor's level.
void EnsureInit();

}  // namespace fk::bench

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <utility>

#include <benchmark/benchmark.h>

namespace fk::bench {

// Median wall time of one call of fn, in seconds, over `reps` calls after a
// warm-up call.
inline double MedianSeconds(const std::function<void()>& fn, int reps = 15) {
  fn();
  std::vector<double> t;
  t.reserve(size_t(reps));
  for (int i = 0; i < reps; ++i) {
    const auto a = std::chrono::steady_clock::now();
    fn();
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
  }
  std::nth_element(t.begin(), t.begin() + reps / 2, t.end());
  return t[size_t(reps / 2)];
}

// Runs `ours` in the benchmark loop and reports, as counters, how many times
// longer it takes than each named peer job on the same frames (below 1:
// faster than the peer).
inline void CompareWith(benchmark::State& state, const std::function<void()>& ours,
                        std::initializer_list<std::pair<const char*, std::function<void()>>> peers,
                        int64_t bytes) {
  const double mine = MedianSeconds(ours);
  for (const auto& [name, fn] : peers) state.counters[std::string("x_") + name] = mine / MedianSeconds(fn);
  for (auto _ : state) {
    ours();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

}  // namespace fk::bench
