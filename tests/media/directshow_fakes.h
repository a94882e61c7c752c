// DirectShow objects of the tests' own, for what Wine lacks or cannot be
// made to answer: filters with pins, and a filter graph manager and capture
// graph builder whose results each test scripts and whose calls it reads
// back in order. All count their references (support/com_fakes.h).
#pragma once

// clang-format off
#include <windows.h>
#include <strmif.h>
#include <uuids.h>
#include <vfwmsgs.h>
// clang-format on

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/com_fakes.h"

namespace fk::test {

// Narrow text of a wide string for the call logs (other than ASCII: '?').
inline std::string Narrow(const wchar_t* s) {
  std::string out;
  for (; s != nullptr && *s != L'\0'; ++s) out += *s < 0x80 ? char(*s) : '?';
  return out;
}

// The calls of the scripted objects of one test, in order.
using CallLog = std::vector<std::string>;

// An enumerator over a live list (of the filters of a graph, the pins of a
// filter): Next reads the list as it is at that moment. After kMaxNexts
// calls it reports the end, so that a caller looping on a graph that never
// empties stops.
template <class Enum, class Item>
class FakeEnum : public ComFake<Enum> {
 public:
  static constexpr int kMaxNexts = 1000;
  explicit FakeEnum(std::function<std::vector<Item*>()> items) : items_(std::move(items)) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG count, Item** out, ULONG* fetched) override {
    ++nexts_;
    const std::vector<Item*> items = items_();
    ULONG got = 0;
    while (got < count && position_ < items.size() && nexts_ <= kMaxNexts) {
      out[got] = items[position_++];
      out[got++]->AddRef();
    }
    if (fetched != nullptr) *fetched = got;
    return got == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    position_ += count;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(Enum**) override { return E_NOTIMPL; }

  int nexts() const { return nexts_; }

 private:
  std::function<std::vector<Item*>()> items_;
  size_t position_ = 0;
  int nexts_ = 0;
};

// Keeps the enumerators an object hands out, for the length of the test.
template <class E>
class Enumerators {
 public:
  template <class... Args>
  E& Make(Args&&... args) {
    made_.push_back(std::make_unique<E>(std::forward<Args>(args)...));
    return *made_.back();
  }
  const std::vector<std::unique_ptr<E>>& made() const { return made_; }

 private:
  std::vector<std::unique_ptr<E>> made_;
};

// A pin of a fake filter. A connection is a peer pointer without a
// reference, as the test sets it.
class FakePin : public ComFake<IPin> {
 public:
  FakePin(IBaseFilter* owner, PIN_DIRECTION direction) : owner_(owner), direction_(direction) {}

  IPin* peer = nullptr;
  HRESULT queryDirectionResult = S_OK;

  HRESULT STDMETHODCALLTYPE Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Disconnect() override {
    peer = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** out) override {
    *out = peer;
    if (peer == nullptr) return VFW_E_NOT_CONNECTED;
    peer->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE*) override { return VFW_E_NOT_CONNECTED; }
  HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override {
    info->pFilter = owner_;
    owner_->AddRef();
    info->dir = direction_;
    wcscpy(info->achName, direction_ == PINDIR_INPUT ? L"In" : L"Out");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override {
    if (SUCCEEDED(queryDirectionResult)) *direction = direction_;
    return queryDirectionResult;
  }
  HRESULT STDMETHODCALLTYPE QueryId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EndOfStream() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE BeginFlush() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EndFlush() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

 private:
  IBaseFilter* owner_;
  PIN_DIRECTION direction_;
};

// A filter with the pins the test gives it and, unless told otherwise, a
// file source interface that records what it loads.
class FakeFilter : public ComFake<IBaseFilter, IFileSourceFilter> {
 public:
  explicit FakeFilter(bool fileSource = true) : fileSource_(fileSource) {}

  FakePin& AddPin(PIN_DIRECTION direction) {
    pins_.push_back(std::make_unique<FakePin>(this, direction));
    return *pins_.back();
  }
  FakePin& pin(size_t i) { return *pins_[i]; }

  std::vector<std::wstring> loaded;  // paths handed to Load
  HRESULT loadResult = S_OK;
  std::wstring nameInGraph;
  std::vector<std::wstring> joins;  // names of JoinFilterGraph, "" for leaving

