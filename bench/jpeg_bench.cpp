// JPEG decoding and encoding of a 1920x1080 frame through our exports next to
// the same work done directly with libjpeg-turbo's libjpeg API, on the same
// data in the same run. Each iteration times both, in alternating order;
// the counters give the mean time of each and our layer's overhead in per
// cent.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framekit.h"
#include "jpeg_reference.h"
#include "stills/libjpeg.h"
#include "support/bench_support.h"

namespace {

using fk::bench::kHeight;
using fk::bench::kWidth;
using Clock = std::chrono::steady_clock;

// A smooth frame with some texture: what a video still looks like to the
// codec, unlike noise.
std::vector<uint8_t> StillFrame() {
  std::vector<uint8_t> f(size_t(kWidth) * kHeight * 3);
  // Only the low three bits are used below, which adds 0 to 7 to each byte.
  const std::vector<uint8_t> noise = fk::bench::PatternFrame(f.size(), 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = (size_t(y) * kWidth + x) * 3;
      f[i] = uint8_t(x * 255 / kWidth + (noise[i] & 7));
      f[i + 1] = uint8_t(y * 255 / kHeight + (noise[i + 1] & 7));
      // A checkerboard of 40-pixel squares, 60 or 180 before the noise, which gives the codec hard
      // edges next to the two gradients.
      f[i + 2] = uint8_t(((x / 40 + y / 40) & 1) * 120 + 60 + (noise[i + 2] & 7));
    }
  return f;
}

struct Errors {
  // Must stay the first member: cinfo->err points to it, and ErrorExit casts that pointer back to
  // Errors.
  jpeg_error_mgr pub;
  std::jmp_buf back;
};
// libjpeg requires that this handler doesn't return. The jump lands in LibraryDecode's setjmp,
// which then sees 1.
void ErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->back, 1); }

// libjpeg-turbo directly: the same output colour space, one row per call.
bool LibraryDecode(const std::vector<uint8_t>& jpeg, uint8_t* dst) {
  jpeg_decompress_struct cinfo;
  Errors err;
  cinfo.err = jpeg_std_error(&err.pub);
  // Set after jpeg_std_error, which fills in all the handlers and would overwrite it.
  err.pub.error_exit = ErrorExit;
  if (setjmp(err.back)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // The stream is read in place, so jpeg must stay alive until decoding ends.
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Has to come between these two calls: reading the header sets a default colour space, and
  // starting the decompression fixes it.
  cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  // The output fields are valid only after jpeg_start_decompress. For this frame a row is 1920 * 3
  // = 5760 bytes.
  const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = dst + size_t(cinfo.output_scanline) * rowBytes;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

template <typename Ours, typename Library>
void Paired(benchmark::State& state, Ours ours, Library library) {
  double oursSeconds = 0, librarySeconds = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double t[2];
    for (int k = 0; k < 2; ++k) {
      // True for k = 0 when ours goes first and for k = 1 when it goes second, so each side runs
      // exactly once per iteration.
      const bool runOurs = (k == 0) == oursFirst;
      const auto start = Clock::now();
      if (runOurs)
        ours();
      else
        library();
      benchmark::ClobberMemory();
      t[runOurs ? 0 : 1] = std::chrono::duration<double>(Clock::now() - start).count();
    }
    oursSeconds += t[0];
    librarySeconds += t[1];
    oursFirst = !oursFirst;
    // Only our time is reported to the library, which therefore picks the iteration count by it.
    state.SetIterationTime(t[0]);
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = 1e3 * oursSeconds / n;
  state.counters["libjpeg_ms"] = 1e3 * librarySeconds / n;
  // Ours at 11 ms against 10 ms gives 10; a negative value means ours was faster.
  state.counters["overhead_pct"] = 100.0 * (oursSeconds / librarySeconds - 1.0);
}

void BM_JpegDecode1080p(benchmark::State& state) {
  const std::vector<uint8_t> frame = StillFrame();
  std::vector<uint8_t> jpeg(frame.size());
  // Holds the buffer's capacity on the way in and the stream's length on the way out.
  uint32_t size = uint32_t(jpeg.size());
  if (JPEGDataEncodeFromRGB(frame.data(), 0, 0, kWidth, kHeight, jpeg.data(), &size, true) != 0) {
    state.SkipWithError("encode failed");
    return;
  }
  jpeg.resize(size);
  std::vector<uint8_t> a(frame.size()), b(frame.size());
  Paired(
      state,
      [&] {
        if (JPEGDataDecodeToRGB(jpeg.data(), uint32_t(jpeg.size()), a.data(), int32_t(a.size()), 1) != 0)
          std::abort();
      },
      [&] {
        if (!LibraryDecode(jpeg, b.data())) std::abort();
      });
  // Checks the last iteration's pictures byte for byte, so that the times compare equal work.
  if (a != b) state.SkipWithError("outputs differ");
  state.counters["stream_bytes"] = double(jpeg.size());
}
BENCHMARK(BM_JpegDecode1080p)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_JpegEncode1080p(benchmark::State& state) {
  const std::vector<uint8_t> frame = StillFrame();
  std::vector<uint8_t> a(frame.size()), b;
  uint32_t oursSize = 0;
  Paired(
      state,
      [&] {
        oursSize = uint32_t(a.size());
        if (JPEGDataEncodeFromRGB(frame.data(), 0, 0, kWidth, kHeight, a.data(), &oursSize, true) != 0)
          std::abort();
      },
      // The library's own stream, copied out of its buffer as a host
      // receiving the bytes needs it.
      [&] { b = fk::reference::EncodeJpeg(frame.data(), kWidth, kHeight, 3, JCS_EXT_BGR, -1); });
  if (oursSize != b.size() || std::memcmp(a.data(), b.data(), oursSize) != 0)
    state.SkipWithError("streams differ");
}
BENCHMARK(BM_JpegEncode1080p)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
