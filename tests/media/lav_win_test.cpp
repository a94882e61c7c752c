#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framekit.h"
#include "media/directshow_fakes.h"
#include "media/lav_settings.h"
#include "support/com_fakes.h"

namespace fk::test {
namespace {

using media::ILAVAudioSettings;
using media::ILAVFSettings;

const auto* const kCom = testing::AddGlobalTestEnvironment(new ComEnvironment);

constexpr CLSID kLavSplitter = {0xb98d13e7, 0x55db, 0x4385, {0xa3, 0x3d, 0x09, 0xfd, 0x1b, 0xa2, 0x63, 0x38}};
constexpr IID kIBaseFilter = {0x56a86895, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
constexpr IID kILAVFSettings = {0x774a919d, 0xea95, 0x4a87, {0x8a, 0x1e, 0xf4, 0x8a, 0xbe, 0x84, 0x99, 0xc7}};
constexpr IID kILAVAudioSettings = {
    0x4158a22b, 0x6553, 0x45d0, {0x80, 0x69, 0x24, 0x71, 0x6f, 0x8f, 0xf1, 0x71}};

// Sees every block that COM's task allocator frees while it is registered.
class FreeSpy : public ComFake<IMallocSpy> {
 public:
  std::set<void*> freed;

  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override { return block; }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL) override {
    freed.insert(block);
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** request, BOOL) override {
    *request = block;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override { return block; }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}
};

// The settings of a LAV splitter: its formats in order, each on or off.
class FakeSplitterSettings : public ComFake<ILAVFSettings> {
 public:
  std::vector<std::pair<std::string, bool>> formats;
  HRESULT getFormatsResult = S_OK;
  bool throwOnQuery = false;
  std::vector<std::string> calls;
  std::vector<void*> handedOut;  // the list and its names, from the task allocator

  HRESULT STDMETHODCALLTYPE SetFormatEnabled(const char* format, BOOL enabled) override {
    calls.push_back("Set " + std::string(format) + (enabled ? " on" : " off"));
    for (auto& f : formats)
      if (f.first == format) f.second = enabled != FALSE;
    return S_OK;
  }
  BOOL STDMETHODCALLTYPE IsFormatEnabled(const char* format) override {
    calls.push_back("Is " + std::string(format));
    if (throwOnQuery) throw std::runtime_error("query");
    for (auto& f : formats)
      if (f.first == format) return f.second ? TRUE : FALSE;
    return FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetFormats(char*** out, UINT* count) override {
    calls.push_back("GetFormats");
    *out = nullptr;
    *count = 0;
    if (FAILED(getFormatsResult)) return getFormatsResult;
    auto** list = static_cast<char**>(CoTaskMemAlloc(formats.size() * sizeof(char*)));
    handedOut.push_back(list);
    for (size_t i = 0; i < formats.size(); ++i) {
      list[i] = static_cast<char*>(CoTaskMemAlloc(formats[i].first.size() + 1));
      std::strcpy(list[i], formats[i].first.c_str());
      handedOut.push_back(list[i]);
    }
    *out = list;
    *count = UINT(formats.size());
    return S_OK;
  }
};

// The settings of a LAV audio decoder: which sample formats are on.
class FakeAudioSettings : public ComFake<ILAVAudioSettings> {
 public:
  std::map<int32_t, bool> enabled;
  std::vector<std::pair<int32_t, BOOL>> calls;
  bool throwOnSet = false;

  HRESULT STDMETHODCALLTYPE SetSampleFormat(int32_t format, BOOL on) override {
    calls.emplace_back(format, on);
    if (throwOnSet) throw std::runtime_error("set");
    enabled[format] = on != FALSE;
    return S_OK;
  }
};

// The library calls the settings by their places in the method table, as
// the real filters lay it out.
template <class Fn, class I>
Fn Slot(I* object, int place) {
  void** table = *reinterpret_cast<void***>(object);
  return reinterpret_cast<Fn>(table[place]);
}

TEST(LavSettings, MethodsSitAtTheirPlaces) {
  FakeSplitterSettings splitter;
  splitter.formats = {{"mkv", false}};
  ILAVFSettings* s = &splitter;
  Slot<HRESULT(STDMETHODCALLTYPE*)(ILAVFSettings*, const char*, BOOL)>(s, 24)(s, "mkv", TRUE);
  EXPECT_EQ(Slot<BOOL(STDMETHODCALLTYPE*)(ILAVFSettings*, const char*)>(s, 25)(s, "mkv"), TRUE);
  char** list = nullptr;
  UINT count = 0;
  Slot<HRESULT(STDMETHODCALLTYPE*)(ILAVFSettings*, char***, UINT*)>(s, 40)(s, &list, &count);
  EXPECT_EQ(splitter.calls, (std::vector<std::string>{"Set mkv on", "Is mkv", "GetFormats"}));
  ASSERT_EQ(count, 1u);
  CoTaskMemFree(list[0]);
  CoTaskMemFree(list);

  FakeAudioSettings audio;
  ILAVAudioSettings* a = &audio;
  Slot<HRESULT(STDMETHODCALLTYPE*)(ILAVAudioSettings*, int32_t, BOOL)>(a, 23)(a, 2, TRUE);
  EXPECT_EQ(audio.calls, (std::vector<std::pair<int32_t, BOOL>>{{2, TRUE}}));
  // The identifiers the library asks for.
  EXPECT_EQ(__uuidof(ILAVFSettings), kILAVFSettings);
  EXPECT_EQ(__uuidof(ILAVAudioSettings), kILAVAudioSettings);
}

// With COM's allocator watched, so that every block the fakes hand out can
// be seen freed; revoking the spy fails while a watched block is left.
class EnableAllFormats : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoRegisterMallocSpy(&spy), S_OK); }
  void TearDown() override {
    EXPECT_EQ(CoRevokeMallocSpy(), S_OK);
    EXPECT_EQ(spy.refs(), 0);
  }
  void ExpectListFreed() {
    for (void* block : splitter.handedOut) EXPECT_TRUE(spy.freed.count(block)) << block;
  }
  FreeSpy spy;
  FakeSplitterSettings splitter;
};

