// Threads: 1, 2, 4 and 8 threads at once, each on its own 1920x1080 frames,
// running one job (a conversion, a deinterlacer, a denoiser), and memcpy of
// an RGB24 frame run the same way. The library takes no lock, so what keeps
// N threads from giving N times the frames of one is the machine: its free
// cores and its memory bandwidth, which memcpy shows.
//
// One iteration is four rounds: the job on N threads, memcpy on N threads,
// the job on one thread, memcpy on one thread, each thread doing kFrames
// frames. Alternating the rounds keeps the ratios fair on a busy machine.
// Counters: fps (all threads together), scaling (fps over that of one
// thread), GBps (the least memory traffic of those frames: each buffer read
// and written as the job must), and the same three for memcpy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "framekit.h"
#include "support/bench_support.h"

namespace {

using fk::bench::kHeight;
using fk::bench::kWidth;
constexpr size_t kPixels = size_t(kWidth) * kHeight;
constexpr int kFrames = 3;

// A thread's own frames: the job reads a and writes b (or works on a in
// place).
struct Frames {
  std::vector<uint8_t> a, b;
};

struct Job {
  size_t aBytes, bBytes;
  // The least memory traffic of one frame, in bytes read and written.
  size_t trafficBytes;
  void (*frame)(Frames&);
};

void Yuy2ToRgb24(Frames& f) {
  benchmark::DoNotOptimize(YUY2ToRGB24(f.a.data(), f.b.data(), kWidth, kHeight));
}
void DeinterlaceCavt(Frames& f) {
  benchmark::DoNotOptimize(EffectDeinterlaceCAVT(f.a.data(), kWidth, kHeight, f.b.data(), 64));
}
void DenoiseSnr(Frames& f) { EffectDenoiseSNR(f.a.data(), kWidth, kHeight, nullptr, 12); }
void Memcpy(Frames& f) { std::memcpy(f.b.data(), f.a.data(), f.a.size()); }

// The YUY2 frame read, the RGB24 frame written; the RGB24 frame read and
// written twice, through the scratch; read and written once, in place; the
// RGB24 frame read and its copy written.
const Job kYuy2ToRgb24 = {2 * kPixels, 3 * kPixels, 5 * kPixels, Yuy2ToRgb24};
const Job kDeinterlaceCavt = {3 * kPixels, 3 * kPixels, 12 * kPixels, DeinterlaceCavt};
const Job kDenoiseSnr = {3 * kPixels, 0, 6 * kPixels, DenoiseSnr};
const Job kMemcpy = {3 * kPixels, 3 * kPixels, 6 * kPixels, Memcpy};

// Frames of moving gradients with some noise, as video looks to the
// filters; one set per thread.
std::vector<Frames> MakeFrames(const Job& job, int threads) {
  std::vector<Frames> sets(static_cast<size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    const std::vector<uint8_t> noise = fk::bench::PatternFrame(job.aBytes, uint32_t(t + 1));
    Frames& f = sets[size_t(t)];
    f.a.resize(job.aBytes);
    for (size_t i = 0; i < job.aBytes; ++i) {
      const size_t x = i % (3 * size_t(kWidth)), y = i / (3 * size_t(kWidth));
      f.a[i] = uint8_t((x / 3 + 2 * y + 5 * size_t(t)) % 256 + (noise[i] & 7));
    }
    f.b.assign(job.bBytes, 0);
  }
  return sets;
}

// Runs the job kFrames times on each of the first `threads` frame sets, all
// threads started together; the wall time from the start to the last end.
double Round(const Job& job, std::vector<Frames>& sets, int threads) {
  std::latch ready(threads), go(1);
  std::vector<std::thread> crew;
  crew.reserve(size_t(threads));
  for (int t = 0; t < threads; ++t)
    crew.emplace_back([&, t] {
      ready.count_down();
      go.wait();
      for (int k = 0; k < kFrames; ++k) job.frame(sets[size_t(t)]);
    });
  ready.wait();
  const auto start = std::chrono::steady_clock::now();
  go.count_down();
  for (std::thread& th : crew) th.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Rate {
  double frames = 0, seconds = 0;
  void Add(int f, double s) { frames += f, seconds += s; }
  double Fps() const { return seconds > 0 ? frames / seconds : 0; }
};

void BM_Threads(benchmark::State& state, const Job* job) {
  fk::bench::EnsureInit();
  const int threads = int(state.range(0));
  std::vector<Frames> jobFrames = MakeFrames(*job, threads), copyFrames = MakeFrames(kMemcpy, threads);
  Rate many, one, copyMany, copyOne;
  for (auto _ : state) {
    const double t = Round(*job, jobFrames, threads);
    state.SetIterationTime(t);
    many.Add(threads * kFrames, t);
    copyMany.Add(threads * kFrames, Round(kMemcpy, copyFrames, threads));
    if (threads > 1) {
      one.Add(kFrames, Round(*job, jobFrames, 1));
      copyOne.Add(kFrames, Round(kMemcpy, copyFrames, 1));
    }
  }
  if (threads == 1) one = many, copyOne = copyMany;
  state.counters["fps"] = many.Fps();
  state.counters["scaling"] = many.Fps() / one.Fps();
  state.counters["memcpy_fps"] = copyMany.Fps();
  state.counters["memcpy_scaling"] = copyMany.Fps() / copyOne.Fps();
  state.counters["GBps"] = many.Fps() * double(job->trafficBytes) / 1e9;
  state.counters["memcpy_GBps"] = copyMany.Fps() * double(kMemcpy.trafficBytes) / 1e9;
}

void ThreadCounts(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_Threads, YUY2ToRGB24, &kYuy2ToRgb24)->Apply(ThreadCounts);
BENCHMARK_CAPTURE(BM_Threads, EffectDeinterlaceCAVT, &kDeinterlaceCavt)->Apply(ThreadCounts);
BENCHMARK_CAPTURE(BM_Threads, EffectDenoiseSNR, &kDenoiseSnr)->Apply(ThreadCounts);

}  // namespace
