// ResizeRGB24 (1920x1080 to 1280x720 and to 3840x2160, every mode) and
// ResizeRGB32LB next to OpenCV's cv::resize on one thread and libyuv's
// scalers on the same frames. Each benchmark times our export; then ours and
// the peers run in turn, round after round, and report as counters:
//   ours_ms, opencv_ms, libyuv_ms: the fastest round's milliseconds;
//   x_opencv, x_libyuv: our time over the peer's (below 1: we are faster).
// libyuv has no cubic or Lanczos filter: its box filter stands beside those.
// ResizeRGB32LB also clears its 1920x1080 source and copies the picture
// into work and back (clear_ms: the clear alone; resize_only_ms and
// resize_only_x_opencv: the resize of the image layer without them).
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <libyuv/scale_rgb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "framekit.h"
#include "ipp/ipp.h"
#include "ipp/ipp.h"
#include "support/bench_support.h"

namespace {

using fk::bench::kHeight;
using fk::bench::kWidth;

using Clock = std::chrono::steady_clock;

template <typename F>
double OnceMs(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The functions run in turn, round after round, for about `budget`
// milliseconds; each one's fastest round is kept. Interleaving and the
// minimum keep the ratios steady on a shared machine.
template <typename... F>
std::vector<double> FastestOfRounds(double budget, F&&... f) {
  (f(), ...);  // warm up
  std::vector<double> out(sizeof...(F), 1e300);
  const auto start = Clock::now();
  int rounds = 0;
  do {
    size_t k = 0;
    ((out[k] = std::min(out[k], OnceMs(f)), ++k), ...);
    ++rounds;
  } while (rounds < 5 || std::chrono::duration<double, std::milli>(Clock::now() - start).count() < budget);
  return out;
}

int CvInterpolation(int mode) {
  switch (mode) {
    case 2: return cv::INTER_LINEAR;
    case 3: return cv::INTER_CUBIC;
    case 4: return cv::INTER_LANCZOS4;
    default: return cv::INTER_NEAREST;
  }
}

libyuv::FilterMode YuvFilter(int mode) {
  switch (mode) {
    case 1: return libyuv::kFilterNone;
    case 2: return libyuv::kFilterBilinear;
    default: return libyuv::kFilterBox;
  }
}

void Report(benchmark::State& state, double ours, double opencv, double yuv) {
  state.counters["ours_ms"] = ours;
  state.counters["opencv_ms"] = opencv;
  state.counters["libyuv_ms"] = yuv;
  state.counters["x_opencv"] = ours / opencv;
  state.counters["x_libyuv"] = ours / yuv;
}

// Args: mode (1 nearest, 2 linear, 3 cubic, 4 Lanczos), destination width.
void BM_ResizeRGB24(benchmark::State& state) {
  fk::bench::EnsureInit();
  cv::setNumThreads(1);
  const int mode = int(state.range(0));
  const int dw = int(state.range(1)), dh = dw * 9 / 16;
  auto src = fk::bench::PatternFrame(size_t(kWidth) * kHeight * 3);
  std::vector<uint8_t> dst(size_t(dw) * dh * 3);
  void* work = nullptr;
  int32_t workSize = 0;
  auto ours = [&] {
    ResizeRGB24(src.data(), kWidth, kHeight, dst.data(), dw, dh, mode, &work, &workSize);
    benchmark::DoNotOptimize(dst.data());
  };
  cv::Mat cvSrc(kHeight, kWidth, CV_8UC3, src.data()), cvDst(dh, dw, CV_8UC3);
  for (auto _ : state) ours();
  const auto ms = FastestOfRounds(
      600.0, ours, [&] { cv::resize(cvSrc, cvDst, cvDst.size(), 0, 0, CvInterpolation(mode)); },
      [&] { libyuv::RGBScale(src.data(), kWidth * 3, kWidth, kHeight, dst.data(), dw * 3, dw, dh, YuvFilter(mode)); });
  Report(state, ms[0], ms[1], ms[2]);
  fk::ipp::ippiFree(work);
}
BENCHMARK(BM_ResizeRGB24)
    ->ArgsProduct({{1, 2, 3, 4}, {1280, 3840}})
    ->ArgNames({"mode", "dstw"})
    ->Unit(benchmark::kMillisecond);

// Args: interpolation code (1, 2, 4, 16), destination width (1280: the
// letterbox is the whole frame; 640: 640x480 with bars).
void BM_ResizeRGB32LB(benchmark::State& state) {
  fk::bench::EnsureInit();
  cv::setNumThreads(1);
  const int interpolation = int(state.range(0));
  const int dw = int(state.range(1)), dh = dw == 640 ? 480 : 720;
  const int pw = dw, ph = dw == 640 ? 360 : 720;  // the letterbox picture
  auto src = fk::bench::PatternFrame(size_t(kWidth) * kHeight * 4);
  std::vector<uint8_t> dst(size_t(dw) * dh * 4), work(size_t(dw) * dh * 4);
  int32_t needed = 0;
  fk::ipp::ippiResizeGetBufSize({0, 0, kWidth, kHeight}, {0, 0, pw, ph}, 4, interpolation, &needed);
  auto* buffer = fk::ipp::ippsMalloc_8u(needed);
  const RECT whole{0, 0, kWidth, kHeight};
  auto ours = [&] {
    ResizeRGB32LB(src.data(), IppiSize{kWidth, kHeight}, &whole, dst.data(), work.data(),
                  IppiSize{dw, dh}, interpolation, buffer, needed);
    benchmark::DoNotOptimize(dst.data());
  };
  const int mode = interpolation == 16 ? 4 : interpolation == 4 ? 3 : interpolation;
  cv::Mat cvSrc(kHeight, kWidth, CV_8UC4, src.data()), cvDst(ph, pw, CV_8UC4);
  for (auto _ : state) ours();
  // Our resize alone, without the letterbox's clear and copies.
  auto resizeOnly = [&] {
    fk::ipp::ippiResizeSqrPixel_8u_C4R(src.data(), {kWidth, kHeight}, kWidth * 4, {0, 0, kWidth, kHeight},
                                       dst.data(), pw * 4, {0, 0, pw, ph}, double(pw) / kWidth,
                                       double(ph) / kHeight, 0, 0, interpolation, buffer);
  };
  const auto ms = FastestOfRounds(
      600.0, ours, [&] { cv::resize(cvSrc, cvDst, cvDst.size(), 0, 0, CvInterpolation(mode)); },
      [&] { libyuv::ARGBScale(src.data(), kWidth * 4, kWidth, kHeight, dst.data(), pw * 4, pw, ph, YuvFilter(mode)); },
      resizeOnly);
  Report(state, ms[0], ms[1], ms[2]);
  state.counters["resize_only_ms"] = ms[3];
  state.counters["resize_only_x_opencv"] = ms[3] / ms[1];
  // The export also clears the source and copies the picture, which the
  // peers do not: the clear alone, for comparison.
  double clear = 1e300;
  for (int i = 0; i < 20; ++i) clear = std::min(clear, OnceMs([&] {
    std::memset(src.data(), 0, src.size());
    benchmark::ClobberMemory();
  }));
  state.counters["clear_ms"] = clear;
  fk::ipp::ippiFree(buffer);
}
BENCHMARK(BM_ResizeRGB32LB)
    ->ArgsProduct({{1, 2, 4, 16}, {1280, 640}})
    ->ArgNames({"interp", "dstw"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
