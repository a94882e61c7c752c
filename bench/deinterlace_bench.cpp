// The deinterlacing exports on a 1920x1080 RGB24 frame next to FFmpeg's
// yadif, bwdif and w3fdif filters run in this process on the same bytes
// (handed to libavfilter as one 5760x1080 gray plane, the view our filters
// take), one thread each. Every export's benchmark reports its speed relative
// to each peer as counters: peer time / our time, above 1 when ours is faster.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "framekit.h"
#include "support/bench_support.h"

namespace {

using fk::bench::kHeight;
using fk::bench::kWidth;
constexpr int kPlaneWidth = 3 * kWidth;
constexpr size_t kFrameBytes = size_t(kPlaneWidth) * kHeight;

// Three consecutive frames of moving gradients with a little noise, so that
// the motion-adaptive filters see every kind of byte.
const std::array<std::vector<uint8_t>, 3>& Frames() {
  static const std::array<std::vector<uint8_t>, 3> frames = [] {
    std::array<std::vector<uint8_t>, 3> f;
    std::mt19937 gen(7);
    for (int t = 0; t < 3; ++t) {
      f[size_t(t)].resize(kFrameBytes);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kPlaneWidth; ++x) {
          const int shift = (y & 1) ? 6 * t : 0;  // the odd field moves
          const int v = ((x / 3 + shift) * 2 + y) % 256 + int(gen() % 9) - 4;
          f[size_t(t)][size_t(y) * kPlaneWidth + size_t(x)] = uint8_t(std::clamp(v, 0, 255));
        }
    }
    return f;
  }();
  return frames;
}

// ---- peers --------------------------------------------------------------------
// One output frame per input frame from every peer, all lines deinterlaced.
std::string PeerOptions(const std::string& name) { return name == "w3fdif" ? "mode=frame" : "mode=send_frame"; }

class PeerGraph {
 public:
  explicit PeerGraph(const std::string& filter) {
    const std::string options = PeerOptions(filter);
    graph_ = avfilter_graph_alloc();
    if (graph_ == nullptr) throw std::runtime_error("graph");
    graph_->nb_threads = 1;
    const std::string args = "video_size=" + std::to_string(kPlaneWidth) + "x" + std::to_string(kHeight) +
                             ":pix_fmt=gray:time_base=1/25:pixel_aspect=1/1";
    AVFilterContext* filt = nullptr;
    if (avfilter_graph_create_filter(&src_, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr, graph_) < 0 ||
        avfilter_graph_create_filter(&filt, avfilter_get_by_name(filter.c_str()), "deint", options.c_str(), nullptr,
                                     graph_) < 0 ||
        avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_) < 0 ||
        avfilter_link(src_, 0, filt, 0) < 0 || avfilter_link(filt, 0, sink_, 0) < 0 ||
        avfilter_graph_config(graph_, nullptr) < 0)
      throw std::runtime_error("cannot build the " + filter + " graph");
    for (int i = 0; i < 3; ++i) {
      AVFrame* f = av_frame_alloc();
      f->format = AV_PIX_FMT_GRAY8;
      f->width = kPlaneWidth;
      f->height = kHeight;
      f->interlaced_frame = 1;
      f->top_field_first = 1;
      av_frame_get_buffer(f, 64);
      av_image_copy_plane(f->data[0], f->linesize[0], Frames()[size_t(i)].data(), kPlaneWidth, kPlaneWidth, kHeight);
      in_[size_t(i)] = f;
    }
    out_ = av_frame_alloc();
    // Fill the filter's window of frames.
    for (int i = 0; i < 3; ++i) Step();
  }
  ~PeerGraph() {
    for (AVFrame* f : in_) av_frame_free(&f);
    av_frame_free(&out_);
    avfilter_graph_free(&graph_);
  }
  PeerGraph(const PeerGraph&) = delete;
  PeerGraph& operator=(const PeerGraph&) = delete;

  // Pushes the next frame and takes every frame that comes out.
  int Step() {
    AVFrame* f = in_[size_t(pts_ % 3)];
    f->pts = pts_++;
    if (av_buffersrc_add_frame_flags(src_, f, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) throw std::runtime_error("push");
    int taken = 0;
    while (av_buffersink_get_frame(sink_, out_) >= 0) {
      benchmark::DoNotOptimize(out_->data[0][0]);
      av_frame_unref(out_);
      ++taken;
    }
    return taken;
  }

 private:
  AVFilterGraph* graph_ = nullptr;
  AVFilterContext* src_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  std::array<AVFrame*, 3> in_{};
  AVFrame* out_ = nullptr;
  int64_t pts_ = 0;
};

