// Denoising at 1920x1080: EffectDenoiseCAST, EffectDenoiseSNR,
// EffectDenoiseAdaptive and EffectDenoiseMosquito next to FFmpeg's hqdn3d
// and atadenoise and its pp7 deblocking filter (libavfilter, one thread, a
// buffer -> filter -> buffersink graph built in-process) on the same frames. The
// FFmpeg filters get the frame's three channels as the three planes of a
// 4:4:4 frame, the same bytes as our packed plane. BM_DenoiseRatios, run
// last, reports each of ours against each of theirs as time(ours) /
// time(theirs), <ours>_x_<theirs>: below 1 means ours is faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "framekit.h"
#include "support/bench_support.h"

namespace {

using fk::bench::kHeight;
using fk::bench::kWidth;

// Packed frames with 3 bytes per pixel and no row padding: 6220800 bytes at 1920x1080.
constexpr size_t kFrameBytes = size_t(3) * kWidth * kHeight;

// Three consecutive frames of a scene: smooth shading with camera noise, and
// a square that moves between them.
struct Scene {
  std::vector<uint8_t> previous, current, next;
  Scene() : previous(kFrameBytes), current(kFrameBytes), next(kFrameBytes) {
    std::mt19937 gen(5);
    auto paint = [&](std::vector<uint8_t>& f, int shift) {
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          for (int c = 0; c < 3; ++c) {
            int v = 60 + (x * (c + 1)) / 24 + y / 12;
            if (x >= 600 + shift && x < 1000 + shift && y >= 300 && y < 700) v = 200 - c * 30;
            v += int(gen() % 13) - 6;
            f[(size_t(y) * kWidth + x) * 3 + c] = uint8_t(std::clamp(v, 0, 255));
          }
    };
    paint(previous, 0);
    paint(current, 24);
    paint(next, 48);
  }
};
const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

// Mean seconds per iteration by filter name. It outlives the single benchmarks so that
// BM_DenoiseRatios can read what the others left.
std::map<std::string, double>& Timings() {
  static std::map<std::string, double> t;
  return t;
}
void Record(benchmark::State& state, const char* name, double seconds) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
  // The library may call a benchmark several times with growing iteration counts; each call
  // overwrites the entry, so the last run counts. The test avoids a division by zero.
  if (state.iterations() > 0) Timings()[name] = seconds / double(state.iterations());
}

