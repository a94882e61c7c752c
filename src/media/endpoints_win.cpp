// MMDeviceUtils_GetList: the render endpoints with their names and the jacks
// of the connector behind each.
#include "media/endpoints_win.h"

#include <devicetopology.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "media/com_win.h"

namespace fk::media {
namespace {

constexpr PROPERTYKEY kFriendlyNameKey = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

// The record crosses the export boundary: its layout is fixed.
static_assert(sizeof(KSJACK_DESCRIPTION) == 28);
static_assert(sizeof(AudioEndpointInfo) == 296 && offsetof(AudioEndpointInfo, friendlyName) == 0 &&
              offsetof(AudioEndpointInfo, jackCount) == 8 && offsetof(AudioEndpointInfo, jacks) == 12 &&
              offsetof(AudioEndpointInfo, padding) == 292);
static_assert(sizeof(AudioEndpointList) == 5928 && offsetof(AudioEndpointList, count) == 0 &&
              offsetof(AudioEndpointList, padding) == 4 && offsetof(AudioEndpointList, entries) == 8);

constexpr uint32_t kMaxEntries = std::extent_v<decltype(AudioEndpointList::entries)>;
constexpr uint32_t kMaxJacks = std::extent_v<decltype(AudioEndpointInfo::jacks)>;

struct CoTaskMemDeleter {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};
using CoTaskText = std::unique_ptr<wchar_t, CoTaskMemDeleter>;

struct PropertyValue {
  PROPVARIANT value;
  PropertyValue() { PropVariantInit(&value); }
  ~PropertyValue() { PropVariantClear(&value); }
  PropertyValue(const PropertyValue&) = delete;
  PropertyValue& operator=(const PropertyValue&) = delete;
};

// The record being filled. It owns the names in it until it is handed to the
// caller, so that a listing that fails leaves none behind.
class EndpointRecord {
 public:
  EndpointRecord() = default;
  EndpointRecord(const EndpointRecord&) = delete;
  EndpointRecord& operator=(const EndpointRecord&) = delete;
  ~EndpointRecord() {
    for (AudioEndpointInfo& entry : list_.entries) SysFreeString(entry.friendlyName);
  }

  bool Full() const { return list_.count == kMaxEntries; }
  AudioEndpointInfo& Next() { return list_.entries[list_.count]; }
  void Keep() { ++list_.count; }
  void HandTo(AudioEndpointList* out) {
    *out = list_;
    list_ = {};
  }

