// LAV_IsAvailable, LAV_EnableAllFormats and LAV_AudioSet16BitOnly: the
// host's LAV filter instances reached through their settings interfaces.
#include "framekit.h"
#include "media/com_win.h"
#include "media/directshow.h"
#include "media/lav_settings.h"

namespace fk::media {

namespace {

// The format names GetFormats hands out, freed (array and names) on every
// way out.
struct FormatList {
  char** names = nullptr;
  UINT count = 0;
  ~FormatList() {
    if (names == nullptr) return;
    for (UINT i = 0; i < count; ++i) CoTaskMemFree(names[i]);
    CoTaskMemFree(names);
  }
};

int32_t EnableAllFormats(IUnknown* splitter) {
  ComPtr<ILAVFSettings> settings;
  QueryComInterface(splitter, IID_ILAVFSettings, settings);
  if (!settings) return E_NOINTERFACE;
  FormatList formats;
  if (FAILED(settings->GetFormats(&formats.names, &formats.count))) {
    // Nothing handed out is the caller's after a failure.
    formats.names = nullptr;
    return 0;
  }
  for (UINT i = 0; formats.names != nullptr && i < formats.count; ++i)
    if (settings->IsFormatEnabled(formats.names[i]) == FALSE)
      settings->SetFormatEnabled(formats.names[i], TRUE);
  return 0;
}

int32_t Set16BitOutputOnly(IUnknown* audioDecoder) {
  ComPtr<ILAVAudioSettings> settings;
  QueryComInterface(audioDecoder, IID_ILAVAudioSettings, settings);
  if (!settings) return E_NOINTERFACE;
  settings->SetSampleFormat(kSampleFormat16, TRUE);
  settings->SetSampleFormat(kSampleFormat24, FALSE);
  settings->SetSampleFormat(kSampleFormat32, FALSE);
  settings->SetSampleFormat(kSampleFormatFP32, FALSE);
  settings->SetSampleFormat(kSampleFormatU8, FALSE);
  return 0;
}

// A setter on a host's filter: -1 for a null filter or after an exception.
int32_t CallSetter(int32_t (*setter)(IUnknown*), IUnknown* filter) {
  if (filter == nullptr) return -1;
  try {
    return setter(filter);
  } catch (...) {
    return -1;
  }
}

}  // namespace

}  // namespace fk::media

using namespace fk::media;

extern "C" FK_API int32_t LAV_IsAvailable(void) {
  try {
    return LavSplitterAvailable();
  } catch (...) {
    return 0;
  }
}

extern "C" FK_API int32_t LAV_EnableAllFormats(IUnknown* splitter) {
  return CallSetter(EnableAllFormats, splitter);
}

extern "C" FK_API int32_t LAV_AudioSet16BitOnly(IUnknown* audioDecoder) {
  return CallSetter(Set16BitOutputOnly, audioDecoder);
}