double Seconds(const std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Median seconds per frame of one peer, measured once.
double PeerSeconds(const std::string& name) {
  static std::map<std::string, double> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  PeerGraph graph(name);
  for (int i = 0; i < 10; ++i) graph.Step();  // warm the frame pools and caches
  std::vector<double> times;
  for (int i = 0; i < 41; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    graph.Step();
    times.push_back(Seconds(std::chrono::steady_clock::now() - t0));
  }
  std::nth_element(times.begin(), times.begin() + 20, times.end());
  return cache[name] = times[20];
}

void BM_Peer(benchmark::State& state, const char* name) {
  PeerGraph graph(name);
  for (auto _ : state) graph.Step();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK_CAPTURE(BM_Peer, yadif, "yadif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, bwdif, "bwdif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, w3fdif, "w3fdif")->Unit(benchmark::kMillisecond);

// ---- ours -----------------------------------------------------------------------
// Times `body` per iteration and reports peer time / our time per peer.
template <typename Body>
void TimeAgainstPeers(benchmark::State& state, Body body) {
  fk::bench::EnsureInit();
  const double yadif = PeerSeconds("yadif"), bwdif = PeerSeconds("bwdif"), w3fdif = PeerSeconds("w3fdif");
  std::vector<double> times;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    times.push_back(Seconds(std::chrono::steady_clock::now() - t0));
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  const double ours = times[times.size() / 2];
  state.counters["x_yadif"] = yadif / ours;
  state.counters["x_bwdif"] = bwdif / ours;
  state.counters["x_w3fdif"] = w3fdif / ours;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

void BM_EffectDeinterlaceCAVT(benchmark::State& state) {
  std::vector<uint8_t> frame = Frames()[1], scratch(kFrameBytes);
  TimeAgainstPeers(state, [&] {
    benchmark::DoNotOptimize(EffectDeinterlaceCAVT(frame.data(), kWidth, kHeight, scratch.data(), 64));
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_EffectDeinterlaceCAVT)->Unit(benchmark::kMillisecond);

void BM_EffectDeinterlaceTriangle(benchmark::State& state) {
  std::vector<uint8_t> frame = Frames()[1], scratch(kFrameBytes);
  TimeAgainstPeers(state, [&] {
    benchmark::DoNotOptimize(EffectDeinterlaceTriangle(frame.data(), kWidth, kHeight, scratch.data(), 128));
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_EffectDeinterlaceTriangle)->Unit(benchmark::kMillisecond);

void BM_EffectDeinterlaceBlend(benchmark::State& state) {
  std::array<std::vector<uint8_t>, 3> f = Frames();
  std::vector<uint8_t> dst(kFrameBytes);
  const BlendParams params{{8, 24}, {0.0, 1.0}};
  TimeAgainstPeers(state, [&] {
    benchmark::DoNotOptimize(EffectDeinterlaceBlend(f[2].data(), f[1].data(), f[0].data(), dst.data(), kWidth,
                                                    kHeight, kPlaneWidth, kPlaneWidth, &params));
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_EffectDeinterlaceBlend)->Unit(benchmark::kMillisecond);

}  // namespace
