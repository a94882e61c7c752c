// DSRemoveAllFilters, DSRemoveFilter and DSIsFilePlayable over DirectShow.
// Every object is the platform's or an outside party's, created by class
// identifier in-process; the library only connects and asks them.
#include <cwchar>
#include <utility>
#include <vector>

#include "framekit.h"
#include "media/com_win.h"
#include "media/directshow.h"

namespace fk::media {

namespace {

template <class T>
HRESULT CreateInProcess(REFCLSID clsid, REFIID iid, ComPtr<T>& out) {
  return CreateComObject(clsid, CLSCTX_INPROC_SERVER, iid, out);
}

void RemoveFilterIgnoringExceptions(IFilterGraph* graph, IBaseFilter* filter) {
  try {
    graph->RemoveFilter(filter);
  } catch (...) {
  }
}

// IFileSourceFilter::Load of a source filter; E_NOINTERFACE when the filter
// has no such interface.
HRESULT LoadFile(IBaseFilter* filter, const wchar_t* path) {
  ComPtr<IFileSourceFilter> fileSource;
  QueryComInterface(filter, IID_IFileSourceFilter, fileSource);
  if (!fileSource) return E_NOINTERFACE;
  return fileSource->Load(path, nullptr);
}

// The objects of one playability probe. Leaving it empties the graph, then
// releases the filters, the builder and the graph.
struct ProbeGraph {
  ComPtr<IGraphBuilder> graph;
  ComPtr<ICaptureGraphBuilder2> builder;
  ComPtr<IBaseFilter> source, reader, decoder, renderer;

  // Creates the filter graph and the capture graph builder working on it;
  // false, holding neither, when either cannot be created.
  bool Open() {
    CreateInProcess(CLSID_FilterGraph, IID_IGraphBuilder, graph);
    CreateInProcess(CLSID_CaptureGraphBuilder2, IID_ICaptureGraphBuilder2, builder);
    if (!graph || !builder) {
      builder.Reset();
      graph.Reset();
      return false;
    }
    builder->SetFiltergraph(graph.Get());
    return true;
  }

