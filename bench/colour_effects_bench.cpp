// The colour effects and the box blur on a 1920x1080 RGB24 frame, in place,
// each next to memcpy of the frame (x_memcpy) and, where OpenCV has the
// same job, next to it on one thread: cv::LUT with the effect's table and
// convertTo with the nearest linear map (contrast, lightness, invert,
// posterize), bitwise_not (invert), cv::transform with a 3x3 matrix
// (saturation), cvtColor to grey and back (greyscale) and cv::blur with a
// 13x13 window (EffectBlur). Counters are our time over the peer's (below 1:
// faster).
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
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

constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3;

struct Frames {
  std::vector<uint8_t> frame = PatternFrame(kFrameBytes, 11), copy = std::vector<uint8_t>(kFrameBytes);
  std::vector<uint8_t> scratch = std::vector<uint8_t>(kFrameBytes);
  cv::Mat m = cv::Mat(kHeight, kWidth, CV_8UC3, frame.data());
  cv::Mat out = cv::Mat(kHeight, kWidth, CV_8UC3), grey = cv::Mat(kHeight, kWidth, CV_8UC1);
  Frames() {
    fk::bench::EnsureInit();
    cv::setNumThreads(1);
  }
};
Frames& F() {
  static Frames f;
  return f;
}

uint8_t* Frame() { return F().frame.data(); }

std::pair<const char*, std::function<void()>> Memcpy() {
  return {"memcpy", [] { std::memcpy(F().copy.data(), F().frame.data(), kFrameBytes); }};
}

// cv::LUT in place with a table of the byte rule.
std::pair<const char*, std::function<void()>> Lut(uint8_t (*rule)(int)) {
  cv::Mat table(1, 256, CV_8U);
  for (int v = 0; v < 256; ++v) table.at<uint8_t>(v) = rule(v);
  return {"LUT", [table] { cv::LUT(F().m, table, F().m); }};
}

std::pair<const char*, std::function<void()>> ConvertTo(double alpha, double beta) {
  return {"convertTo", [=] { F().m.convertTo(F().m, -1, alpha, beta); }};
}

void Versus(benchmark::State& s, const std::function<void()>& ours,
            std::initializer_list<std::pair<const char*, std::function<void()>>> peers) {
  F();
  CompareWith(s, ours, peers, int64_t(kFrameBytes));
}

uint8_t ContrastRule(int v) {
  const double f = (40.0 + 255) * 259 / ((259 - 40.0) * 255), t = f * (v - 128) + 128;
  return uint8_t(t < 0 ? 0 : t > 255 ? 255 : t);
}

void BM_EffectContrast(benchmark::State& s) {
  const double f = (40.0 + 255) * 259 / ((259 - 40.0) * 255);
  Versus(s, [] { EffectContrast(Frame(), kWidth, kHeight, 40); },
         {Memcpy(), Lut(ContrastRule), ConvertTo(f, 128 - 128 * f)});
}
void BM_EffectLightness(benchmark::State& s) {
  Versus(s, [] { EffectLightness(Frame(), kWidth, kHeight, 60); },
         {Memcpy(), Lut([](int v) { return uint8_t(v + (255 - v) * 60 / 255); }),
          ConvertTo(1 - 60 / 255.0, 60)});
}
void BM_EffectDarkness(benchmark::State& s) {
  Versus(s, [] { EffectDarkness(Frame(), kWidth, kHeight, 60); }, {Memcpy()});
}
void BM_EffectSaturation(benchmark::State& s) {
  // m + (v - m) * k with m the mean: the matrix (1 - k) / 3 + k I.
  const float k = 180 / 255.0f, o = (1 - k) / 3;
  const cv::Matx33f matrix(o + k, o, o, o, o + k, o, o, o, o + k);
  Versus(s, [] { EffectSaturation(Frame(), kWidth, kHeight, 180); },
         {Memcpy(), {"transform", [matrix] { cv::transform(F().m, F().out, matrix); }}});
}
void BM_EffectColorNoise(benchmark::State& s) {
  Versus(s, [] { EffectColorNoise(Frame(), kWidth, kHeight, 40); }, {Memcpy()});
}
void BM_EffectMonoNoise(benchmark::State& s) {
  Versus(s, [] { EffectMonoNoise(Frame(), kWidth, kHeight, 40); }, {Memcpy()});
}
void BM_EffectBlue(benchmark::State& s) {
  Versus(s, [] { EffectBlue(Frame(), kWidth, kHeight); }, {Memcpy()});
}
void BM_EffectFilterGreen(benchmark::State& s) {
  Versus(s, [] { EffectFilterGreen(Frame(), kWidth, kHeight, 40, 200); }, {Memcpy()});
}
void BM_EffectGreyscale(benchmark::State& s) {
  Versus(s, [] { EffectGreyscale(Frame(), kWidth, kHeight, F().scratch.data()); },
         {Memcpy(), {"cvtColor", [] {
                       cv::cvtColor(F().m, F().grey, cv::COLOR_BGR2GRAY);
                       cv::cvtColor(F().grey, F().m, cv::COLOR_GRAY2BGR);
                     }}});
}
void BM_EffectInvert(benchmark::State& s) {
  Versus(s, [] { EffectInvert(Frame(), kWidth, kHeight, F().scratch.data()); },
         {Memcpy(), Lut([](int v) { return uint8_t(255 - v); }), ConvertTo(-1, 255), {"bitwise_not", [] {
                                                                                        cv::bitwise_not(
                                                                                            F().m, F().m);
                                                                                      }}});
}
void BM_EffectPosterize(benchmark::State& s) {
  Versus(s, [] { EffectPosterize(Frame(), kWidth, kHeight, 48); },
         {Memcpy(), Lut([](int v) { return uint8_t(v / 48 * 48); })});
}
void BM_EffectSolorize(benchmark::State& s) {
  Versus(s, [] { EffectSolorize(Frame(), kWidth, kHeight, 100); }, {Memcpy()});
}
void BM_EffectFadeInOut(benchmark::State& s) {
  Versus(s, [] { EffectFadeInOut(Frame(), kWidth, kHeight, 0, 100, 30, 0); }, {Memcpy()});
}
void BM_EffectBlur(benchmark::State& s) {
  Versus(s, [] { EffectBlur(Frame(), kWidth, kHeight, F().scratch.data(), kWidth * 3); },
         {{"blur", [] { cv::blur(F().m, F().out, cv::Size(13, 13)); }}});
}
BENCHMARK(BM_EffectContrast);
BENCHMARK(BM_EffectLightness);
BENCHMARK(BM_EffectDarkness);
BENCHMARK(BM_EffectSaturation);
BENCHMARK(BM_EffectColorNoise);
BENCHMARK(BM_EffectMonoNoise);
BENCHMARK(BM_EffectBlue);
BENCHMARK(BM_EffectFilterGreen);
BENCHMARK(BM_EffectGreyscale);
BENCHMARK(BM_EffectInvert);
BENCHMARK(BM_EffectPosterize);
BENCHMARK(BM_EffectSolorize);
BENCHMARK(BM_EffectFadeInOut);
BENCHMARK(BM_EffectBlur);

}  // namespace
