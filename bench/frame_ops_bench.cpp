// Flips, cuts, crops, fill, copies and overlays at 1920x1080, each next to
// memcpy of the same bytes (counter x_memcpy = our time / memcpy's time),
// and the two common blends next to the peer libraries on frames of the
// same size (counters x_ARGBBlend, x_addWeighted = our time / the peer's).
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <opencv2/core.hpp>

#include "framekit.h"
#include "support/bench_support.h"

namespace {

using fk::bench::kHeight;
using fk::bench::kWidth;
using fk::bench::PatternFrame;
using Clock = std::chrono::steady_clock;

// Row sizes without padding: 5760 bytes for 24-bit and 7680 for 32-bit pixels.
constexpr int32_t kStep24 = kWidth * 3, kStep32 = kWidth * 4;
constexpr size_t kFrame24 = size_t(kStep24) * kHeight, kFrame32 = size_t(kStep32) * kHeight;

// Best times of `a` and `b` over runs that alternate between the two, so
// that both see the same machine load; in nanoseconds.
std::pair<double, double> BestNsOfBoth(const std::function<void()>& a, const std::function<void()>& b,
                                       int runs = 40) {
  // Larger than any real time, so the first sample replaces it.
  double bestA = 1e300, bestB = 1e300;
  // One untimed call of each, so that first-touch page faults and cold caches don't enter the
  // samples.
  a();
  b();
  for (int i = 0; i < runs; ++i) {
    for (int which = 0; which < 2; ++which) {
      const auto t0 = Clock::now();
      (which == 0 ? a : b)();
      // Inside the timed span, so the compiler must complete the memory writes before the clock is
      // read again.
      benchmark::ClobberMemory();
      const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      double& best = which == 0 ? bestA : bestB;
      // The minimum is kept because outside load can only lengthen a run.
      best = std::min(best, ns);
    }
  }
  return {bestA, bestB};
}

struct MemcpyFrames {
  std::vector<uint8_t> src, dst;
};
// One pair of buffers per size, kept for the whole process. References into a std::map stay valid
// when other sizes are added, so callers may hold on to the result.
MemcpyFrames& MemcpyOf(size_t bytes) {
  static std::map<size_t, MemcpyFrames> frames;
  auto it = frames.find(bytes);
  if (it == frames.end()) it = frames.emplace(bytes, MemcpyFrames{PatternFrame(bytes, 99), std::vector<uint8_t>(bytes)}).first;
  return it->second;
}

// Times `op` in the benchmark loop, then reports its best time against
// memcpy of `bytes` (x_memcpy), alternating the two.
void VersusMemcpy(benchmark::State& state, size_t bytes, const std::function<void()>& op) {
  // Comes before the first op(), so callers need no initialisation of their own.
  fk::bench::EnsureInit();
  op();  // first touch of the frames
  for (auto _ : state) {
    op();
    benchmark::ClobberMemory();
  }
  // Fetched before the comparison so that allocating and filling the buffers isn't timed.
  MemcpyFrames& m = MemcpyOf(bytes);
  // A second measurement, separate from the loop above, whose time goes to the library's own
  // report. It calls op another 41 times.
  const auto [ours, copy] = BestNsOfBoth(op, [&] { std::memcpy(m.dst.data(), m.src.data(), bytes); });
  // Below 1 means faster than memcpy; 3 ms against 2 ms gives 1.5.
  state.counters["x_memcpy"] = ours / copy;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// Shared by the benchmarks and never restored. In-place operations leave their result for the next
// iteration and for later benchmarks, so nothing may rely on the pattern still being there.
struct Frames {
  std::vector<uint8_t> a24 = PatternFrame(kFrame24, 1), b24 = PatternFrame(kFrame24, 2);
  std::vector<uint8_t> a32 = PatternFrame(kFrame32, 3), b32 = PatternFrame(kFrame32, 4);
  std::vector<uint8_t> work32 = PatternFrame(kFrame32, 5);
};
Frames& F() {
  static Frames f;
  return f;
}

// ---- flips ---------------------------------------------------------------------

void BM_FlipHorizontalRGB24(benchmark::State& s) {
  // Works in place: each call starts from what the last one left in a24.
  VersusMemcpy(s, kFrame24, [] { FlipHorizontalRGB24(F().a24.data(), kWidth, kHeight); });
}
void BM_FlipVerticalRGB24(benchmark::State& s) {
  VersusMemcpy(s, kFrame24, [] { FlipVerticalRGB24(F().a24.data(), kWidth, kHeight); });
}
void BM_FlipHorizontalRGB32(benchmark::State& s) {
  VersusMemcpy(s, kFrame32, [] { FlipHorizontalRGB32(F().a32.data(), kWidth, kHeight); });
}
void BM_FlipVerticalRGB32(benchmark::State& s) {
  VersusMemcpy(s, kFrame32, [] { FlipVerticalRGB32(F().a32.data(), kWidth, kHeight); });
}
void BM_FlipHorizontalRGB32Ex(benchmark::State& s) {
  VersusMemcpy(s, kFrame32, [] { FlipHorizontalRGB32Ex(F().a32.data(), F().b32.data(), kWidth, kHeight); });
}
void BM_FlipVerticalRGB32Ex(benchmark::State& s) {
  VersusMemcpy(s, kFrame32, [] { FlipVerticalRGB32Ex(F().a32.data(), F().b32.data(), kWidth, kHeight); });
}
void BM_FlipHorizontalYUY2(benchmark::State& s) {
  // YUY2 has 2 bytes per pixel, so the frame needs 4147200 bytes and fits in the 6220800 of the
  // RGB24 buffer.
  VersusMemcpy(s, size_t(kWidth) * 2 * kHeight, [] { FlipHorizontalYUY2(F().a24.data(), kWidth, kHeight); });
}
void BM_FlipHorizontalYUY2Ex(benchmark::State& s) {
  VersusMemcpy(s, size_t(kWidth) * 2 * kHeight,
               [] { FlipHorizontalYUY2Ex(F().a24.data(), F().b24.data(), kWidth, kHeight); });
}
// No unit is set, so these report in the library's default, nanoseconds.
BENCHMARK(BM_FlipHorizontalRGB24);
BENCHMARK(BM_FlipVerticalRGB24);
BENCHMARK(BM_FlipHorizontalRGB32);
BENCHMARK(BM_FlipVerticalRGB32);
BENCHMARK(BM_FlipHorizontalRGB32Ex);
BENCHMARK(BM_FlipVerticalRGB32Ex);
BENCHMARK(BM_FlipHorizontalYUY2);
BENCHMARK(BM_FlipHorizontalYUY2Ex);

// ---- cuts, crops, fill, copies -----------------------------------------------------

// A 1280x720 region of the frame.
const RECT kRegion{320, 180, 1600, 900};
// Must match kRegion: 1600 - 320 = 1280 columns and 900 - 180 = 720 rows, or 921600 pixels. The
// crops are compared with a memcpy of this many pixels, not of the whole frame.
constexpr size_t kRegionPixels = 1280 * 720;

void BM_ImageCutRGB24(benchmark::State& s) {
  // The byte count takes the result to be 1280x720, which is the frame less 640 columns and 360
  // rows.
  VersusMemcpy(s, kRegionPixels * 3, [] { ImageCutRGB24(F().a24.data(), kWidth, kHeight, F().b24.data(), 640, 360); });
}
void BM_ImageCutRGB32(benchmark::State& s) {
  VersusMemcpy(s, kRegionPixels * 4, [] { ImageCutRGB32(F().a32.data(), kWidth, kHeight, F().b32.data(), 640, 360); });
}
void BM_Crop24(benchmark::State& s) {
  VersusMemcpy(s, kRegionPixels * 3, [] { Crop24(F().a24.data(), kWidth, kHeight, F().b24.data(), &kRegion); });
}
void BM_Crop32(benchmark::State& s) {
  VersusMemcpy(s, kRegionPixels * 4, [] { Crop32(F().a32.data(), kWidth, kHeight, F().b32.data(), &kRegion); });
}
void BM_FillColor(benchmark::State& s) {
  // Static, so the lambda can take its address without a capture.
  static const RECT whole{0, 0, kWidth, kHeight};
  VersusMemcpy(s, kFrame24, [] { FillColor(F().a24.data(), kWidth, kHeight, &whole, 0x102030); });
}
void BM_kxippiCopy_8u_C3R(benchmark::State& s) {
  VersusMemcpy(s, kFrame24,
               [] { kxippiCopy_8u_C3R(F().a24.data(), kStep24, F().b24.data(), kStep24, kWidth, kHeight); });
}
BENCHMARK(BM_ImageCutRGB24);
BENCHMARK(BM_ImageCutRGB32);
BENCHMARK(BM_Crop24);
BENCHMARK(BM_Crop32);
BENCHMARK(BM_FillColor);
BENCHMARK(BM_kxippiCopy_8u_C3R);

// ---- overlays (a whole-frame overlay on a background of the same size) --------------

void BM_Draw_RGB24OnRGB24(benchmark::State& s) {
  VersusMemcpy(s, kFrame24,
               [] { Draw_RGB24OnRGB24(F().a24.data(), kWidth, kHeight, F().b24.data(), kWidth, kHeight, 0, 0); });
}
void BM_Draw_RGB24OnRGB24S(benchmark::State& s) {
  VersusMemcpy(s, kFrame24, [] {
    Draw_RGB24OnRGB24S(F().a24.data(), kWidth, kHeight, kStep24, F().b24.data(), kWidth, kHeight, kStep24, 0, 0);
  });
}
void BM_Draw_RGB32OnRGB24S(benchmark::State& s) {
  // Counted by the 24-bit side, although the 32-bit frame passed in has a third more bytes.
  VersusMemcpy(s, kFrame24, [] {
    Draw_RGB32OnRGB24S(F().a32.data(), kWidth, kHeight, kStep32, F().b24.data(), kWidth, kHeight, kStep24, 0, 0);
  });
}
void BM_Draw_RGB24OnRGB32(benchmark::State& s) {
  VersusMemcpy(s, kFrame32,
               [] { Draw_RGB24OnRGB32(F().a24.data(), kWidth, kHeight, F().b32.data(), kWidth, kHeight, 0, 0); });
}
void BM_Draw_RGB32OnRGB24_Transp(benchmark::State& s) {
  VersusMemcpy(s, kFrame24, [] {
    Draw_RGB32OnRGB24_Transp(F().a32.data(), kWidth, kHeight, F().b24.data(), kWidth, kHeight, 0, 0, 200);
  });
}
void BM_Draw_RGB32OnRGB32(benchmark::State& s) {
  VersusMemcpy(s, kFrame32, [] {
    // The only overlay here that takes a third frame, work32, besides the two it combines.
    Draw_RGB32OnRGB32(F().a32.data(), kWidth, kHeight, F().b32.data(), kWidth, kHeight, 0, 0, F().work32.data(),
                      kWidth, kHeight);
  });
}
void BM_Draw_RGB24_TraspChange(benchmark::State& s) {
  // Gets the 32-bit frame despite the 24 in its name, and is therefore counted at 4 bytes per
  // pixel.
  VersusMemcpy(s, kFrame32, [] { Draw_RGB24_TraspChange(F().a32.data(), kWidth, kHeight, 1); });
}
BENCHMARK(BM_Draw_RGB24OnRGB24);
BENCHMARK(BM_Draw_RGB24OnRGB24S);
BENCHMARK(BM_Draw_RGB32OnRGB24S);
BENCHMARK(BM_Draw_RGB24OnRGB32);
BENCHMARK(BM_Draw_RGB32OnRGB24_Transp);
BENCHMARK(BM_Draw_RGB32OnRGB32);
BENCHMARK(BM_Draw_RGB24_TraspChange);

// ---- the two common blends next to the peers ----------------------------------------

struct Peers {
  std::vector<uint8_t> argb0 = PatternFrame(kFrame32, 6), argb1 = PatternFrame(kFrame32, 7),
                       argbOut = std::vector<uint8_t>(kFrame32);
  // Only a header over the memory of F(), not a copy. It stays valid because those vectors are
  // never resized, and addWeighted reads whatever earlier benchmarks left there.
  cv::Mat m1 = cv::Mat(kHeight, kWidth, CV_8UC3, F().a24.data());
  cv::Mat m2 = cv::Mat(kHeight, kWidth, CV_8UC3, F().b24.data());
  cv::Mat out = cv::Mat(kHeight, kWidth, CV_8UC3);
  // Applies to OpenCV as a whole in this process and keeps addWeighted on one thread.
  Peers() { cv::setNumThreads(1); }
  void ArgbBlend() {
    libyuv::ARGBBlend(argb0.data(), kStep32, argb1.data(), kStep32, argbOut.data(), kStep32, kWidth, kHeight);
  }
  // The weights are 0.78125 and 0.21875, which add up to 1. The 200 is the same value the _Transp
  // calls pass.
  void AddWeighted() { cv::addWeighted(m1, 200 / 256.0, m2, 1 - 200 / 256.0, 0, out); }
};
// Building Peers calls F() first, so F's frames are destroyed after the matrices that point into
// them.
Peers& P() {
  static Peers p;
  return p;
}

// As VersusMemcpy, and the best time against each peer's (x_ARGBBlend,
// x_addWeighted), alternating the two.
void VersusPeers(benchmark::State& state, size_t bytes, const std::function<void()>& op) {
  // Creates the peers' frames up front, outside any timing.
  P();
  // Must precede the comparisons below, since the initialisation before op happens in here.
  VersusMemcpy(state, bytes, op);
  // Ours is timed anew against each peer, so that both halves of a ratio come from the same
  // alternating runs.
  const auto [ours1, blend] = BestNsOfBoth(op, [] { P().ArgbBlend(); });
  const auto [ours2, weighted] = BestNsOfBoth(op, [] { P().AddWeighted(); });
  state.counters["x_ARGBBlend"] = ours1 / blend;
  state.counters["x_addWeighted"] = ours2 / weighted;
}

void BM_Draw_RGB32OnRGB24(benchmark::State& s) {
  VersusPeers(s, kFrame24,
              [] { Draw_RGB32OnRGB24(F().a32.data(), kWidth, kHeight, F().b24.data(), kWidth, kHeight, 0, 0); });
}
void BM_Draw_RGB24OnRGB24_Transp(benchmark::State& s) {
  VersusPeers(s, kFrame24, [] {
    Draw_RGB24OnRGB24_Transp(F().a24.data(), kWidth, kHeight, F().b24.data(), kWidth, kHeight, 0, 0, 200);
  });
}
void BM_Peer_libyuv_ARGBBlend(benchmark::State& state) {
  // The untimed first call builds P() and touches its buffers before the loop.
  P().ArgbBlend();
  for (auto _ : state) {
    P().ArgbBlend();
    benchmark::ClobberMemory();
  }
}
void BM_Peer_cv_addWeighted(benchmark::State& state) {
  P().AddWeighted();
  for (auto _ : state) {
    P().AddWeighted();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Draw_RGB32OnRGB24);
BENCHMARK(BM_Draw_RGB24OnRGB24_Transp);
BENCHMARK(BM_Peer_libyuv_ARGBBlend);
BENCHMARK(BM_Peer_cv_addWeighted);

}  // namespace
