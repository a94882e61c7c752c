// The effect identifiers are defined here; the library itself needs none.
#include <initguid.h>
// clang-format off
#include <dsound.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "framekit.h"
#include "support/com_fakes.h"
#include "support/dll_win.h"
#include "support/frames.h"

// DirectSound's headers give its effect interfaces no __uuidof.
__CRT_UUID_DECL(IDirectSoundFXGargle, 0xd616f352, 0xd622, 0x11ce, 0xaa, 0xc5, 0x00, 0x20, 0xaf, 0x0b, 0x99,
                0xa3)
__CRT_UUID_DECL(IDirectSoundFXChorus, 0x880842e3, 0x145f, 0x43e6, 0xa9, 0x34, 0xa7, 0x18, 0x06, 0xe5, 0x05,
                0x47)
__CRT_UUID_DECL(IDirectSoundFXFlanger, 0x903e9878, 0x2c92, 0x4072, 0x9b, 0x2c, 0xea, 0x68, 0xf5, 0x39, 0x67,
                0x83)
__CRT_UUID_DECL(IDirectSoundFXEcho, 0x8bd28edf, 0x50db, 0x4e92, 0xa2, 0xbd, 0x44, 0x54, 0x88, 0xd1, 0xed,
                0x42)
__CRT_UUID_DECL(IDirectSoundFXDistortion, 0x8ecf4326, 0x455f, 0x4d8b, 0xbd, 0xa9, 0x8d, 0x5d, 0x3e, 0x9e,
                0x3e, 0x0b)
__CRT_UUID_DECL(IDirectSoundFXCompressor, 0x4bbd1154, 0x62f6, 0x4e2c, 0xa1, 0x5c, 0xd3, 0xb6, 0xc4, 0x17,
                0xf7, 0xa0)
__CRT_UUID_DECL(IDirectSoundFXParamEq, 0xc03ca9fe, 0xfe90, 0x4204, 0x80, 0x78, 0x82, 0x33, 0x4c, 0xd1, 0x77,
                0xda)
__CRT_UUID_DECL(IDirectSoundFXI3DL2Reverb, 0x4b166a6a, 0x0d66, 0x43f3, 0x80, 0xe3, 0xee, 0x62, 0x80, 0xde,
                0xe1, 0xa4)
__CRT_UUID_DECL(IDirectSoundFXWavesReverb, 0x46858c3a, 0x0dc6, 0x45e3, 0xb7, 0x60, 0xd4, 0xee, 0xf1, 0x6c,
                0xb3, 0x25)

namespace fk::test {
namespace {

const auto* const kCom = testing::AddGlobalTestEnvironment(new ComEnvironment);

template <class T>
std::vector<uint8_t> BytesOf(const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  return std::vector<uint8_t>(p, p + sizeof value);
}

// An effect that records what SetAllParameters is handed, then scribbles on
// it: the setter's copy is its own, the caller's must stay as it was.
template <class Effect, class Params>
class RecordingEffect : public ComFake<Effect> {
 public:
  HRESULT STDMETHODCALLTYPE SetAllParameters(const Params* params) override {
    ++calls;
    received = BytesOf(*params);
    std::memset(const_cast<Params*>(params), 0xEE, sizeof(Params));
    if (throws) throw std::runtime_error("effect failed");
    return result;
  }
  HRESULT STDMETHODCALLTYPE GetAllParameters(Params*) override { return E_NOTIMPL; }