  ~ProbeGraph() {
    if (graph) {
      try {
        RemoveAllGraphFilters(graph.Get());
      } catch (...) {
      }
    }
    source.Reset();
    reader.Reset();
    decoder.Reset();
    renderer.Reset();
    builder.Reset();
    graph.Reset();
  }
};

// The File Source (Async.) filter reading path, feeding the MPEG-4
// demultiplexer, which becomes the source. Leaves g.source empty when the
// file does not load or the demultiplexer cannot be created.
void OpenThroughMp4Demultiplexer(ProbeGraph& g, const wchar_t* path) {
  CreateInProcess(CLSID_AsyncReader, IID_IBaseFilter, g.reader);
  if (!g.reader) return;
  g.graph->AddFilter(g.reader.Get(), L"File source (async.)");
  if (LoadFile(g.reader.Get(), path) != S_OK) return;
  CreateInProcess(kGdclMp4Demultiplexer, IID_IBaseFilter, g.source);
  if (!g.source) {
    g.reader.Reset();
    return;
  }
  g.graph->AddFilter(g.source.Get(), L"GDCL Mpeg-4 Demultiplexor");
  ComPtr<IPin> demuxIn, readerOut;
  GetPin(g.source.Get(), PINDIR_INPUT, demuxIn.Put());
  GetPin(g.reader.Get(), PINDIR_OUTPUT, readerOut.Put());
  if (readerOut && demuxIn) g.graph->Connect(readerOut.Get(), demuxIn.Get());
}

// Renders what g.source offers: its free output pins one by one, then
// whole streams through the capture graph builder (video into a Video
// Mixing Renderer 9, then any stream, then audio, then the file once more).
int32_t RenderSource(ProbeGraph& g, const wchar_t* path, int32_t* reason) {
  IUnknown* const source = g.source.Get();
  bool rendered = false;
  RenderUnconnectedOutputPins(g.graph.Get(), g.source.Get(), &rendered);
  if (rendered) {
    *reason = kRenderedOk;
    return 1;
  }
  CreateInProcess(CLSID_VideoMixingRenderer9, IID_IBaseFilter, g.renderer);
  if (g.renderer) g.graph->AddFilter(g.renderer.Get(), L"VMR9");
  const bool videoRendered =
      g.builder->RenderStream(nullptr, &MEDIATYPE_Stream, source, nullptr, g.renderer.Get()) == S_OK;
  if (!videoRendered) g.builder->RenderStream(nullptr, &MEDIATYPE_Video, source, nullptr, g.renderer.Get());

  HRESULT hr = g.builder->RenderStream(nullptr, &MEDIATYPE_Stream, source, nullptr, nullptr);
  if (hr == S_OK) {
    *reason = kRenderedOk;
    return 1;
  }
  hr = g.builder->RenderStream(nullptr, &MEDIATYPE_Audio, source, nullptr, nullptr);
  if (hr != S_OK) hr = g.graph->RenderFile(path, nullptr);
  if (videoRendered) {
    *reason = kRenderedOk;
    return 1;
  }
  *reason = ReasonForResult(hr);
  return 0;
}

// The playability test without the LAV splitter installed: the graph
// manager's own rendering, then a source chosen by it, the MPEG-4
// demultiplexer for ".mp4" paths or the LAV splitter, whose output is
// rendered.
int32_t TryDirectShowGraphs(ProbeGraph& g, const wchar_t* path, int32_t* reason) {
  if (!g.Open()) {
    *reason = kOtherFailure;
    return 0;
  }
  const HRESULT hr = g.graph->RenderFile(path, nullptr);
  if (hr == S_OK || hr == VFW_S_AUDIO_NOT_RENDERED || hr == VFW_S_PARTIAL_RENDER ||
      hr == VFW_S_VIDEO_NOT_RENDERED) {
    *reason = ReasonForResult(hr);
    return 1;
  }
  RemoveAllGraphFilters(g.graph.Get());
  if (g.graph->AddSourceFilter(path, L"SOURCE", g.source.Put()) != S_OK) g.source.Reset();
  if (!g.source && PathHasMp4Extension(path)) OpenThroughMp4Demultiplexer(g, path);
  if (!g.source) {
    CreateInProcess(kLavSplitterSource, IID_IBaseFilter, g.source);
    if (!g.source) {
      *reason = kNoSourceFilter;
      return 0;
    }
    g.graph->AddFilter(g.source.Get(), L"LAV Splitter Source");
    LoadFile(g.source.Get(), path);
  }
  return RenderSource(g, path, reason);
}

int32_t IsFilePlayable(const wchar_t* path, int32_t* reason) {
  if (LavSplitterAvailable()) return TryLavSplitterGraph(path, reason);
  ProbeGraph g;
  try {
    return TryDirectShowGraphs(g, path, reason);
  } catch (...) {
    *reason = kOtherFailure;
    return 0;
  }
}

}  // namespace

int32_t ReasonForResult(HRESULT hr) {
  switch (hr) {
    case S_OK:
      return kRenderedOk;
    case VFW_S_AUDIO_NOT_RENDERED:
      return kAudioNotRendered;
    case VFW_S_VIDEO_NOT_RENDERED:
      return kVideoNotRendered;
    case VFW_S_PARTIAL_RENDER:
      return kPartialRender;
    case VFW_E_CANNOT_CONNECT:
      return kCannotConnect;
    case VFW_E_CANNOT_LOAD_SOURCE_FILTER:
      return kNoSourceFilter;
    case VFW_E_CANNOT_RENDER:
      return kCannotRender;
    case VFW_E_INVALID_FILE_FORMAT:
    case E_INVALIDARG:
      return kInvalidFileFormat;
    case VFW_E_UNKNOWN_FILE_TYPE:
      return kUnknownFileType;
    case VFW_E_UNSUPPORTED_STREAM:
      return kUnsupportedStream;
    case E_ABORT:
      return kAborted;
    default:
      return kOtherFailure;
  }
}

int32_t RemoveAllGraphFilters(IFilterGraph* graph) {
  if (graph == nullptr) return E_POINTER;
  ComPtr<IEnumFilters> enumerator;
  const HRESULT hr = graph->EnumFilters(enumerator.Put());
  if (FAILED(hr)) return hr;
  if (!enumerator) return E_POINTER;
  // The filters present now, each removed once: a filter that stays in the
  // graph is not met again.
  std::vector<ComPtr<IBaseFilter>> filters;
  for (ComPtr<IBaseFilter> filter; enumerator->Next(1, filter.Put(), nullptr) == S_OK;)
    if (filter) filters.push_back(std::move(filter));
  for (ComPtr<IBaseFilter>& filter : filters) {
    RemoveFilterIgnoringExceptions(graph, filter.Get());
    filter.Reset();
  }
  return int32_t(enumerator.Reset());
}

int32_t LavSplitterAvailable() {
  ComPtr<IBaseFilter> splitter;
  return SUCCEEDED(CreateInProcess(kLavSplitterSource, IID_IBaseFilter, splitter)) && splitter ? 1 : 0;
}

int32_t TryLavSplitterGraph(const wchar_t* path, int32_t* reason) {
  // A graph that cannot be built leaves the reason at 0: only a rendering
  // result gives one.
  *reason = kRenderedOk;
  ProbeGraph g;
  try {
    if (!g.Open()) return 0;
    CreateInProcess(kLavSplitterSource, IID_IBaseFilter, g.source);
    if (!g.source) return 0;
    g.graph->AddFilter(g.source.Get(), L"LAV Splitter Source");
    LoadFile(g.source.Get(), path);
    // The decoder and the renderer are not added here: RenderStream places
    // them.
    CreateInProcess(kLavVideoDecoder, IID_IBaseFilter, g.decoder);
    if (g.decoder) CreateInProcess(CLSID_VideoMixingRenderer9, IID_IBaseFilter, g.renderer);
    if (!g.decoder || !g.renderer) return 0;
    HRESULT hr = g.builder->RenderStream(nullptr, &MEDIATYPE_Stream, g.source.Get(), g.decoder.Get(),
                                         g.renderer.Get());
    if (hr != S_OK)
      hr = g.builder->RenderStream(nullptr, &MEDIATYPE_Video, g.source.Get(), g.decoder.Get(),
                                   g.renderer.Get());
    *reason = ReasonForResult(hr);
    return hr == S_OK ? 1 : 0;
  } catch (...) {
    *reason = kOtherFailure;
    return 0;
  }
}

bool PathHasMp4Extension(const wchar_t* path) {
  wchar_t lowered[MAX_PATH];
  size_t n = 0;
  for (; n < MAX_PATH - 1 && path[n] != L'\0'; ++n) {
    const wchar_t c = path[n];
    lowered[n] = c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
  }
  lowered[n] = L'\0';
  return std::wcsstr(lowered, L".mp4") != nullptr;
}

HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin) {
  *pin = nullptr;
  if (filter == nullptr) return E_POINTER;
  ComPtr<IEnumPins> pins;
  const HRESULT hr = filter->EnumPins(pins.Put());
  if (FAILED(hr)) return hr;
  if (!pins) return E_POINTER;
  ULONG fetched = 0;
  for (ComPtr<IPin> candidate; pins->Next(1, candidate.Put(), &fetched) == S_OK;) {
    PIN_DIRECTION found;
    if (candidate && SUCCEEDED(candidate->QueryDirection(&found)) && found == direction) {
      *pin = candidate.Detach();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT RenderUnconnectedOutputPins(IGraphBuilder* graph, IBaseFilter* filter, bool* rendered) {
  *rendered = false;
  if (filter == nullptr) return E_POINTER;
  ComPtr<IEnumPins> pins;
  HRESULT hr = filter->EnumPins(pins.Put());
  if (FAILED(hr)) return hr;
  if (!pins) return E_POINTER;
  ULONG fetched = 0;
  for (ComPtr<IPin> pin; (hr = pins->Next(1, pin.Put(), &fetched)) == S_OK;) {
    if (!pin) continue;
    ComPtr<IPin> peer;
    const bool unconnected = pin->ConnectedTo(peer.Put()) == VFW_E_NOT_CONNECTED;
    peer.Reset();
    PIN_DIRECTION direction;
    if (unconnected && SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
        graph->Render(pin.Get()) == S_OK)
      *rendered = true;
  }
  return hr;
}

}  // namespace fk::media

using namespace fk::media;

extern "C" FK_API int32_t DSRemoveAllFilters(IFilterGraph* graph) {
  try {
    return RemoveAllGraphFilters(graph);
  } catch (...) {
    return -1;
  }
}

extern "C" FK_API HRESULT DSRemoveFilter(IFilterGraph* graph, IBaseFilter* filter) {
  if (graph == nullptr) return E_POINTER;
  try {
    return graph->RemoveFilter(filter);
  } catch (...) {
    return -1;
  }
}

extern "C" FK_API int32_t DSIsFilePlayable(const wchar_t* path, int32_t* reason) {
  if (path == nullptr || reason == nullptr) {
    if (reason != nullptr) *reason = kOtherFailure;
    return 0;
  }
  try {
    return IsFilePlayable(path, reason);
  } catch (...) {
    *reason = kOtherFailure;
    return 0;
  }
}
