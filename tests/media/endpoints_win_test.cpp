#include "media/endpoints_win.h"

#include <devicetopology.h>
#include <gtest/gtest.h>
#include <objidl.h>

#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/com_fakes.h"
#include "support/dll_win.h"

// Turns off the cache of freed strings (oleaut32 exports it; the headers do
// not declare it).
extern "C" void WINAPI SetOaNoCache();

namespace fk::test {
namespace {

using media::ListAudioEndpoints;

const auto* const kCom = testing::AddGlobalTestEnvironment(new ComEnvironment);

constexpr PROPERTYKEY kFriendlyName = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};
const HRESULT kNotConnected = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

wchar_t* CoTaskCopy(const std::wstring& text) {
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return copy;
}

// Display formatting as the system's does it for a string value. A value
// "(unformattable)" fails.
HRESULT WINAPI FormatName(REFPROPERTYKEY key, REFPROPVARIANT value, PROPDESC_FORMAT_FLAGS flags,
                          PWSTR* text) {
  EXPECT_TRUE(key == kFriendlyName);
  EXPECT_EQ(flags, PDFF_DEFAULT);
  if (value.vt != VT_LPWSTR) return E_INVALIDARG;
  if (std::wstring(value.pwszVal) == L"(unformattable)") return E_FAIL;
  *text = CoTaskCopy(value.pwszVal);
  return S_OK;
}

KSJACK_DESCRIPTION Jack(uint32_t n) {
  return {0x3u + n,
          RGB(n, 2 * n, 3 * n),
          EPcxConnectionType(n % 4),
          EPcxGeoLocation(1 + n % 5),
          EPcxGenLocation(n % 3),
          EPxcPortConnection(n % 2),
          WINBOOL(n % 2)};
}

std::vector<KSJACK_DESCRIPTION> Jacks(uint32_t n, uint32_t first = 0) {
  std::vector<KSJACK_DESCRIPTION> jacks;
  for (uint32_t j = 0; j < n; ++j) jacks.push_back(Jack(first + j));
  return jacks;
}

bool SameJack(const KSJACK_DESCRIPTION& a, const KSJACK_DESCRIPTION& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// How far the walk from an endpoint to its jacks gets.
enum class Reach { kNoTopology, kNoConnector, kNotConnected, kNoPart, kNoJacks, kJacks };

// One endpoint and what stands behind it.
struct EndpointSpec {
  const wchar_t* name = nullptr;  // null: no property store
  HRESULT valueResult = S_OK;     // of reading the name
  Reach reach = Reach::kJacks;
  std::vector<KSJACK_DESCRIPTION> jacks = {};
  HRESULT failure = E_FAIL;  // of the step where the walk stops
  bool throwOnJacks = false;
};

class FakeJacks : public ComFake<IKsJackDescription> {
 public:
  FakeJacks(std::vector<KSJACK_DESCRIPTION> jacks, bool throws) : jacks_(std::move(jacks)), throws_(throws) {}
  HRESULT STDMETHODCALLTYPE GetJackCount(UINT* count) override {
    *count = UINT(jacks_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetJackDescription(UINT j, KSJACK_DESCRIPTION* description) override {
    ++reads;
    if (throws_) throw std::runtime_error("jack description");
    if (j >= jacks_.size()) return E_INVALIDARG;
    *description = jacks_[j];
    return S_OK;
  }
  int reads = 0;

 private:
  std::vector<KSJACK_DESCRIPTION> jacks_;
  bool throws_;
};

// A connector; the one at the far end is also the device part with the
// jacks (unless the walk is to stop there).
class FakeConnector : public ComFake<IConnector, IPart> {
 public:
  FakeConnector(FakeConnector* peer, FakeJacks* jacks, bool isPart, HRESULT failure)
      : peer_(peer), jacks_(jacks), isPart_(isPart), failure_(failure) {}

  HRESULT STDMETHODCALLTYPE GetConnectedTo(IConnector** peer) override {
    *peer = nullptr;
    if (peer_ == nullptr) return kNotConnected;
    peer_->AddRef();
    *peer = peer_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Activate(DWORD context, REFIID iid, void** out) override {
    *out = nullptr;
    EXPECT_EQ(context, DWORD(CLSCTX_ALL));
    if (jacks_ == nullptr) return failure_;
    return jacks_->QueryInterface(iid, out);
  }

  HRESULT STDMETHODCALLTYPE GetType(ConnectorType*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDataFlow(DataFlow*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ConnectTo(IConnector*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Disconnect() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsConnected(WINBOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetConnectorIdConnectedTo(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeviceIdConnectedTo(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetName(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetLocalId(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetGlobalId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPartType(PartType*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSubType(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetControlInterfaceCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetControlInterface(UINT, IControlInterface**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumPartsIncoming(IPartsList**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumPartsOutgoing(IPartsList**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTopologyObjects(IDeviceTopology**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterControlChangeCallback(REFGUID, IControlChangeNotify*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnregisterControlChangeCallback(IControlChangeNotify*) override {
    return E_NOTIMPL;
  }

 protected:
  void* Find(REFIID iid) override {
    if (iid == __uuidof(IPart) && !isPart_) return nullptr;
    return ComFake::Find(iid);
  }

 private:
  FakeConnector* peer_;
  FakeJacks* jacks_;
  bool isPart_;
  HRESULT failure_;
};

class FakeTopology : public ComFake<IDeviceTopology> {
 public:
  FakeTopology(FakeConnector* connector, HRESULT failure) : connector_(connector), failure_(failure) {}
  HRESULT STDMETHODCALLTYPE GetConnector(UINT index, IConnector** connector) override {
    *connector = nullptr;
    if (connector_ == nullptr || index != 0) return failure_;
    connector_->AddRef();
    *connector = connector_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectorCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSubunitCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSubunit(UINT, ISubUnit**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPartById(UINT, IPart**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeviceId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSignalPath(IPart*, IPart*, WINBOOL, IPartsList**) override {
    return E_NOTIMPL;
  }

 private:
  FakeConnector* connector_;
  HRESULT failure_;
};

class FakeStore : public ComFake<IPropertyStore> {
 public:
  FakeStore(const wchar_t* name, HRESULT result) : name_(name), result_(result) {}
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
    EXPECT_EQ(value->vt, VT_EMPTY);
    if (!(key == kFriendlyName)) return E_INVALIDARG;
    if (FAILED(result_)) return result_;
    value->vt = VT_LPWSTR;
    value->pwszVal = CoTaskCopy(name_);
    return result_;
  }
  HRESULT STDMETHODCALLTYPE GetCount(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Commit() override { return E_NOTIMPL; }

 private:
  const wchar_t* name_;
  HRESULT result_;
};

// An endpoint with its store, topology, connector, device part and jacks,
// each a fake of its own that must be left with no reference held.
class FakeEndpoint : public ComFake<IMMDevice> {
 public:
  explicit FakeEndpoint(const EndpointSpec& spec)
      : spec_(spec),
        store_(spec.name, spec.valueResult),
        jacks_(spec.jacks, spec.throwOnJacks),
        part_(nullptr, spec.reach == Reach::kJacks ? &jacks_ : nullptr, spec.reach != Reach::kNoPart,
              spec.failure),
        connector_(spec.reach >= Reach::kNoPart ? &part_ : nullptr, nullptr, true, spec.failure),
        topology_(spec.reach >= Reach::kNotConnected ? &connector_ : nullptr, spec.failure) {}

  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** store) override {
    EXPECT_EQ(access, DWORD(STGM_READ));
    *store = nullptr;
    if (spec_.name == nullptr) return E_ACCESSDENIED;
    store_.AddRef();
    *store = &store_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD context, PROPVARIANT* params, void** out) override {
    *out = nullptr;
    EXPECT_EQ(context, DWORD(CLSCTX_ALL));
    EXPECT_EQ(params, nullptr);
    if (spec_.reach == Reach::kNoTopology) return spec_.failure;
    return topology_.QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetState(DWORD*) override { return E_NOTIMPL; }

  const FakeJacks& jacks() const { return jacks_; }

 private:
  EndpointSpec spec_;
  FakeStore store_;
  FakeJacks jacks_;
  FakeConnector part_;
  FakeConnector connector_;
  FakeTopology topology_;
};

class FakeCollection : public ComFake<IMMDeviceCollection> {
 public:
  explicit FakeCollection(const std::vector<EndpointSpec>& specs) {
    for (const EndpointSpec& spec : specs) endpoints_.push_back(std::make_unique<FakeEndpoint>(spec));
  }
  // Item(index) fails with hr.
  void FailItem(UINT index, HRESULT hr) { failingItems_.push_back({index, hr}); }

  HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override {
    *count = UINT(endpoints_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** device) override {
    ++items;
    *device = nullptr;
    for (const auto& [failing, hr] : failingItems_)
      if (failing == index) return hr;
    if (index >= endpoints_.size()) return E_INVALIDARG;
    return endpoints_[index]->QueryInterface(__uuidof(IMMDevice), reinterpret_cast<void**>(device));
  }

  const FakeEndpoint& endpoint(size_t i) const { return *endpoints_[i]; }
  int items = 0;

 private:
  std::vector<std::unique_ptr<FakeEndpoint>> endpoints_;
  std::vector<std::pair<UINT, HRESULT>> failingItems_;
};

// Counts the COM task memory blocks (names, values, formatted texts) alive
// between its start and its end. String caching is turned off, so a freed
// name is a freed block.
class TaskMemoryCount : public IMallocSpy {
 public:
  TaskMemoryCount() {
    SetOaNoCache();
    registered_ = SUCCEEDED(CoRegisterMallocSpy(this));
  }
  ~TaskMemoryCount() {
    if (registered_) CoRevokeMallocSpy();
  }
  bool registered() const { return registered_; }
  size_t live() const { return live_.size(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = iid == __uuidof(IUnknown) || iid == __uuidof(IMallocSpy) ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    if (block != nullptr) live_.insert(block);
    return block;
  }
  void* STDMETHODCALLTYPE PreFree(void* block, WINBOOL) override {
    live_.erase(block);
    return block;
  }
  void STDMETHODCALLTYPE PostFree(WINBOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** out, WINBOOL) override {
    live_.erase(block);
    *out = block;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, WINBOOL) override { return PostAlloc(block); }
  void* STDMETHODCALLTYPE PreGetSize(void* block, WINBOOL) override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, WINBOOL) override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, WINBOOL) override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, WINBOOL, int actual) override { return actual; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

 private:
  bool registered_ = false;
  std::set<void*> live_;
};

bool AllZero(const void* p, size_t n) {
  const auto* bytes = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// The entries from count on, and every entry's jacks from jackCount on and
// its padding, are zero.
void ExpectZeroBeyondCounts(const AudioEndpointList& list) {
  EXPECT_EQ(list.padding, 0u);
  for (uint32_t i = 0; i < 20; ++i) {
    const AudioEndpointInfo& e = list.entries[i];
    if (i >= list.count) {
      EXPECT_TRUE(AllZero(&e, sizeof e)) << "entry " << i;
      continue;
    }
    EXPECT_LE(e.jackCount, 10u);
    EXPECT_TRUE(AllZero(&e.jacks[e.jackCount], (10 - e.jackCount) * sizeof(KSJACK_DESCRIPTION)))
        << "entry " << i;
    EXPECT_EQ(e.padding, 0u);
  }
}

std::wstring NameOf(const AudioEndpointInfo& e) {
  return e.friendlyName != nullptr ? e.friendlyName : L"(null)";
}

void FreeNames(AudioEndpointList& list) {
  for (AudioEndpointInfo& e : list.entries) SysFreeString(e.friendlyName);
}

// A record full of stale bytes, as a caller's stack may hold.
struct StaleList {
  AudioEndpointList list;
  StaleList() { std::memset(&list, 0xCD, sizeof list); }
};

TEST(AudioEndpointList, ListsEveryEndpointWithItsNameAndJacks) {
  FakeCollection endpoints({
      {.name = L"Speakers", .jacks = Jacks(2)},
      {.name = L"Headphones", .reach = Reach::kNotConnected},
      {.name = nullptr, .jacks = Jacks(1, 7)},
      {.name = L"skipped: Item fails"},
      {.name = L"Line Out", .valueResult = E_UNEXPECTED, .reach = Reach::kNoTopology},
      {.name = L"(unformattable)", .jacks = Jacks(3, 4)},
      {.name = L"Digital Output", .jacks = {}},
  });
  endpoints.FailItem(3, E_OUTOFMEMORY);
  TaskMemoryCount memory;
  ASSERT_TRUE(memory.registered());
  StaleList out;
  const HRESULT hr = ListAudioEndpoints(&endpoints, nullptr, FormatName, &out.list);
  EXPECT_EQ(hr, S_OK);
  AudioEndpointList& list = out.list;
  ASSERT_EQ(list.count, 6u);
  const struct {
    std::wstring name;
    std::vector<KSJACK_DESCRIPTION> jacks;
  } expected[] = {{L"Speakers", Jacks(2)}, {L"Headphones", {}},      {L"(null)", Jacks(1, 7)},
                  {L"(null)", {}},         {L"(null)", Jacks(3, 4)}, {L"Digital Output", {}}};
  for (uint32_t i = 0; i < list.count; ++i) {
    const AudioEndpointInfo& e = list.entries[i];
    EXPECT_EQ(NameOf(e), expected[i].name) << i;
    ASSERT_EQ(e.jackCount, expected[i].jacks.size()) << i;
    for (uint32_t j = 0; j < e.jackCount; ++j)
      EXPECT_TRUE(SameJack(e.jacks[j], expected[i].jacks[j])) << i << "/" << j;
  }
  ExpectZeroBeyondCounts(list);
  // The values and texts are released; only the caller's names are alive.
  EXPECT_EQ(memory.live(), 3u);
  FreeNames(list);
  EXPECT_EQ(memory.live(), 0u);
}

// The result is the HRESULT of the last step taken, whatever came before.
TEST(AudioEndpointList, ResultIsTheLastStepsHresult) {
  const HRESULT kFailure = HRESULT(0x88890004);
  const struct {
    EndpointSpec last;
    bool itemFails;
    HRESULT expected;
  } cases[] = {
      {{.name = L"A", .reach = Reach::kNotConnected}, false, kNotConnected},
      {{.name = L"A", .reach = Reach::kNoTopology, .failure = kFailure}, false, kFailure},
      {{.name = L"A", .reach = Reach::kNoConnector, .failure = kFailure}, false, kFailure},
      {{.name = L"A", .reach = Reach::kNoPart}, false, E_NOINTERFACE},
      {{.name = L"A", .reach = Reach::kNoJacks, .failure = kFailure}, false, kFailure},
      {{.name = L"A", .valueResult = E_FAIL, .jacks = Jacks(1)}, false, S_OK},
      {{.name = L"A"}, true, kFailure},
  };
  for (const auto& c : cases) {
    FakeCollection endpoints({{.name = L"First", .reach = Reach::kNotConnected}, c.last});
    if (c.itemFails) endpoints.FailItem(1, kFailure);
    AudioEndpointList list{};
    EXPECT_EQ(ListAudioEndpoints(&endpoints, nullptr, FormatName, &list), c.expected)
        << std::hex << c.expected;
    EXPECT_EQ(list.count, c.itemFails ? 1u : 2u);
    ExpectZeroBeyondCounts(list);
    FreeNames(list);
  }
}

TEST(AudioEndpointList, FilterKeepsTheExactNameAndTheUnnamed) {
  const std::vector<EndpointSpec> specs = {{.name = L"Speakers (2)"},
                                           {.name = L"Speakers"},
                                           {.name = L"speakers"},
                                           {.name = nullptr, .jacks = Jacks(1)}};
  const struct {
    const wchar_t* filter;
    std::vector<std::wstring> names;
  } cases[] = {{L"Speakers", {L"Speakers", L"(null)"}},
               {L"SPEAKERS", {L"(null)"}},
               {L"Speakers (", {L"(null)"}},
               {L"", {L"(null)"}}};
  for (const auto& c : cases) {
    FakeCollection endpoints(specs);
    AudioEndpointList list{};
    ListAudioEndpoints(&endpoints, c.filter, FormatName, &list);
    ASSERT_EQ(list.count, c.names.size());
    for (uint32_t i = 0; i < list.count; ++i) EXPECT_EQ(NameOf(list.entries[i]), c.names[i]);
    ExpectZeroBeyondCounts(list);
    FreeNames(list);
  }
}

TEST(AudioEndpointList, KeepsTwentyEntriesAndTenJacksEach) {
  std::vector<std::wstring> names;
  std::vector<EndpointSpec> specs;
  for (int i = 0; i < 25; ++i) names.push_back(L"Endpoint " + std::to_wstring(i));
  for (int i = 0; i < 25; ++i)
    specs.push_back({.name = names[i].c_str(), .jacks = Jacks(i == 0 ? 14 : 1, 100 * i)});
  FakeCollection endpoints(specs);
  AudioEndpointList list{};
  EXPECT_EQ(ListAudioEndpoints(&endpoints, nullptr, FormatName, &list), S_OK);
  ASSERT_EQ(list.count, 20u);
  EXPECT_EQ(endpoints.items, 20);
  EXPECT_EQ(list.entries[0].jackCount, 10u);
  EXPECT_EQ(endpoints.endpoint(0).jacks().reads, 10);
  for (uint32_t j = 0; j < 10; ++j) EXPECT_TRUE(SameJack(list.entries[0].jacks[j], Jack(j)));
  for (uint32_t i = 0; i < 20; ++i) {
    EXPECT_EQ(NameOf(list.entries[i]), names[i]);
    if (i > 0) {
      EXPECT_EQ(list.entries[i].jackCount, 1u);
      EXPECT_TRUE(SameJack(list.entries[i].jacks[0], Jack(100 * i)));
    }
  }
  ExpectZeroBeyondCounts(list);
  FreeNames(list);
}

TEST(AudioEndpointList, AThrowingEndpointLeavesNothingBehind) {
  TaskMemoryCount memory;
  ASSERT_TRUE(memory.registered());
  FakeCollection endpoints({{.name = L"Speakers", .jacks = Jacks(2)},
                            {.name = L"Headphones", .jacks = Jacks(1)},
                            {.name = L"Broken", .jacks = Jacks(1), .throwOnJacks = true},
                            {.name = L"Never reached"}});
  StaleList out;
  EXPECT_EQ(ListAudioEndpoints(&endpoints, nullptr, FormatName, &out.list), -1);
  EXPECT_TRUE(AllZero(&out.list, sizeof out.list));
  EXPECT_EQ(memory.live(), 0u);
  EXPECT_EQ(endpoints.items, 3);
}

TEST(AudioEndpointList, NullRecordOrCollection) {
  FakeCollection endpoints({{.name = L"Speakers"}});
  EXPECT_EQ(ListAudioEndpoints(&endpoints, nullptr, FormatName, nullptr), -1);
  EXPECT_EQ(endpoints.items, 0);
  StaleList out;
  EXPECT_EQ(ListAudioEndpoints(nullptr, L"Speakers", FormatName, &out.list), -1);
  EXPECT_TRUE(AllZero(&out.list, sizeof out.list));
  FakeCollection none({});
  StaleList empty;
  EXPECT_EQ(ListAudioEndpoints(&none, nullptr, FormatName, &empty.list), S_OK);
  EXPECT_TRUE(AllZero(&empty.list, sizeof empty.list));
}

// The device enumerator, creatable for the length of a test, with the
// endpoints it enumerates. (They have no names: the DLL formats names with
// the system's formatter.)
class FakeEnumerator : public ComFake<IMMDeviceEnumerator> {
 public:
  explicit FakeEnumerator(const std::vector<EndpointSpec>& specs) : collection(specs) {}
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow flow, DWORD states,
                                               IMMDeviceCollection** devices) override {
    ++enumerations;
    EXPECT_EQ(flow, eRender);
    EXPECT_EQ(states, DWORD(DEVICE_STATEMASK_ALL));
    return collection.QueryInterface(__uuidof(IMMDeviceCollection), reinterpret_cast<void**>(devices));
  }
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow, ERole, IMMDevice**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override {
    return E_NOTIMPL;
  }
  FakeCollection collection;
  int enumerations = 0;
};

using GetList = decltype(MMDeviceUtils_GetList);

TEST(AudioEndpointList, EnumeratorComesOnFirstUseAndGoesWithTheLibrary) {
  FakeEnumerator enumerator(
      {{.name = nullptr, .jacks = Jacks(2)}, {.name = nullptr, .reach = Reach::kNotConnected}});
  int failuresLeft = 1;
  ScopedClassObject registration(__uuidof(MMDeviceEnumerator), [&](REFIID iid, void** out) {
    if (failuresLeft-- > 0) return E_OUTOFMEMORY;
    return enumerator.QueryInterface(iid, out);
  });
  ASSERT_TRUE(registration.registered());
  LoadedLibrary dll;
  ASSERT_TRUE(dll.loaded());
  GetList* getList = dll.Function<GetList>("MMDeviceUtils_GetList");
  ASSERT_NE(getList, nullptr);
  // Loading made nothing, and neither does a call without a record.
  EXPECT_EQ(registration.creations(), 0);
  EXPECT_EQ(getList(nullptr, nullptr), -1);
  EXPECT_EQ(registration.creations(), 0);

  // A thread without COM cannot create the enumerator; a failed creation is
  // tried again on the next call.
  StaleList out;
  HRESULT hr = 0;
  std::thread([&] { hr = getList(&out.list, nullptr); }).join();
  EXPECT_EQ(hr, -1);
  EXPECT_TRUE(AllZero(&out.list, sizeof out.list));
  EXPECT_EQ(getList(&out.list, nullptr), -1);
  EXPECT_EQ(registration.creations(), 1);

  for (int call = 0; call < 2; ++call) {
    std::memset(&out.list, 0xCD, sizeof out.list);
    EXPECT_EQ(getList(&out.list, nullptr), kNotConnected);
    EXPECT_EQ(out.list.count, 2u);
    EXPECT_EQ(out.list.entries[0].jackCount, 2u);
    EXPECT_EQ(out.list.entries[1].jackCount, 0u);
    ExpectZeroBeyondCounts(out.list);
  }
  EXPECT_EQ(registration.creations(), 2);
  EXPECT_EQ(enumerator.enumerations, 1);
  EXPECT_GT(enumerator.refs(), 0);
  EXPECT_GT(enumerator.collection.refs(), 0);
  dll.Unload();
  EXPECT_EQ(enumerator.refs(), 0);
  EXPECT_EQ(enumerator.collection.refs(), 0);
}

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(AudioEndpointList, ListsTheSystemsEndpoints) {
  LoadedLibrary dll;
  ASSERT_TRUE(dll.loaded());
  GetList* getList = dll.Function<GetList>("MMDeviceUtils_GetList");
  StaleList out;
  const HRESULT hr = getList(&out.list, nullptr);
  EXPECT_NE(hr, -1);
  EXPECT_LE(out.list.count, 20u);
  ExpectZeroBeyondCounts(out.list);
  // Wine's enumerator has no endpoints without a sound device.
  if (RunningUnderWine()) {
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(out.list.count, 0u);
  }
  FreeNames(out.list);
}

}  // namespace
}  // namespace fk::test
