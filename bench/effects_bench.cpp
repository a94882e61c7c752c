// The spatial effects, the keys and motion detection at 1920x1080, each
// next to the peer job a user of OpenCV (one thread) would write for the
// same result, or to memcpy of the frames they read. Counters x_<peer>: our
// time over the peer's (below 1: faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "framekit.h"
#include "support/bench_support.h"

namespace {

using fk::bench::CompareWith;
using fk::bench::kHeight;
using fk::bench::kWidth;
using fk::bench::PatternFrame;

constexpr int32_t kStep = 3 * kWidth;  // 1920 pixels: packed and aligned rows alike
constexpr size_t kBytes = size_t(kStep) * kHeight;

struct Frames {
  std::vector<uint8_t> a = PatternFrame(kBytes, 1), b = PatternFrame(kBytes, 2), out = PatternFrame(kBytes, 3);
  std::vector<uint8_t> scratch = PatternFrame(kBytes, 4), diff = PatternFrame(size_t(kWidth) * kHeight, 5);
  std::vector<uint8_t> copy = std::vector<uint8_t>(2 * kBytes), copySource = PatternFrame(2 * kBytes, 6);
};
Frames& F() {
  static Frames f;
  return f;
}

cv::Mat Mat(std::vector<uint8_t>& v) { return cv::Mat(kHeight, kWidth, CV_8UC3, v.data()); }

void Setup() {
  fk::bench::EnsureInit();
  cv::setNumThreads(1);
}

// memcpy of the bytes of the two frames a key reads.
void CopyTwoFrames() { std::memcpy(F().copy.data(), F().copySource.data(), 2 * kBytes); }

void BM_EffectSharpen(benchmark::State& s) {
  Setup();
  const cv::Mat kernel = (cv::Mat_<float>(3, 3) << -0.125f, -0.125f, -0.125f, -0.125f, 2.0f, -0.125f, -0.125f,
                          -0.125f, -0.125f);
  cv::Mat src = Mat(F().b), dst = Mat(F().out);
  CompareWith(
      s, [] { EffectSharpen(F().a.data(), kWidth, kHeight, F().scratch.data()); },
      {{"filter2D", [&] { cv::filter2D(src, dst, -1, kernel); }}}, int64_t(kBytes));
}
BENCHMARK(BM_EffectSharpen)->Unit(benchmark::kMillisecond);

void BM_EffectMosaic(benchmark::State& s) {
  Setup();
  const int32_t cell = int32_t(s.range(0));
  cv::Mat src = Mat(F().b), dst = Mat(F().out), small;
  CompareWith(
      s, [cell] { EffectMosaic(F().a.data(), kWidth, kHeight, cell); },
      {{"resize_area_nearest",
        [&] {
          cv::resize(src, small, cv::Size(kWidth / cell, kHeight / cell), 0, 0, cv::INTER_AREA);
          cv::resize(small, dst, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_NEAREST);
        }}},
      int64_t(kBytes));
}
BENCHMARK(BM_EffectMosaic)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

// The peers flip one half of the frame onto the other, as the exports do.
void BM_EffectMirrorDown(benchmark::State& s) {
  Setup();
  cv::Mat frame = Mat(F().b);
  const int half = kHeight / 2;
  cv::Mat top = frame(cv::Rect(0, 0, kWidth, half)), bottom = frame(cv::Rect(0, kHeight - half, kWidth, half));
  CompareWith(
      s, [] { EffectMirrorDown(F().a.data(), kWidth, kHeight); }, {{"flip", [&] { cv::flip(top, bottom, 0); }}},
      int64_t(kBytes));
}
BENCHMARK(BM_EffectMirrorDown)->Unit(benchmark::kMillisecond);

void BM_EffectMirrorRight(benchmark::State& s) {
  Setup();
  cv::Mat frame = Mat(F().b);
  const int half = kWidth / 2;
  cv::Mat left = frame(cv::Rect(0, 0, half, kHeight)), right = frame(cv::Rect(kWidth - half, 0, half, kHeight));
  CompareWith(
      s, [] { EffectMirrorRight(F().a.data(), kWidth, kHeight); }, {{"flip", [&] { cv::flip(left, right, 1); }}},
      int64_t(kBytes));
}
BENCHMARK(BM_EffectMirrorRight)->Unit(benchmark::kMillisecond);

// Grey means (arg 1) or the red and green channels (arg 0).
void BM_MotionDetectionCompareImages(benchmark::State& s) {
  Setup();
  const uint8_t grey = uint8_t(s.range(0));
  cv::Mat a = Mat(F().a), b = Mat(F().b), d;
  CompareWith(
      s,
      [grey] {
        benchmark::DoNotOptimize(MotionDetectionCompareImages(F().a.data(), F().b.data(), F().diff.data(), grey, 1, 1,
                                                              0, kWidth * kHeight));
      },
      {{"absdiff_mean",
        [&] {
          cv::absdiff(a, b, d);
          benchmark::DoNotOptimize(cv::mean(d));
        }}},
      int64_t(2 * kBytes));
}
BENCHMARK(BM_MotionDetectionCompareImages)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A green backdrop over the left 60% of the frame, a foreground of reddish
// colours over the rest, and a border of 6 columns whose colours pass
// through the ramp of the table.
struct KeyScene {
  std::vector<uint8_t> frame, background = PatternFrame(kBytes, 8);
  ChromaAlphaMap map;
  KeyScene() : frame(kBytes) {
    const std::vector<uint8_t> noise = PatternFrame(kBytes, 9);
    const int32_t edge = kWidth * 6 / 10;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const size_t p = size_t(3) * (size_t(y) * kWidth + x);
        uint8_t* px = &frame[p];
        const int n = noise[p] % 24;
        if (x < edge) {
          px[0] = uint8_t(30 + n), px[1] = uint8_t(190 + n), px[2] = uint8_t(40 + noise[p + 1] % 24);
        } else if (x < edge + 6) {
          const int t = x - edge;  // green falling off towards the foreground
          px[0] = uint8_t(60 + n), px[1] = uint8_t(170 - 20 * t), px[2] = uint8_t(70 + 10 * t);
        } else {
          px[0] = uint8_t(60 + noise[p] % 80), px[1] = uint8_t(80 + noise[p + 1] % 80);
          px[2] = uint8_t(std::min(255, std::max(px[0], px[1]) + 10 + noise[p + 2] % 70));
        }
      }
    ChromaKeyLoadAlphaMap(&map, 40, 200);
  }
};

