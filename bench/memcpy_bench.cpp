// The reference every frame operation is compared with: memcpy of a frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "support/bench_support.h"

namespace {

void BM_Memcpy(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0));
  auto src = fk::bench::PatternFrame(bytes);
  std::vector<uint8_t> dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
// 1920x1080 at 2, 3 and 4 bytes per pixel.
BENCHMARK(BM_Memcpy)->Arg(1920 * 1080 * 2)->Arg(1920 * 1080 * 3)->Arg(1920 * 1080 * 4);

}  // namespace
