// The colour effects: per-pixel changes of an RGB24 frame in place, the
// frame being one run of width * height pixels (rows of 3 * width bytes),
// except greyscale and invert, whose rows are padded to a multiple of 4
// bytes and which go through the caller's scratch.
//
// Contrast, lightness, darkness, saturation and the two noise effects take
// their vector path when the width is a multiple of 4 (a remainder that
// keeps the dividend's sign), their scalar path otherwise; no processor
// feature is tested. A width or height below 1, or a null frame, changes
// nothing in every effect.
#include "frame/colour_effects.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "common/checks.h"
#include "frame/colour_rules.h"
#include "frame/frame.h"
#include "frame/layout.h"
#include "frame/perf_counter.h"
#include "frame/random.h"
#include "frame/region.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk, EffectContrastSimd);
FK_SIMD_TABLE(fk, EffectLightnessSimd);
FK_SIMD_TABLE(fk, EffectDarknessSimd);
FK_SIMD_TABLE(fk, LightenBytes);
FK_SIMD_TABLE(fk, DarkenBytes);
FK_SIMD_TABLE(fk, MaskPixelBytes);
FK_SIMD_TABLE(fk, BandFilterPixels);
FK_SIMD_TABLE(fk, PosterizeBytes);
FK_SIMD_TABLE(fk, SolarizePixels);
FK_SIMD_TABLE(fk, InvertIntoScratch);

// Saturation and the noise effects need SSE4.1, which the library requires:
// the levels below it run the SSE4.1 build, AVX and AVX2 their own (the same
// bytes, with the wider registers at AVX2).
namespace sse41 = fk::simd::sse41;
namespace avx = fk::simd::avx;
namespace avx2 = fk::simd::avx2;
FK_TABLE(fk, EffectSaturationSimd, sse41::EffectSaturationSimd, sse41::EffectSaturationSimd,
         sse41::EffectSaturationSimd, sse41::EffectSaturationSimd, sse41::EffectSaturationSimd,
         avx::EffectSaturationSimd, avx2::EffectSaturationSimd);
FK_TABLE(fk, EffectColorNoiseSimd, sse41::EffectColorNoiseSimd, sse41::EffectColorNoiseSimd,
         sse41::EffectColorNoiseSimd, sse41::EffectColorNoiseSimd, sse41::EffectColorNoiseSimd,
         avx::EffectColorNoiseSimd, avx2::EffectColorNoiseSimd);
FK_TABLE(fk, EffectMonoNoiseSimd, sse41::EffectMonoNoiseSimd, sse41::EffectMonoNoiseSimd,
         sse41::EffectMonoNoiseSimd, sse41::EffectMonoNoiseSimd, sse41::EffectMonoNoiseSimd,
         avx::EffectMonoNoiseSimd, avx2::EffectMonoNoiseSimd);
FK_TABLE(fk, SimdNoiseBytes, sse41::SimdNoiseBytes, sse41::SimdNoiseBytes, sse41::SimdNoiseBytes,
         sse41::SimdNoiseBytes, sse41::SimdNoiseBytes, avx::SimdNoiseBytes, avx2::SimdNoiseBytes);