void BM_ChromaKey(benchmark::State& s) {
  Setup();
  static KeyScene scene;
  static std::vector<uint8_t> work = scene.frame;
  // The key works in place, so every round keys a fresh copy of the scene;
  // the copy's own time is taken off.
  const auto restore = [] { std::memcpy(work.data(), scene.frame.data(), kBytes); };
  const auto restoreAndKey = [&] {
    restore();
    ChromaKey(work.data(), kWidth, kHeight, scene.background.data(), &scene.map, nullptr, nullptr, 1);
  };
  const double keyed = fk::bench::MedianSeconds(restoreAndKey), restored = fk::bench::MedianSeconds(restore);
  const double copy = fk::bench::MedianSeconds(CopyTwoFrames);
  s.counters["x_memcpy"] = (keyed - restored) / copy;
  for (auto _ : s) {
    restoreAndKey();
    benchmark::ClobberMemory();
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(2 * kBytes));
}
BENCHMARK(BM_ChromaKey)->Unit(benchmark::kMillisecond);

void BM_ColorKeyRGB24(benchmark::State& s) {
  Setup();
  // One pixel in four has the key colour.
  static std::vector<uint8_t> src1 = [] {
    std::vector<uint8_t> v = PatternFrame(kBytes, 10);
    for (size_t p = 0; p < kBytes; p += 12) v[p] = 0x21, v[p + 1] = 0x97, v[p + 2] = 0x36;
    return v;
  }();
  CompareWith(
      s,
      [] {
        benchmark::DoNotOptimize(
            ColorKeyRGB24(src1.data(), kStep, F().b.data(), kStep, F().out.data(), kStep, kWidth, kHeight));
      },
      {{"memcpy", [] { CopyTwoFrames(); }}}, int64_t(2 * kBytes));
}
BENCHMARK(BM_ColorKeyRGB24)->Unit(benchmark::kMillisecond);

}  // namespace