// Times call(buffer) per iteration. The in-place denoisers start each
// iteration from a fresh copy of the current frame, untimed; the others
// write the buffer as their destination.
template <typename Call>
void TimeCalls(benchmark::State& state, const char* name, bool inPlace, Call call) {
  fk::bench::EnsureInit();
  std::vector<uint8_t> frame(kFrameBytes);
  double seconds = 0;
  for (auto _ : state) {
    if (inPlace) {
      state.PauseTiming();
      std::memcpy(frame.data(), TheScene().current.data(), kFrameBytes);
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    call(frame.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  Record(state, name, seconds);
}

void BM_EffectDenoiseCAST(benchmark::State& state) {
  TimeCalls(state, "CAST", true, [](uint8_t* f) {
    EffectDenoiseCAST(f, TheScene().previous.data(), kWidth, kHeight, 3 * kWidth, DenoiseCASTReserved{});
  });
}
void BM_EffectDenoiseSNR(benchmark::State& state) {
  TimeCalls(state, "SNR", true, [](uint8_t* f) { EffectDenoiseSNR(f, kWidth, kHeight, nullptr, 12); });
}

void BM_EffectDenoiseAdaptive(benchmark::State& state) {
  TimeCalls(state, "Adaptive", false, [](uint8_t* d) {
    const Scene& s = TheScene();
    EffectDenoiseAdaptive(s.next.data(), s.current.data(), s.previous.data(), d, kWidth, kHeight, 3 * kWidth,
                          3 * kWidth, 10, 3);
  });
}
void BM_EffectDenoiseMosquito(benchmark::State& state) {
  TimeCalls(state, "Mosquito", false, [](uint8_t* d) {
    const Scene& s = TheScene();
    EffectDenoiseMosquito(s.current.data(), s.previous.data(), nullptr, d, kWidth, kHeight, 3 * kWidth,
                          3 * kWidth);
  });
}

// ---- FFmpeg --------------------------------------------------------------------

class AvGraph {
 public:
  AvGraph(const char* filter, const char* options) {
    graph_ = avfilter_graph_alloc();
    graph_->nb_threads = 1;
    const std::string args = "video_size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             ":pix_fmt=" + std::to_string(int(AV_PIX_FMT_YUV444P)) + ":time_base=1/25:pixel_aspect=1/1";
    AVFilterContext* f = nullptr;
    ok_ = avfilter_graph_create_filter(&src_, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr, graph_) >= 0 &&
          avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_) >= 0 &&
          avfilter_graph_create_filter(&f, avfilter_get_by_name(filter), "denoise", options, nullptr, graph_) >= 0;
    if (ok_) {
      const enum AVPixelFormat formats[] = {AV_PIX_FMT_YUV444P, AV_PIX_FMT_NONE};
      ok_ = av_opt_set_int_list(sink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) >= 0 &&
            avfilter_link(src_, 0, f, 0) >= 0 && avfilter_link(f, 0, sink_, 0) >= 0 &&
            avfilter_graph_config(graph_, nullptr) >= 0 && graph_->nb_filters == 3;  // no conversion inserted
    }
    out_ = av_frame_alloc();
    for (int i = 0; i < 2; ++i) frames_[i] = Planar(i == 0 ? TheScene().previous : TheScene().current);
  }
  ~AvGraph() {
    av_frame_free(&out_);
    for (AVFrame*& f : frames_) av_frame_free(&f);
    avfilter_graph_free(&graph_);
  }
  bool ok() const { return ok_; }

  // Feeds the next frame (the two frames alternate) and takes what comes out.
  bool Step() {
    // Even steps send the previous frame and odd ones the current, while pts keeps rising even
    // though the pictures repeat.
    AVFrame* in = frames_[next_ % 2];
    in->pts = next_++;
    // KEEP_REF leaves our reference in place; without it the source would take over the frame and
    // it could not be sent again.
    if (av_buffersrc_add_frame_flags(src_, in, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) return false;
    const int r = av_buffersink_get_frame(sink_, out_);
    if (r >= 0) av_frame_unref(out_);
    // EAGAIN means the filter wants more input before it can deliver, as a temporal filter does at
    // the start, so it isn't a failure.
    return r >= 0 || r == AVERROR(EAGAIN);
  }

 private:
  static AVFrame* Planar(const std::vector<uint8_t>& packed) {
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV444P;
    f->width = kWidth;
    f->height = kHeight;
    av_frame_get_buffer(f, 64);
    // Channel c goes to plane c. Rows are addressed by linesize, which may exceed the width
    // because of alignment. For y = 1, x = 2, c = 1 the source index is 1922 * 3 + 1 = 5767.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) f->data[c][size_t(y) * f->linesize[c] + x] = packed[(size_t(y) * kWidth + x) * 3 + c];
    return f;
  }
  AVFilterGraph* graph_ = nullptr;
  AVFilterContext *src_ = nullptr, *sink_ = nullptr;
  AVFrame* frames_[2] = {};
  AVFrame* out_ = nullptr;
  int64_t next_ = 0;
  bool ok_ = false;
};

void TimeFfmpeg(benchmark::State& state, const char* filter, const char* name, const char* options = nullptr) {
  av_log_set_level(AV_LOG_ERROR);
  AvGraph g(filter, options);
  if (!g.ok()) {
    state.SkipWithError("filter graph not available");
    return;
  }
  for (int i = 0; i < 12; ++i) g.Step();  // fill the temporal windows
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!g.Step()) {
      state.SkipWithError("filter failed");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Record(state, name, seconds);
}

void BM_FFmpegHqdn3d(benchmark::State& state) { TimeFfmpeg(state, "hqdn3d", "hqdn3d"); }
void BM_FFmpegAtadenoise(benchmark::State& state) { TimeFfmpeg(state, "atadenoise", "atadenoise"); }
// The frames carry no quantiser table: pp7 deblocks with a fixed one.
void BM_FFmpegPp7(benchmark::State& state) { TimeFfmpeg(state, "pp7", "pp7", "qp=8"); }

void BM_DenoiseRatios(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Timings().size());
  const auto& t = Timings();
  for (const char* ours : {"CAST", "SNR", "Adaptive", "Mosquito"})
    for (const char* theirs : {"hqdn3d", "atadenoise", "pp7"})
      if (t.count(ours) && t.count(theirs))
        state.counters[std::string(ours) + "_x_" + theirs] = t.at(ours) / t.at(theirs);
  for (const auto& [name, seconds] : t) state.counters[name + "_ms"] = seconds * 1e3;
}

BENCHMARK(BM_EffectDenoiseCAST)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EffectDenoiseSNR)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EffectDenoiseAdaptive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EffectDenoiseMosquito)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpegHqdn3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpegAtadenoise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpegPp7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DenoiseRatios)->Iterations(1);

}  // namespace