  HRESULT result = S_OK;
  bool throws = false;
  int calls = 0;
  std::vector<uint8_t> received;
};

// The reverb's interface has four methods more.
class RecordingI3DL2Reverb : public RecordingEffect<IDirectSoundFXI3DL2Reverb, DSFXI3DL2Reverb> {
 public:
  HRESULT STDMETHODCALLTYPE SetPreset(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPreset(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetQuality(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetQuality(LONG*) override { return E_NOTIMPL; }
};

template <class Effect, class Params>
struct RecorderOf {
  using type = RecordingEffect<Effect, Params>;
};
template <>
struct RecorderOf<IDirectSoundFXI3DL2Reverb, DSFXI3DL2Reverb> {
  using type = RecordingI3DL2Reverb;
};

// Hands random parameters to setter with a recording effect that answers
// result; the effect must get them byte for byte, once, and its result must
// come back.
template <class Effect, class Params>
void CheckHandsOverACopy(HRESULT (*setter)(Effect*, Params), uint32_t seed, HRESULT result) {
  typename RecorderOf<Effect, Params>::type effect;
  effect.result = result;
  Params params;
  FillRandom(reinterpret_cast<uint8_t*>(&params), sizeof params, seed);
  const std::vector<uint8_t> given = BytesOf(params);
  EXPECT_EQ(setter(&effect, params), result);
  EXPECT_EQ(effect.calls, 1);
  EXPECT_EQ(effect.received, given);
  EXPECT_EQ(BytesOf(params), given);
  EXPECT_EQ(effect.refs(), 0);
}

TEST(DirectSoundSetters, HandEachEffectACopyOfTheCallersParameters) {
  // Success, a warning and failures come back as the effect gave them.
  CheckHandsOverACopy(DirectSoundChorusSet, 1, S_OK);
  CheckHandsOverACopy(DirectSoundFlangerSet, 2, S_FALSE);
  CheckHandsOverACopy(DirectSoundEchoSet, 3, E_INVALIDARG);
  CheckHandsOverACopy(DirectSoundDistortionSet, 4, S_OK);
  CheckHandsOverACopy(DirectSoundCompressorSet, 5, E_FAIL);
  CheckHandsOverACopy(DirectSoundGargleSet, 6, S_OK);
  CheckHandsOverACopy(DirectSoundI3DL2ReverbSet, 7, E_OUTOFMEMORY);
  CheckHandsOverACopy(DirectSoundParamEQSet, 8, S_OK);
  CheckHandsOverACopy(DirectSoundWavesReverbSet, 9, DSERR_INVALIDPARAM);
}

// A null effect and one that throws: nothing is called through the first,
// and nothing the second throws leaves the library.
template <class Effect, class Params>
void CheckRefusesBadEffects(HRESULT (*setter)(Effect*, Params)) {
  const Params params{};
  EXPECT_EQ(setter(nullptr, params), E_POINTER);
  typename RecorderOf<Effect, Params>::type effect;
  effect.throws = true;
  EXPECT_EQ(setter(&effect, params), E_UNEXPECTED);
  EXPECT_EQ(effect.calls, 1);
}

TEST(DirectSoundSetters, RefuseANullEffectAndKeepWhatAnEffectThrows) {
  CheckRefusesBadEffects(DirectSoundChorusSet);
  CheckRefusesBadEffects(DirectSoundFlangerSet);
  CheckRefusesBadEffects(DirectSoundEchoSet);
  CheckRefusesBadEffects(DirectSoundDistortionSet);
  CheckRefusesBadEffects(DirectSoundCompressorSet);
  CheckRefusesBadEffects(DirectSoundGargleSet);
  CheckRefusesBadEffects(DirectSoundI3DL2ReverbSet);
  CheckRefusesBadEffects(DirectSoundParamEQSet);
  CheckRefusesBadEffects(DirectSoundWavesReverbSet);
}

template <class Effect>
Effect* CreateSystemEffect(REFCLSID clsid, REFIID iid) {
  Effect* effect = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&effect)),
            S_OK);
  return effect;
}

// The system's own effects: what is set reads back.
TEST(DirectSoundSetters, SetTheSystemsParametricEqualizer) {
  auto* eq = CreateSystemEffect<IDirectSoundFXParamEq>(GUID_DSFX_STANDARD_PARAMEQ, IID_IDirectSoundFXParamEq);
  ASSERT_NE(eq, nullptr);
  const DSFXParamEq params{2500.0f, 18.5f, -6.25f};
  EXPECT_EQ(DirectSoundParamEQSet(eq, params), S_OK);
  DSFXParamEq now{};
  EXPECT_EQ(eq->GetAllParameters(&now), S_OK);
  EXPECT_EQ(BytesOf(now), BytesOf(params));
  EXPECT_EQ(eq->Release(), 0u);
}

TEST(DirectSoundSetters, SetTheSystemsI3DL2Reverb) {
  auto* reverb = CreateSystemEffect<IDirectSoundFXI3DL2Reverb>(GUID_DSFX_STANDARD_I3DL2REVERB,
                                                               IID_IDirectSoundFXI3DL2Reverb);
  ASSERT_NE(reverb, nullptr);
  // Every field away from its default, inside its range.
  const DSFXI3DL2Reverb params{-500,  -200, 0.5f,  2.5f,  0.75f, -1500,
                               0.01f, 300,  0.02f, 80.0f, 60.0f, 4000.0f};
  EXPECT_EQ(DirectSoundI3DL2ReverbSet(reverb, params), S_OK);
  DSFXI3DL2Reverb now{};
  EXPECT_EQ(reverb->GetAllParameters(&now), S_OK);
  EXPECT_EQ(BytesOf(now), BytesOf(params));
  EXPECT_EQ(reverb->Release(), 0u);
}

// An effect the system provides whatever it answers: its own answer comes
// back unchanged (Wine leaves these three unimplemented).
template <class Effect, class Params>
void CheckSystemAnswer(HRESULT (*setter)(Effect*, Params), REFCLSID clsid, REFIID iid) {
  Effect* effect = CreateSystemEffect<Effect>(clsid, iid);
  ASSERT_NE(effect, nullptr);
  // The effect's own values where it has them.
  Params params{};
  effect->GetAllParameters(&params);
  const HRESULT expected = effect->SetAllParameters(&params);
  EXPECT_EQ(setter(effect, params), expected);
  EXPECT_EQ(effect->Release(), 0u);
}

TEST(DirectSoundSetters, ReturnTheSystemEffectsOwnAnswer) {
  CheckSystemAnswer(DirectSoundEchoSet, GUID_DSFX_STANDARD_ECHO, IID_IDirectSoundFXEcho);
  CheckSystemAnswer(DirectSoundCompressorSet, GUID_DSFX_STANDARD_COMPRESSOR, IID_IDirectSoundFXCompressor);
  CheckSystemAnswer(DirectSoundWavesReverbSet, GUID_DSFX_WAVES_REVERB, IID_IDirectSoundFXWavesReverb);
}

TEST(DirectSoundSetters, PairsShareOneAddressInTheExportTable) {
  LoadedLibrary dll;
  ASSERT_TRUE(dll.loaded());
  void* chorus = dll.Address("DirectSoundChorusSet");
  void* echo = dll.Address("DirectSoundEchoSet");
  ASSERT_NE(chorus, nullptr);
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(dll.Address("DirectSoundFlangerSet"), chorus);
  EXPECT_EQ(dll.Address("DirectSoundDistortionSet"), echo);
  EXPECT_NE(chorus, echo);
  for (const char* other : {"DirectSoundCompressorSet", "DirectSoundGargleSet", "DirectSoundI3DL2ReverbSet",
                            "DirectSoundParamEQSet", "DirectSoundWavesReverbSet"}) {
    void* address = dll.Address(other);
    EXPECT_NE(address, nullptr) << other;
    EXPECT_NE(address, chorus) << other;
    EXPECT_NE(address, echo) << other;
  }
}

}  // namespace
}  // namespace fk::test
