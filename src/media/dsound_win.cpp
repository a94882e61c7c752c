// The DirectSound effect setters. Each hands a copy of the caller's
// parameter structure to the effect's SetAllParameters, the first method
// after IUnknown's, and returns its HRESULT.
#include "framekit.h"

namespace fk::media {
namespace {

// The structures cross the export boundary by value: their sizes are part of
// the interface.
static_assert(sizeof(DSFXChorus) == 28 && sizeof(DSFXFlanger) == 28);
static_assert(sizeof(DSFXEcho) == 20 && sizeof(DSFXDistortion) == 20);
static_assert(sizeof(DSFXCompressor) == 24 && sizeof(DSFXGargle) == 8);
static_assert(sizeof(DSFXI3DL2Reverb) == 48 && sizeof(DSFXParamEq) == 12 && sizeof(DSFXWavesReverb) == 16);

template <class Effect, class Params>
HRESULT SetAllEffectParameters(Effect* effect, const Params& params) noexcept {
  if (effect == nullptr) return E_POINTER;
  Params copy = params;
  // The effect is the host's object; whatever it throws stays here.
  try {
    return effect->SetAllParameters(&copy);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace
}  // namespace fk::media

extern "C" {

using fk::media::SetAllEffectParameters;

FK_API HRESULT DirectSoundChorusSet(IDirectSoundFXChorus* effect, DSFXChorus params) {
  return SetAllEffectParameters(effect, params);
}

FK_API HRESULT DirectSoundEchoSet(IDirectSoundFXEcho* effect, DSFXEcho params) {
  return SetAllEffectParameters(effect, params);
}

// The flanger's structure and SetAllParameters have the chorus's layout and
// place, and the distortion's the echo's: each is the other's setter under a
// second name, one function.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattribute-alias"
FK_API HRESULT DirectSoundFlangerSet(IDirectSoundFXFlanger* effect, DSFXFlanger params)
    __attribute__((alias("DirectSoundChorusSet")));
FK_API HRESULT DirectSoundDistortionSet(IDirectSoundFXDistortion* effect, DSFXDistortion params)
    __attribute__((alias("DirectSoundEchoSet")));
#pragma GCC diagnostic pop

FK_API HRESULT DirectSoundCompressorSet(IDirectSoundFXCompressor* effect, DSFXCompressor params) {
  return SetAllEffectParameters(effect, params);
}

FK_API HRESULT DirectSoundGargleSet(IDirectSoundFXGargle* effect, DSFXGargle params) {
  return SetAllEffectParameters(effect, params);
}

FK_API HRESULT DirectSoundI3DL2ReverbSet(IDirectSoundFXI3DL2Reverb* effect, DSFXI3DL2Reverb params) {
  return SetAllEffectParameters(effect, params);
}

FK_API HRESULT DirectSoundParamEQSet(IDirectSoundFXParamEq* effect, DSFXParamEq params) {
  return SetAllEffectParameters(effect, params);
}

FK_API HRESULT DirectSoundWavesReverbSet(IDirectSoundFXWavesReverb* effect, DSFXWavesReverb params) {
  return SetAllEffectParameters(effect, params);
}

}  // extern "C"