  // IPersist, IMediaFilter
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override {
    *clsid = GUID_NULL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Pause() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetState(DWORD, FILTER_STATE* state) override {
    *state = State_Stopped;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override {
    *clock = nullptr;
    return S_OK;
  }
  // IBaseFilter
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** out) override {
    auto& e = pinEnumerators_.Make([this] {
      std::vector<IPin*> pins;
      for (auto& p : pins_) pins.push_back(p.get());
      return pins;
    });
    return e.QueryInterface(IID_IEnumPins, reinterpret_cast<void**>(out));
  }
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR, IPin**) override { return VFW_E_NOT_FOUND; }
  HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override {
    wcsncpy(info->achName, nameInGraph.c_str(), MAX_FILTER_NAME - 1);
    info->achName[MAX_FILTER_NAME - 1] = L'\0';
    info->pGraph = graph_;
    if (graph_ != nullptr) graph_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override {
    graph_ = graph;  // a filter keeps no reference on its graph
    nameInGraph = name != nullptr ? name : L"";
    joins.push_back(nameInGraph);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }
  // IFileSourceFilter
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR path, const AM_MEDIA_TYPE*) override {
    loaded.emplace_back(path != nullptr ? path : L"(null)");
    return loadResult;
  }
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }

 protected:
  void* Find(REFIID iid) override {
    if (iid == IID_IPersist || iid == IID_IMediaFilter) return static_cast<IBaseFilter*>(this);
    if (iid == IID_IFileSourceFilter && !fileSource_) return nullptr;
    return ComFake::Find(iid);
  }

 private:
  bool fileSource_;
  IFilterGraph* graph_ = nullptr;
  std::vector<std::unique_ptr<FakePin>> pins_;
  Enumerators<FakeEnum<IEnumPins, IPin>> pinEnumerators_;
};

// A filter graph manager that holds the filters added to it and answers as
// the test scripts it, logging each call.
class ScriptedGraph : public ComFake<IGraphBuilder> {
 public:
  explicit ScriptedGraph(CallLog& log) : log_(log) {}
  ~ScriptedGraph() override {
    for (auto& f : filters_) f.filter->Release();
  }

  // Results of RenderFile, call by call; the last one repeats.
  std::vector<HRESULT> renderFileResults{VFW_E_UNKNOWN_FILE_TYPE};
  // AddSourceFilter's result and the filter it adds and hands out (none
  // when null).
  HRESULT addSourceResult = VFW_E_CANNOT_LOAD_SOURCE_FILTER;
  IBaseFilter* addSourceFilter = nullptr;
  HRESULT renderResult = VFW_E_CANNOT_RENDER;
  HRESULT enumFiltersResult = S_OK;
  // References that others hold on each enumerator handed out.
  ULONG enumeratorExtraRefs = 0;
  // RemoveFilter of a filter in the graph: S_OK removes it; a failure
  // leaves it. May throw.
  std::function<HRESULT(IBaseFilter*)> removeFilter = [](IBaseFilter*) { return S_OK; };
  std::function<void()> onRenderFile = [] {};

  std::vector<std::wstring> renderFilePaths, addSourcePaths;
  // Connect(out, in): the pins, and the class of the filter that owns out.
  std::vector<std::pair<IPin*, IPin*>> connections;
  std::vector<CLSID> connectedFromClasses;
  std::vector<IPin*> rendered;  // Render(pin)

  std::vector<IBaseFilter*> filters() const {
    std::vector<IBaseFilter*> out;
    for (auto& f : filters_) out.push_back(f.filter);
    return out;
  }
  const Enumerators<FakeEnum<IEnumFilters, IBaseFilter>>& enumerators() const { return enumerators_; }
  void Add(IBaseFilter* filter, const wchar_t* name) {
    filter->AddRef();
    filters_.push_back({filter, name});
  }