TEST_F(EnableAllFormats, EnablesTheDisabledFormatsAndFreesTheList) {
  splitter.formats = {{"mkv", true}, {"avi", false}, {"mp4", false}, {"flv", true}};
  EXPECT_EQ(LAV_EnableAllFormats(splitter.Unknown()), 0);
  EXPECT_EQ(splitter.calls, (std::vector<std::string>{"GetFormats", "Is mkv", "Is avi", "Set avi on",
                                                      "Is mp4", "Set mp4 on", "Is flv"}));
  for (auto& f : splitter.formats) EXPECT_TRUE(f.second) << f.first;
  EXPECT_EQ(splitter.handedOut.size(), 5u);
  ExpectListFreed();
  EXPECT_EQ(splitter.refs(), 0);
}

TEST_F(EnableAllFormats, AllEnabledMeansNoSetCall) {
  splitter.formats = {{"mkv", true}, {"avi", true}};
  EXPECT_EQ(LAV_EnableAllFormats(splitter.Unknown()), 0);
  EXPECT_EQ(splitter.calls, (std::vector<std::string>{"GetFormats", "Is mkv", "Is avi"}));
  ExpectListFreed();
}

TEST_F(EnableAllFormats, FailingListTouchesNoFormat) {
  splitter.formats = {{"mkv", false}};
  splitter.getFormatsResult = E_OUTOFMEMORY;
  EXPECT_EQ(LAV_EnableAllFormats(splitter.Unknown()), 0);
  EXPECT_EQ(splitter.calls, std::vector<std::string>{"GetFormats"});
  EXPECT_FALSE(splitter.formats[0].second);
  EXPECT_EQ(splitter.refs(), 0);
}

TEST_F(EnableAllFormats, ExceptionGivesMinusOneWithTheListFreed) {
  splitter.formats = {{"mkv", false}, {"avi", false}};
  splitter.throwOnQuery = true;
  EXPECT_EQ(LAV_EnableAllFormats(splitter.Unknown()), -1);
  ExpectListFreed();
  EXPECT_EQ(splitter.refs(), 0);
}

TEST(LavSettings, ObjectsWithoutTheSettingsInterface) {
  FakeFilter filter;
  FakeAudioSettings audio;
  FakeSplitterSettings splitter;
  EXPECT_EQ(LAV_EnableAllFormats(filter.Unknown()), E_NOINTERFACE);
  EXPECT_EQ(LAV_EnableAllFormats(audio.Unknown()), E_NOINTERFACE);
  EXPECT_EQ(LAV_AudioSet16BitOnly(filter.Unknown()), E_NOINTERFACE);
  EXPECT_EQ(LAV_AudioSet16BitOnly(splitter.Unknown()), E_NOINTERFACE);
  EXPECT_TRUE(audio.calls.empty());
  EXPECT_TRUE(splitter.calls.empty());
  EXPECT_EQ(LAV_EnableAllFormats(nullptr), -1);
  EXPECT_EQ(LAV_AudioSet16BitOnly(nullptr), -1);
}

TEST(LavSettings, AudioDecoderKeepsOnly16BitOutput) {
  for (bool before : {false, true}) {
    SCOPED_TRACE(before);
    FakeAudioSettings audio;
    for (int32_t f = 0; f <= 6; ++f) audio.enabled[f] = before;
    EXPECT_EQ(LAV_AudioSet16BitOnly(audio.Unknown()), 0);
    EXPECT_EQ(audio.calls, (std::vector<std::pair<int32_t, BOOL>>{
                               {0, TRUE}, {1, FALSE}, {2, FALSE}, {4, FALSE}, {3, FALSE}}));
    EXPECT_TRUE(audio.enabled[0]);
    for (int32_t f = 1; f <= 4; ++f) EXPECT_FALSE(audio.enabled[f]) << f;
    EXPECT_EQ(audio.enabled[5], before);
    EXPECT_EQ(audio.enabled[6], before);
    EXPECT_EQ(audio.refs(), 0);
  }
  FakeAudioSettings throwing;
  throwing.throwOnSet = true;
  EXPECT_EQ(LAV_AudioSet16BitOnly(throwing.Unknown()), -1);
  EXPECT_EQ(throwing.refs(), 0);
}

TEST(LavAvailable, TellsWhetherTheSplitterCanBeCreated) {
  EXPECT_EQ(LAV_IsAvailable(), 0);
  FakeFilter splitter;
  std::vector<IID> asked;
  {
    ScopedClassObject installed(kLavSplitter, [&](REFIID iid, void** out) {
      asked.push_back(iid);
      return splitter.QueryInterface(iid, out);
    });
    EXPECT_EQ(LAV_IsAvailable(), 1);
    EXPECT_EQ(splitter.refs(), 0);
  }
  EXPECT_EQ(asked, std::vector<IID>{kIBaseFilter});
  {
    ScopedClassObject broken(kLavSplitter, FailCreation(E_OUTOFMEMORY));
    EXPECT_EQ(LAV_IsAvailable(), 0);
  }
  {
    // Success without an object is not a splitter.
    ScopedClassObject empty(kLavSplitter, [](REFIID, void** out) {
      *out = nullptr;
      return S_OK;
    });
    EXPECT_EQ(LAV_IsAvailable(), 0);
  }
}

}  // namespace
}  // namespace fk::test