 private:
  AudioEndpointList list_{};
};

// The device's display name; null when its store, the value or the text
// cannot be had. hr takes the result of reading the value when there is a
// store to read it from.
CoTaskText ReadDisplayName(IMMDevice* device, DisplayFormatter format, HRESULT& hr) {
  ComPtr<IPropertyStore> store;
  if (FAILED(device->OpenPropertyStore(STGM_READ, store.Put()))) return nullptr;
  PropertyValue name;
  hr = store->GetValue(kFriendlyNameKey, &name.value);
  if (FAILED(hr)) return nullptr;
  wchar_t* text = nullptr;
  const HRESULT formatted = format(kFriendlyNameKey, name.value, PDFF_DEFAULT, &text);
  CoTaskText owned(text);
  return SUCCEEDED(formatted) ? std::move(owned) : nullptr;
}

// Device topology, its first connector, the part that connector leads to and
// that part's jack descriptions, as far as the walk gets; hr takes every
// step's result. At most kMaxJacks are kept.
void ReadJacks(IMMDevice* device, AudioEndpointInfo& entry, HRESULT& hr) {
  ComPtr<IDeviceTopology> topology;
  hr = device->Activate(__uuidof(IDeviceTopology), CLSCTX_ALL, nullptr, topology.PutVoid());
  if (FAILED(hr)) return;
  ComPtr<IConnector> connector;
  hr = topology->GetConnector(0, connector.Put());
  if (FAILED(hr)) return;
  ComPtr<IConnector> peer;
  hr = connector->GetConnectedTo(peer.Put());
  if (FAILED(hr)) return;
  ComPtr<IPart> part;
  hr = QueryComInterface(peer.Get(), __uuidof(IPart), part);
  if (FAILED(hr)) return;
  ComPtr<IKsJackDescription> jacks;
  hr = part->Activate(CLSCTX_ALL, __uuidof(IKsJackDescription), jacks.PutVoid());
  if (FAILED(hr)) return;
  UINT reported = 0;
  jacks->GetJackCount(&reported);
  entry.jackCount = std::min<uint32_t>(reported, kMaxJacks);
  for (UINT j = 0; j < entry.jackCount; ++j) {
    KSJACK_DESCRIPTION description{};
    jacks->GetJackDescription(j, &description);
    entry.jacks[j] = description;
  }
}

// Every endpoint not skipped by the filter gets an entry, whether or not its
// name or jacks could be read; the listing stops when the record is full.
HRESULT FillRecord(IMMDeviceCollection* collection, const wchar_t* nameFilter, DisplayFormatter format,
                   EndpointRecord& record) {
  HRESULT hr = S_OK;
  UINT count = 0;
  collection->GetCount(&count);
  for (UINT i = 0; i < count && !record.Full(); ++i) {
    ComPtr<IMMDevice> device;
    hr = collection->Item(i, device.Put());
    if (FAILED(hr)) continue;
    const CoTaskText name = ReadDisplayName(device.Get(), format, hr);
    if (name != nullptr && nameFilter != nullptr && StrCmpCW(nameFilter, name.get()) != 0) continue;
    AudioEndpointInfo& entry = record.Next();
    if (name != nullptr) entry.friendlyName = SysAllocString(name.get());
    ReadJacks(device.Get(), entry, hr);
    record.Keep();
  }
  return hr;
}

// The enumerator and its collection, held from the first call that can make
// them until the library is unloaded. Nothing here runs while the library
// loads: the object is constant-initialised.
class EndpointSource {
 public:
  constexpr EndpointSource() = default;
  ~EndpointSource() {
    enumerator_.Reset();
    collection_.Reset();
  }

  IMMDeviceCollection* Collection() noexcept {
    AcquireSRWLockExclusive(&lock_);
    if (!collection_) Create();
    IMMDeviceCollection* collection = collection_.Get();
    ReleaseSRWLockExclusive(&lock_);
    return collection;
  }

 private:
  // A failure (COM not initialised on this thread, say) leaves both empty,
  // for a later call to try again.
  void Create() noexcept {
    ComPtr<IMMDeviceEnumerator> enumerator;
    if (FAILED(CreateComObject(__uuidof(MMDeviceEnumerator), CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                               enumerator)))
      return;
    ComPtr<IMMDeviceCollection> collection;
    if (FAILED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATEMASK_ALL, collection.Put()))) return;
    enumerator_ = std::move(enumerator);
    collection_ = std::move(collection);
  }

  SRWLOCK lock_ = SRWLOCK_INIT;
  ComPtr<IMMDeviceEnumerator> enumerator_;
  ComPtr<IMMDeviceCollection> collection_;
};

constinit EndpointSource source;

}  // namespace

HRESULT ListAudioEndpoints(IMMDeviceCollection* collection, const wchar_t* nameFilter,
                           DisplayFormatter format, AudioEndpointList* out) noexcept {
  if (out == nullptr) return -1;
  *out = {};
  if (collection == nullptr) return -1;
  EndpointRecord record;
  try {
    const HRESULT hr = FillRecord(collection, nameFilter, format, record);
    record.HandTo(out);
    return hr;
  } catch (...) {
    *out = {};
    return -1;
  }
}

IMMDeviceCollection* RenderEndpoints() noexcept { return source.Collection(); }

}  // namespace fk::media

extern "C" FK_API HRESULT MMDeviceUtils_GetList(AudioEndpointList* out, const wchar_t* nameFilter) {
  if (out == nullptr) return -1;
  return fk::media::ListAudioEndpoints(fk::media::RenderEndpoints(), nameFilter, PSFormatForDisplayAlloc,
                                       out);
}