namespace fk {
namespace {

bool HasPixels(const uint8_t* frame, int32_t width, int32_t height) {
  return frame != nullptr && width >= 1 && height >= 1;
}

int64_t PixelCount(int32_t width, int32_t height) { return int64_t(width) * height; }

bool VectorWidth(int32_t width) { return width % 4 == 0; }

// Amount -1 would make the noise draws divide by 0; it is taken as 0.
int32_t NoiseAmount(int32_t amount) { return amount == -1 ? 0 : amount; }

// Every byte through a rule of the byte alone.
template <typename Rule>
void MapEveryByte(uint8_t* frame, int64_t bytes, Rule rule) {
  uint8_t table[256];
  for (int v = 0; v < 256; ++v) table[v] = rule(uint8_t(v));
  for (int64_t i = 0; i < bytes; ++i) frame[i] = table[frame[i]];
}

// The vector or the scalar path of an effect, by width.
template <typename Vector, typename Scalar>
void ByWidth(const Vector& vector, Scalar scalar, uint8_t* frame, int32_t width, int32_t height,
             int32_t amount) {
  if (VectorWidth(width))
    vector(frame, width, height, amount);
  else
    scalar(frame, width, height, amount);
}

// The integer forms of the vector blocks' single-precision steps give the
// same value for every input.
constexpr bool IntegerStepsMatchTheFloatRules() {
  for (int32_t a = 1; a <= 255; ++a)
    for (int32_t x = 0; x <= 255; ++x)
      if (ToneStep(x, a) != ToneStepFloat(x, a)) return false;
  for (int32_t sum = 0; sum <= 3 * 255; ++sum)
    if (Mean(sum) != MeanFloat(sum)) return false;
  return true;
}
static_assert(IntegerStepsMatchTheFloatRules());

// A byte lies within kMaxDeviation of its pixel's rounded mean, whatever the
// other two bytes (the saturation blocks check their 16-bit product there).
constexpr bool DeviationsFromTheMeanAreBounded() {
  for (int32_t v = 0; v <= 255; ++v)
    for (int32_t others = 0; others <= 2 * 255; ++others) {
      const int32_t d = v - Mean(v + others);
      if (d < -kMaxDeviation || d > kMaxDeviation) return false;
    }
  return true;
}
static_assert(DeviationsFromTheMeanAreBounded());

std::atomic<uint32_t> simdNoiseState[4];

// Greyscale runs its image steps over strips of rows of about this many
// frame bytes, so that the scratch rows the first step writes are still in
// the first-level cache for the second; both steps succeed on every strip,
// so the result is the one of whole-frame steps.
constexpr int32_t kStripBytes = 8 << 10;

template <typename Fn>
void ForEachStrip(int32_t height, int32_t rowBytes, Fn fn) {
  const int32_t rows = std::max<int32_t>(1, kStripBytes / std::max<int32_t>(rowBytes, 1));
  for (int32_t y = 0; y < height; y += rows) fn(y, std::min(rows, height - y));
}

// Whether the bytes [a, a + aBytes) and [b, b + bBytes) meet.
bool Overlap(const uint8_t* a, int64_t aBytes, const uint8_t* b, int64_t bBytes) {
  const uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y + uint64_t(bBytes) && y < x + uint64_t(aBytes);
}

constexpr float kGreyCoefficients[3] = {0.114f, 0.587f, 0.299f};
constexpr uint8_t kWhite[3] = {255, 255, 255};

}  // namespace

SimdNoiseLanes LoadSimdNoiseState() {
  SimdNoiseLanes lanes;
  for (int i = 0; i < 4; ++i) lanes.s[i] = simdNoiseState[i].load(std::memory_order_relaxed);
  return lanes;
}

void StoreSimdNoiseState(const SimdNoiseLanes& lanes) {
  for (int i = 0; i < 4; ++i) simdNoiseState[i].store(lanes.s[i], std::memory_order_relaxed);
}

void ResetSimdNoiseStateForTesting() { StoreSimdNoiseState(SimdNoiseLanes{}); }

// ---- scalar paths ---------------------------------------------------------

void EffectContrastScalar(uint8_t* frame, int64_t pixelCount, int32_t contrast) {
  if (frame == nullptr || pixelCount < 1 || contrast == 0) return;
  const double factor = ContrastFactor(contrast);
  MapEveryByte(frame, 3 * pixelCount, [&](uint8_t v) { return ContrastByte(v, factor); });
}

void EffectLightnessScalar(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  if (HasPixels(frame, width, height) && amount >= 1)
    LightenBytes(frame, 3 * PixelCount(width, height), ToneAmount(amount));
}

void EffectDarknessScalar(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  if (HasPixels(frame, width, height) && amount >= 1)
    DarkenBytes(frame, 3 * PixelCount(width, height), ToneAmount(amount));
}

void EffectSaturationScalar(uint8_t* frame, int32_t width, int32_t height, int32_t saturation) {
  if (!HasPixels(frame, width, height) || saturation == 255) return;
  const int64_t pixels = PixelCount(width, height);
  for (int64_t i = 0; i < pixels; ++i) SaturatePixel(frame + 3 * i, saturation);
}

// One draw per byte, red, green, blue of each pixel; the sum wraps.
void EffectColorNoiseScalar(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  if (!HasPixels(frame, width, height) || amount == 0) return;
  const int32_t half = amount / 2;
  const int64_t pixels = PixelCount(width, height);
  RandSequence draws{ThreadRandState()};
  for (int64_t i = 0; i < pixels; ++i)
    for (int k = 2; k >= 0; --k) {
      uint8_t& v = frame[3 * i + k];
      v = uint8_t(v + NoiseDraw(draws.Next(), amount, half));
    }
  ThreadSrand(draws.state);
}

// One draw per pixel, added to its three bytes.
void EffectMonoNoiseScalar(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  if (!HasPixels(frame, width, height) || amount == 0) return;
  const int32_t half = amount / 2;
  const int64_t pixels = PixelCount(width, height);
  RandSequence draws{ThreadRandState()};
  for (int64_t i = 0; i < pixels; ++i) {
    const int64_t noise = NoiseDraw(draws.Next(), amount, half);
    for (int k = 2; k >= 0; --k) frame[3 * i + k] = uint8_t(frame[3 * i + k] + noise);
  }
  ThreadSrand(draws.state);
}

}  // namespace fk

