// The colour effects' scalar paths, taken for widths that are not multiples
// of 4 (their vector paths are declared in frame/frame.h), and the state of
// the vector noise generator. Every worker does nothing for a null frame or
// a width or height below 1.
#pragma once

#include <cstdint>

namespace fk {

void EffectContrastScalar(uint8_t* frame, int64_t pixelCount, int32_t contrast);
void EffectLightnessScalar(uint8_t* frame, int32_t width, int32_t height, int32_t amount);
void EffectDarknessScalar(uint8_t* frame, int32_t width, int32_t height, int32_t amount);
void EffectSaturationScalar(uint8_t* frame, int32_t width, int32_t height, int32_t saturation);
// Amount -1 is taken as 0 by the callers.
void EffectColorNoiseScalar(uint8_t* frame, int32_t width, int32_t height, int32_t amount);
void EffectMonoNoiseScalar(uint8_t* frame, int32_t width, int32_t height, int32_t amount);

// The four 32-bit lanes of the vector noise generator: one instance for the
// whole process, zero at load. The vector noise paths read it once per call
// and store it back once; calls from several threads at a time lose steps
// but never tear a lane.
struct SimdNoiseLanes {
  uint32_t s[4];
};
SimdNoiseLanes LoadSimdNoiseState();
void StoreSimdNoiseState(const SimdNoiseLanes& lanes);
// For tests: back to the state at load. Not exported.
void ResetSimdNoiseStateForTesting();

}  // namespace fk
