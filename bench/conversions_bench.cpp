// Format conversions at 1920x1080 next to memcpy of the same bytes and the
// nearest job a user of libyuv would write for the same result: its single
// call where it has one, otherwise its two calls through ARGB, run in strips
// of 16 rows so that the ARGB rows stay in the cache. The RGB24 side of the
// YUV conversions is bottom-up, as ours: libyuv reads or writes it through a
// negative height. Counters x_memcpy and x_libyuv are our time over theirs.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <algorithm>
#include <cstring>

#include "framekit.h"
#include "support/bench_support.h"

namespace {

using fk::bench::CompareWith;
using fk::bench::kHeight;
using fk::bench::kWidth;
using fk::bench::PatternFrame;

constexpr int32_t W = kWidth, H = kHeight;
constexpr int32_t kRgbStep = ((3 * W - 1) / 4) * 4 + 4;
constexpr int32_t kStripRows = 16;

struct Frames {
  std::vector<uint8_t> rgb = PatternFrame(size_t(kRgbStep) * H, 1);
  std::vector<uint8_t> rgb32 = PatternFrame(size_t(4) * W * H, 2);
  std::vector<uint8_t> yuy2 = PatternFrame(size_t(2) * W * H, 3);
  std::vector<uint8_t> yv12 = PatternFrame(size_t(W) * H * 3 / 2, 4);
  std::vector<uint8_t> out = std::vector<uint8_t>(size_t(4) * W * H);
  std::vector<uint8_t> copy = std::vector<uint8_t>(size_t(4) * W * H);
  std::vector<uint8_t> argbStrip = std::vector<uint8_t>(size_t(4) * W * kStripRows);
};

Frames& F() {
  static Frames f;
  // Runs on every call, before a conversion can start, because each lambda gets its pointers
  // through F().
  fk::bench::EnsureInit();
  return f;
}

// memcpy of the larger side of a conversion.
std::function<void()> Memcpy(size_t bytes) {
  // bytes is captured by value because the returned function outlives this call. It must not
  // exceed 4 * W * H, the size of both buffers.
  return [bytes] { std::memcpy(F().copy.data(), F().rgb32.data(), bytes); };
}

// strip(r, n) for the strips of rows [r, r + n) of the frame.
template <typename Strip>
void InStrips(Strip&& strip) {
  for (int32_t r = 0; r < H; r += kStripRows) strip(r, std::min(kStripRows, H - r));
}

// Row r of the bottom-up RGB24 frame that holds picture rows [r, r + n).
uint8_t* BottomUp(uint8_t* rgb, int32_t r, int32_t n) { return rgb + size_t(kRgbStep) * (H - r - n); }

// In YV12 the V plane comes before the U plane. At 1920x1080 luma takes 2073600 bytes and V
// 518400, so U starts at 2592000.
const uint8_t* Yv12U() { return F().yv12.data() + W * H + W * H / 4; }
const uint8_t* Yv12V() { return F().yv12.data() + W * H; }

void BM_YUY2ToRGB24(benchmark::State& s) {
  CompareWith(s, [] { YUY2ToRGB24(F().yuy2.data(), F().out.data(), W, H); },
              {{"memcpy", Memcpy(size_t(kRgbStep) * H)},
               {"libyuv", [] {
                  InStrips([](int32_t r, int32_t n) {
                    uint8_t* argb = F().argbStrip.data();
                    libyuv::YUY2ToARGB(F().yuy2.data() + size_t(2 * W) * r, 2 * W, argb, 4 * W, W, n);
                    libyuv::ARGBToRGB24(argb, 4 * W, BottomUp(F().out.data(), r, n), kRgbStep, W, -n);
                  });
                }}},
              int64_t(kRgbStep) * H);
}
void BM_RGB24ToYUY2(benchmark::State& s) {
  CompareWith(s, [] { RGB24ToYUY2(F().rgb.data(), F().out.data(), W, H); },
              {{"memcpy", Memcpy(size_t(kRgbStep) * H)},
               {"libyuv", [] {
                  InStrips([](int32_t r, int32_t n) {
                    uint8_t* argb = F().argbStrip.data();
                    libyuv::RGB24ToARGB(BottomUp(F().rgb.data(), r, n), kRgbStep, argb, 4 * W, W, -n);
                    libyuv::ARGBToYUY2(argb, 4 * W, F().out.data() + size_t(2 * W) * r, 2 * W, W, n);
                  });
                }}},
              int64_t(kRgbStep) * H);
}
void BM_RGB32ToRGB24(benchmark::State& s) {
  CompareWith(s, [] { RGB32ToRGB24(F().rgb32.data(), F().out.data(), W, H); },
              {{"memcpy", Memcpy(size_t(4) * W * H)},
               {"libyuv", [] { libyuv::ARGBToRGB24(F().rgb32.data(), 4 * W, F().out.data(), kRgbStep, W, H); }}},
              int64_t(4) * W * H);
}
void BM_RGB24ToRGB32(benchmark::State& s) {
  CompareWith(s, [] { RGB24ToRGB32(F().rgb.data(), F().out.data(), W, H); },
              {{"memcpy", Memcpy(size_t(4) * W * H)},
               {"libyuv", [] { libyuv::RGB24ToARGB(F().rgb.data(), kRgbStep, F().out.data(), 4 * W, W, H); }}},
              int64_t(4) * W * H);
}
void BM_RGB24ToRGBA(benchmark::State& s) {
  CompareWith(s, [] { RGB24ToRGBA(F().rgb.data(), F().out.data(), W, H, 255); },
              {{"memcpy", Memcpy(size_t(4) * W * H)},
               {"libyuv", [] { libyuv::RGB24ToARGB(F().rgb.data(), kRgbStep, F().out.data(), 4 * W, W, H); }}},
              int64_t(4) * W * H);
}
void BM_RGB24ToBGR24(benchmark::State& s) {
  CompareWith(s, [] { RGB24ToBGR24(F().rgb.data(), F().out.data(), W, H, kRgbStep); },
              {{"memcpy", Memcpy(size_t(kRgbStep) * H)},
               {"libyuv", [] { libyuv::RAWToRGB24(F().rgb.data(), kRgbStep, F().out.data(), kRgbStep, W, H); }}},
              int64_t(kRgbStep) * H);
}
void BM_YV12ToRGB24(benchmark::State& s) {
  CompareWith(s, [] { YV12ToRGB24(F().yv12.data(), F().out.data(), W, H); },
              {{"memcpy", Memcpy(size_t(kRgbStep) * H)},
               {"libyuv", [] {
                  libyuv::I420ToRGB24(F().yv12.data(), W, Yv12U(), W / 2, Yv12V(), W / 2, F().out.data(), kRgbStep,
                                      W, -H);
                }}},
              int64_t(kRgbStep) * H);
}
void BM_RGB24ToYV12(benchmark::State& s) {
  CompareWith(s, [] { RGB24ToYV12(F().rgb.data(), F().out.data(), W, H); },
              {{"memcpy", Memcpy(size_t(kRgbStep) * H)},
               {"libyuv", [] {
                  uint8_t* y = F().out.data();
                  libyuv::RGB24ToI420(F().rgb.data(), kRgbStep, y, W, y + W * H + W * H / 4, W / 2, y + W * H, W / 2,
                                      W, -H);
                }}},
              int64_t(kRgbStep) * H);
}

BENCHMARK(BM_YUY2ToRGB24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RGB24ToYUY2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RGB32ToRGB24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RGB24ToRGB32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RGB24ToRGBA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RGB24ToBGR24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YV12ToRGB24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RGB24ToYV12)->Unit(benchmark::kMillisecond);

}  // namespace