using namespace fk;

extern "C" {

FK_API void EffectContrast(uint8_t* frame, int32_t width, int32_t height, int32_t contrast) {
  if (!HasPixels(frame, width, height)) return;
  const int64_t pixels = PixelCount(width, height);
  if (VectorWidth(width))
    EffectContrastSimd(frame, pixels, contrast);
  else
    EffectContrastScalar(frame, pixels, contrast);
}

FK_API void EffectLightness(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  ByWidth(EffectLightnessSimd, EffectLightnessScalar, frame, width, height, amount);
}

FK_API void EffectDarkness(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  ByWidth(EffectDarknessSimd, EffectDarknessScalar, frame, width, height, amount);
}

FK_API void EffectSaturation(uint8_t* frame, int32_t width, int32_t height, int32_t saturation) {
  ByWidth(EffectSaturationSimd, EffectSaturationScalar, frame, width, height, saturation);
}

FK_API void EffectColorNoise(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  ByWidth(EffectColorNoiseSimd, EffectColorNoiseScalar, frame, width, height, NoiseAmount(amount));
}

FK_API void EffectMonoNoise(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  ByWidth(EffectMonoNoiseSimd, EffectMonoNoiseScalar, frame, width, height, NoiseAmount(amount));
}

FK_API void EffectBlue(uint8_t* frame, int32_t width, int32_t height) {
  static constexpr uint8_t kKeep[3] = {0xFF, 0, 0};
  if (HasPixels(frame, width, height)) MaskPixelBytes(frame, PixelCount(width, height), kKeep);
}

FK_API void EffectGreen(uint8_t* frame, int32_t width, int32_t height) {
  static constexpr uint8_t kKeep[3] = {0, 0xFF, 0};
  if (HasPixels(frame, width, height)) MaskPixelBytes(frame, PixelCount(width, height), kKeep);
}

FK_API void EffectRed(uint8_t* frame, int32_t width, int32_t height) {
  static constexpr uint8_t kKeep[3] = {0, 0, 0xFF};
  if (HasPixels(frame, width, height)) MaskPixelBytes(frame, PixelCount(width, height), kKeep);
}

FK_API void EffectFilterBlue(uint8_t* frame, int32_t width, int32_t height, uint8_t lower, uint8_t upper) {
  if (HasPixels(frame, width, height)) BandFilterPixels(frame, PixelCount(width, height), 0, lower, upper);
}

FK_API void EffectFilterGreen(uint8_t* frame, int32_t width, int32_t height, uint8_t lower, uint8_t upper) {
  if (HasPixels(frame, width, height)) BandFilterPixels(frame, PixelCount(width, height), 1, lower, upper);
}

FK_API void EffectFilterRed(uint8_t* frame, int32_t width, int32_t height, uint8_t lower, uint8_t upper) {
  if (HasPixels(frame, width, height)) BandFilterPixels(frame, PixelCount(width, height), 2, lower, upper);
}

FK_API IppStatus EffectGreyscale(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch) {
  const std::optional<int32_t> step = CheckedAlignedStride(width, kRgb24Bytes);
  if (!step) return UnaddressableSize(frame, scratch);
  const IppiSize size{width, height};
  if (frame == nullptr || scratch == nullptr || EmptySize(size)) {
    ipp::ippiColorToGray_8u_C3C1R(frame, *step, scratch, width, size, kGreyCoefficients);
    return ipp::ippiDup_8u_C1C3R(scratch, width, frame, *step, size);
  }
  ForEachStrip(height, *step, [&](int32_t y, int32_t rows) {
    uint8_t* rgb = frame + int64_t(y) * *step;
    uint8_t* grey = scratch + int64_t(y) * width;
    ipp::ippiColorToGray_8u_C3C1R(rgb, *step, grey, width, IppiSize{width, rows}, kGreyCoefficients);
    ipp::ippiDup_8u_C1C3R(grey, width, rgb, *step, IppiSize{width, rows});
  });
  return ippStsNoErr;
}

FK_API IppStatus EffectInvert(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch) {
  const std::optional<int32_t> step = CheckedAlignedStride(width, kRgb24Bytes);
  if (!step) return UnaddressableSize(frame, scratch);
  const int32_t scratchStep = PackedStride(kRgb24Bytes * width);
  const IppiSize size{width, height};
  // Where a step fails, or the scratch shares bytes with the frame, the three
  // steps run as they stand; otherwise every step succeeds and one pass
  // leaves what they would.
  if (frame == nullptr || scratch == nullptr || EmptySize(size) ||
      Overlap(frame, int64_t(*step) * (height - 1) + scratchStep, scratch, int64_t(scratchStep) * height)) {
    ipp::ippiSet_8u_C3R(kWhite, scratch, scratchStep, size);
    ipp::ippiSub_8u_C3IRSfs(frame, *step, scratch, scratchStep, size, 0);
    return ipp::ippiCopy_8u_C3R(scratch, scratchStep, frame, *step, size);
  }
  InvertIntoScratch(frame, *step, scratch, scratchStep, width, height);
  return ippStsNoErr;
}

FK_API void EffectPosterize(uint8_t* frame, int32_t width, int32_t height, int32_t level) {
  if (HasPixels(frame, width, height) && level != 0)
    PosterizeBytes(frame, 3 * PixelCount(width, height), level);
}

FK_API void EffectSolorize(uint8_t* frame, int32_t width, int32_t height, int32_t threshold) {
  if (HasPixels(frame, width, height) && threshold != 0)
    SolarizePixels(frame, PixelCount(width, height), threshold);
}

FK_API void EffectFadeInOut(uint8_t* frame, int32_t width, int32_t height, int64_t start, int64_t end,
                            int64_t position, int32_t fadeIn) {
  // The differences wrap as the processor subtracts.
  const auto difference = [](int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); };
  const double r = double(difference(position, start)) / double(difference(end, start));
  const int32_t amount = TruncToInt32((fadeIn == 0 ? r : 1 - r) * 255);
  EffectDarknessScalar(frame, width, height, amount);
}

FK_API int32_t PerfTest(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  int64_t frequency = 0, counter = 0;
  ReadPerformanceFrequency(&frequency);
  ReadPerformanceCounter(&counter);
  for (int pass = 0; pass < 50; ++pass) EffectLightnessScalar(frame, width, height, amount);
  return ReadPerformanceCounter(&counter);
}

}  // extern "C"
