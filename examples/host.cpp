// Example host: loads framekit by name, resolves its exports by name, calls
// Init and converts a generated 1920x1080 frame RGB24 -> YUY2 -> RGB24 and
// RGB24 -> YV12 -> RGB24, printing the dispatch level, statuses and checksums.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dispatch/cpu_features.h"
#include "framekit.h"

#if defined(_WIN32)
#include <windows.h>
using Module = HMODULE;
static Module OpenLibrary() { return LoadLibraryA("framekit.dll"); }
static void* Symbol(Module m, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(m, name));
}
#else
#include <dlfcn.h>
using Module = void*;
static Module OpenLibrary() {
  // RTLD_NOW binds every undefined function here, so an unresolved one fails the load instead of a
  // later call.
  Module m = dlopen("libframekit.so", RTLD_NOW | RTLD_LOCAL);
  if (m == nullptr) std::fprintf(stderr, "%s\n", dlerror());
  return m;
}
static void* Symbol(Module m, const char* name) { return dlsym(m, name); }
#endif

namespace {

using InitFn = IppStatus (*)();
using EncodeFn = IppStatus (*)(uint8_t*, uint8_t*, int32_t, int32_t);
using DecodeFn = IppStatus (*)(const uint8_t*, uint8_t*, int32_t, int32_t);

// FNV-1a over a buffer.
uint64_t Checksum(const std::vector<uint8_t>& v) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The cast is unchecked, so Fn must match the export's declaration in framekit.h. A missing name
// is printed and returned as null, letting main list all missing exports before it exits.
template <typename Fn>
Fn Resolve(Module m, const char* name) {
  auto* p = reinterpret_cast<Fn>(Symbol(m, name));
  if (p == nullptr) std::fprintf(stderr, "missing export %s\n", name);
  return p;
}

}  // namespace

int main() {
  Module lib = OpenLibrary();
  if (lib == nullptr) {
    std::fprintf(stderr, "cannot load framekit\n");
    return 1;
  }
  auto init = Resolve<InitFn>(lib, "Init");
  auto toYuy2 = Resolve<EncodeFn>(lib, "RGB24ToYUY2");
  auto fromYuy2 = Resolve<DecodeFn>(lib, "YUY2ToRGB24");
  auto toYv12 = Resolve<EncodeFn>(lib, "RGB24ToYV12");
  auto fromYv12 = Resolve<DecodeFn>(lib, "YV12ToRGB24");
  if (!init || !toYuy2 || !fromYuy2 || !toYv12 || !fromYv12) return 1;

  // Rounds 3 * w up to a multiple of 4: 5760 stays 5760, while a width of 1921 would turn 5763
  // into 5764.
  const int32_t w = 1920, h = 1080, step = ((3 * w - 1) / 4) * 4 + 4;
  std::vector<uint8_t> frame(size_t(step) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &frame[size_t(y) * step + 3 * size_t(x)];
      // Blue grows from 0 to 255 across the row and green down the frame; red follows the
      // diagonal, wrapping after 255.
      p[0] = uint8_t(x * 255 / (w - 1));
      p[1] = uint8_t(y * 255 / (h - 1));
      p[2] = uint8_t((x + y) & 255);
    }

  // Runs before any conversion because it sets the dispatch level. Its status is printed but kept
  // out of rc, since 20 only means a non-Intel processor.
  const IppStatus initStatus = init();
  std::printf("Init: %d\n", initStatus);
  // Computed by the host itself, not read back from the loaded library.
  std::printf("dispatch level: %d\n", fk::ChooseCpuLevel(fk::ReadCpuFeatures()));
  std::printf("source checksum: %016llx\n", (unsigned long long)Checksum(frame));

  int rc = 0;
  std::vector<uint8_t> src = frame, yuy2(size_t(2) * w * h), back(frame.size());
  IppStatus s1 = toYuy2(src.data(), yuy2.data(), w, h);
  // The encoder reads bottom-up and the decoder flips its result, so back has the same orientation
  // as frame.
  IppStatus s2 = fromYuy2(yuy2.data(), back.data(), w, h);
  std::printf("RGB24ToYUY2: %d  YUY2: %016llx\n", s1, (unsigned long long)Checksum(yuy2));
  std::printf("YUY2ToRGB24: %d  RGB24: %016llx\n", s2, (unsigned long long)Checksum(back));
  // Positive warnings also set bits here, so they too make the exit code 1.
  rc |= s1 | s2;

  // The first encode left src upside down; without this copy the YV12 pass would encode a flipped
  // picture.
  src = frame;
  std::vector<uint8_t> yv12(size_t(w) * h * 3 / 2);
  IppStatus s3 = toYv12(src.data(), yv12.data(), w, h);
  IppStatus s4 = fromYv12(yv12.data(), back.data(), w, h);
  std::printf("RGB24ToYV12: %d  YV12: %016llx\n", s3, (unsigned long long)Checksum(yv12));
  std::printf("YV12ToRGB24: %d  RGB24: %016llx\n", s4, (unsigned long long)Checksum(back));
  rc |= s3 | s4;
  return rc == 0 ? 0 : 1;
}
