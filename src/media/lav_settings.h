// The settings interfaces of the LAV splitter and audio decoder, as far as
// the library calls them: their interface identifiers and the methods it
// uses at their fixed places in the interface's method table (the three
// IUnknown methods being places 0 to 2). The other places hold placeholders
// that keep the positions; they are never called.
#pragma once

#include <windows.h>

#include <cstdint>

namespace fk::media {

#define FK_LAV_PLACEHOLDER(n) \
  virtual HRESULT STDMETHODCALLTYPE Placeholder##n() { return E_NOTIMPL; }

// Sample formats of the audio decoder's output.
enum LavSampleFormat : int32_t {
  kSampleFormat16 = 0,
  kSampleFormat24 = 1,
  kSampleFormat32 = 2,
  kSampleFormatU8 = 3,
  kSampleFormatFP32 = 4,
};

// clang-format off
struct ILAVFSettings : public IUnknown {
  FK_LAV_PLACEHOLDER(3) FK_LAV_PLACEHOLDER(4) FK_LAV_PLACEHOLDER(5) FK_LAV_PLACEHOLDER(6)
  FK_LAV_PLACEHOLDER(7) FK_LAV_PLACEHOLDER(8) FK_LAV_PLACEHOLDER(9) FK_LAV_PLACEHOLDER(10)
  FK_LAV_PLACEHOLDER(11) FK_LAV_PLACEHOLDER(12) FK_LAV_PLACEHOLDER(13) FK_LAV_PLACEHOLDER(14)
  FK_LAV_PLACEHOLDER(15) FK_LAV_PLACEHOLDER(16) FK_LAV_PLACEHOLDER(17) FK_LAV_PLACEHOLDER(18)
  FK_LAV_PLACEHOLDER(19) FK_LAV_PLACEHOLDER(20) FK_LAV_PLACEHOLDER(21) FK_LAV_PLACEHOLDER(22)
  FK_LAV_PLACEHOLDER(23)
  // Place 24.
  virtual HRESULT STDMETHODCALLTYPE SetFormatEnabled(const char* format, BOOL enabled) = 0;
  // Place 25.
  virtual BOOL STDMETHODCALLTYPE IsFormatEnabled(const char* format) = 0;
  FK_LAV_PLACEHOLDER(26) FK_LAV_PLACEHOLDER(27) FK_LAV_PLACEHOLDER(28) FK_LAV_PLACEHOLDER(29)
  FK_LAV_PLACEHOLDER(30) FK_LAV_PLACEHOLDER(31) FK_LAV_PLACEHOLDER(32) FK_LAV_PLACEHOLDER(33)
  FK_LAV_PLACEHOLDER(34) FK_LAV_PLACEHOLDER(35) FK_LAV_PLACEHOLDER(36) FK_LAV_PLACEHOLDER(37)
  FK_LAV_PLACEHOLDER(38) FK_LAV_PLACEHOLDER(39)
  // Place 40. Hands out an array of *count format names; the array and each
  // name are the caller's, to be freed with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE GetFormats(char*** formats, UINT* count) = 0;
};

struct ILAVAudioSettings : public IUnknown {
  FK_LAV_PLACEHOLDER(3) FK_LAV_PLACEHOLDER(4) FK_LAV_PLACEHOLDER(5) FK_LAV_PLACEHOLDER(6)
  FK_LAV_PLACEHOLDER(7) FK_LAV_PLACEHOLDER(8) FK_LAV_PLACEHOLDER(9) FK_LAV_PLACEHOLDER(10)
  FK_LAV_PLACEHOLDER(11) FK_LAV_PLACEHOLDER(12) FK_LAV_PLACEHOLDER(13) FK_LAV_PLACEHOLDER(14)
  FK_LAV_PLACEHOLDER(15) FK_LAV_PLACEHOLDER(16) FK_LAV_PLACEHOLDER(17) FK_LAV_PLACEHOLDER(18)
  FK_LAV_PLACEHOLDER(19) FK_LAV_PLACEHOLDER(20) FK_LAV_PLACEHOLDER(21) FK_LAV_PLACEHOLDER(22)
  // Place 23. format is a LavSampleFormat.
  virtual HRESULT STDMETHODCALLTYPE SetSampleFormat(int32_t format, BOOL enabled) = 0;
};
// clang-format on

#undef FK_LAV_PLACEHOLDER

// {774A919D-EA95-4A87-8A1E-F48ABE8499C7}
inline constexpr IID IID_ILAVFSettings = {
    0x774a919d, 0xea95, 0x4a87, {0x8a, 0x1e, 0xf4, 0x8a, 0xbe, 0x84, 0x99, 0xc7}};
// {4158A22B-6553-45D0-8069-24716F8FF171}
inline constexpr IID IID_ILAVAudioSettings = {
    0x4158a22b, 0x6553, 0x45d0, {0x80, 0x69, 0x24, 0x71, 0x6f, 0x8f, 0xf1, 0x71}};

}  // namespace fk::media

__CRT_UUID_DECL(fk::media::ILAVFSettings, 0x774a919d, 0xea95, 0x4a87, 0x8a, 0x1e, 0xf4, 0x8a, 0xbe, 0x84,
                0x99, 0xc7)
__CRT_UUID_DECL(fk::media::ILAVAudioSettings, 0x4158a22b, 0x6553, 0x45d0, 0x80, 0x69, 0x24, 0x71, 0x6f, 0x8f,
                0xf1, 0x71)
