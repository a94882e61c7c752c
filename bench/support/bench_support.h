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

// Wall time of one call of fn, in seconds.
inline double Seconds(const std::function<void()>& fn) {
  const auto a = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

inline double Median(std::vector<double> t) {
  std::nth_element(t.begin(), t.begin() + ptrdiff_t(t.size() / 2), t.end());
  return t[t.size() / 2];
}

// Median wall time of one call of fn, in seconds, over `reps` calls after a
// warm-up call.
inline double MedianSeconds(const std::function<void()>& fn, int reps = 15) {
  fn();
  std::vector<double> t;
  t.reserve(size_t(reps));
  for (int i = 0; i < reps; ++i) t.push_back(Seconds(fn));
  return Median(std::move(t));
}

// Runs `ours` in the benchmark loop and reports, as counters, how many times
// longer it takes than each named peer job on the same frames (below 1:
// faster than the peer). The jobs take turns in rounds, each round a warm-up
// call and three timed calls of every job, so that each job is timed in its
// own steady state and a change of the machine's load falls on all of them;
// the ratios are those of the medians over all rounds.
inline void CompareWith(benchmark::State& state, const std::function<void()>& ours,
                        std::initializer_list<std::pair<const char*, std::function<void()>>> peers,
                        int64_t bytes, int rounds = 5) {
  std::vector<const std::function<void()>*> jobs{&ours};
  for (const auto& peer : peers) jobs.push_back(&peer.second);
  std::vector<std::vector<double>> times(jobs.size());
  for (int r = 0; r < rounds; ++r)
    for (size_t j = 0; j < jobs.size(); ++j) {
      (*jobs[j])();
      for (int i = 0; i < 3; ++i) times[j].push_back(Seconds(*jobs[j]));
    }
  const double mine = Median(times[0]);
  size_t j = 1;
  for (const auto& peer : peers) state.counters[std::string("x_") + peer.first] = mine / Median(times[j++]);
  for (auto _ : state) {
    ours();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

}  // namespace fk::bench