  // IFilterGraph
  HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* filter, LPCWSTR name) override {
    log_.push_back("AddFilter " + Narrow(name));
    if (filter == nullptr) return E_POINTER;
    Add(filter, name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter* filter) override {
    for (size_t i = 0; i < filters_.size(); ++i) {
      if (filters_[i].filter != filter) continue;
      log_.push_back("RemoveFilter " + Narrow(filters_[i].name.c_str()));
      const HRESULT hr = removeFilter(filter);
      if (hr == S_OK) {
        filters_.erase(filters_.begin() + ptrdiff_t(i));
        filter->Release();
      }
      return hr;
    }
    log_.push_back("RemoveFilter (not in the graph)");
    return VFW_E_NOT_FOUND;
  }
  HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters** out) override {
    log_.push_back("EnumFilters");
    *out = nullptr;
    if (FAILED(enumFiltersResult)) return enumFiltersResult;
    auto& e = enumerators_.Make([this] { return filters(); });
    for (ULONG i = 0; i < enumeratorExtraRefs; ++i) e.AddRef();
    return e.QueryInterface(IID_IEnumFilters, reinterpret_cast<void**>(out));
  }
  HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR, IBaseFilter**) override { return VFW_E_NOT_FOUND; }
  HRESULT STDMETHODCALLTYPE ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Disconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDefaultSyncSource() override { return S_OK; }
  // IGraphBuilder
  HRESULT STDMETHODCALLTYPE Connect(IPin* out, IPin* in) override {
    log_.push_back("Connect");
    connections.emplace_back(out, in);
    CLSID owner = GUID_NULL;
    PIN_INFO info{};
    if (out != nullptr && SUCCEEDED(out->QueryPinInfo(&info)) && info.pFilter != nullptr) {
      info.pFilter->GetClassID(&owner);
      info.pFilter->Release();
    }
    connectedFromClasses.push_back(owner);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Render(IPin* pin) override {
    log_.push_back("Render");
    rendered.push_back(pin);
    return renderResult;
  }
  HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR path, LPCWSTR) override {
    log_.push_back("RenderFile");
    renderFilePaths.emplace_back(path);
    onRenderFile();
    const size_t call = renderFilePaths.size() - 1;
    return renderFileResults[call < renderFileResults.size() ? call : renderFileResults.size() - 1];
  }
  HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR path, LPCWSTR name, IBaseFilter** out) override {
    log_.push_back("AddSourceFilter " + Narrow(name));
    addSourcePaths.emplace_back(path);
    *out = addSourceFilter;
    if (addSourceFilter != nullptr) {
      Add(addSourceFilter, name);
      addSourceFilter->AddRef();
    }
    return addSourceResult;
  }
  HRESULT STDMETHODCALLTYPE SetLogFile(DWORD_PTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Abort() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ShouldOperationContinue() override { return S_OK; }

 protected:
  void* Find(REFIID iid) override {
    if (iid == IID_IFilterGraph) return static_cast<IGraphBuilder*>(this);
    return ComFake::Find(iid);
  }

 private:
  struct Entry {
    IBaseFilter* filter;
    std::wstring name;
  };
  CallLog& log_;
  std::vector<Entry> filters_;
  Enumerators<FakeEnum<IEnumFilters, IBaseFilter>> enumerators_;
};

// One RenderStream call as the capture graph builder received it.
struct RenderStreamCall {
  GUID type;
  IUnknown* source;
  IBaseFilter* intermediate;
  IBaseFilter* sink;
};

inline std::string MediaTypeName(const GUID& type) {
  if (type == MEDIATYPE_Stream) return "Stream";
  if (type == MEDIATYPE_Video) return "Video";
  if (type == MEDIATYPE_Audio) return "Audio";
  return "other";
}

// A capture graph builder whose RenderStream results the test scripts.
class ScriptedCaptureBuilder : public ComFake<ICaptureGraphBuilder2> {
 public:
  explicit ScriptedCaptureBuilder(CallLog& log) : log_(log) {}

  std::function<HRESULT(const RenderStreamCall&)> renderStream = [](const RenderStreamCall&) {
    return VFW_E_CANNOT_RENDER;
  };
  std::vector<RenderStreamCall> calls;
  IGraphBuilder* graph = nullptr;  // as SetFiltergraph gave it

  HRESULT STDMETHODCALLTYPE SetFiltergraph(IGraphBuilder* g) override {
    log_.push_back("SetFiltergraph");
    graph = g;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFiltergraph(IGraphBuilder**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetOutputFileName(const GUID*, LPCOLESTR, IBaseFilter**,
                                              IFileSinkFilter**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FindInterface(const GUID*, const GUID*, IBaseFilter*, REFIID, void**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RenderStream(const GUID* category, const GUID* type, IUnknown* source,
                                         IBaseFilter* intermediate, IBaseFilter* sink) override {
    const RenderStreamCall call{type != nullptr ? *type : GUID_NULL, source, intermediate, sink};
    log_.push_back("RenderStream " + MediaTypeName(call.type) +
                   (category != nullptr ? " with category" : ""));
    calls.push_back(call);
    return renderStream(call);
  }
  HRESULT STDMETHODCALLTYPE ControlStream(const GUID*, const GUID*, IBaseFilter*, REFERENCE_TIME*,
                                          REFERENCE_TIME*, WORD, WORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE AllocCapFile(LPCOLESTR, DWORDLONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyCaptureFile(LPOLESTR, LPOLESTR, int, IAMCopyCaptureFileProgress*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FindPin(IUnknown*, PIN_DIRECTION, const GUID*, const GUID*, BOOL, int,
                                    IPin**) override {
    return E_NOTIMPL;
  }

 private:
  CallLog& log_;
};

}  // namespace fk::test
