/*
 * Exercises the graph clean-up and the playability check of the library against two kinds of COM
 * objects: Wine's own DirectShow classes and scripted fakes that log each call. The library
 * creates its objects by class identifier, so a test steers it by registering a fake under that
 * identifier and scripting the HRESULTs the fake returns. The playability tests share one fixture:
 * they register the fakes, run the check, then compare its return value, the reason it wrote, the
 * order of the logged calls and the reference counts left behind. The last tests run the check on
 * real files with nothing replaced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framekit.h"
#include "media/com_win.h"
#include "media/directshow.h"
#include "media/directshow_fakes.h"
#include "support/com_fakes.h"
#include "support/stills.h"

namespace fk::test {
namespace {

using media::ComPtr;

// Runs during static initialisation, before the tests start. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
const auto* const kCom = testing::AddGlobalTestEnvironment(new ComEnvironment);

// The identifiers the library must ask for, written out here.
constexpr CLSID kFilterGraph = {0xe436ebb3, 0x524f, 0x11ce, {0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
constexpr IID kIGraphBuilder = {0x56a868a9, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
constexpr CLSID kCaptureGraphBuilder2 = {
    0xbf87b6e1, 0x8c27, 0x11d0, {0xb3, 0xf0, 0x00, 0xaa, 0x00, 0x37, 0x61, 0xc5}};
constexpr IID kICaptureGraphBuilder2 = {
    0x93e5a4e0, 0x2d50, 0x11d2, {0xab, 0xfa, 0x00, 0xa0, 0xc9, 0xc6, 0xe3, 0x8d}};
constexpr IID kIBaseFilter = {0x56a86895, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
constexpr CLSID kAsyncReader = {0xe436ebb5, 0x524f, 0x11ce, {0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
constexpr CLSID kVmr9 = {0x51b4abf3, 0x748f, 0x4e3b, {0xa2, 0x76, 0xc8, 0x28, 0x33, 0x0e, 0x92, 0x6a}};
constexpr CLSID kLavSplitter = {0xb98d13e7, 0x55db, 0x4385, {0xa3, 0x3d, 0x09, 0xfd, 0x1b, 0xa2, 0x63, 0x38}};
constexpr CLSID kLavDecoder = {0xee30215d, 0x164f, 0x4a92, {0xa4, 0xeb, 0x9d, 0x4c, 0x13, 0x39, 0x0f, 0x9f}};
constexpr CLSID kNullRenderer = {
    0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};
constexpr CLSID kGdclDemux = {0x025be2e4, 0x1787, 0x4da4, {0xa5, 0x85, 0xc5, 0xb2, 0xb9, 0xee, 0xb5, 0x7c}};

// Widens each char on its own without decoding, so it is right for ASCII only. The non-ASCII path
// test spells out a wide literal instead.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// An object made creatable under clsid, with the interfaces asked of it.
class Registered {
 public:
  // The callback captures this, so the object must stay at one address while it is registered; the
  // fixture therefore keeps these behind unique_ptr. The identifier is recorded before create
  // runs, so a creation that fails is counted too.
  Registered(REFCLSID clsid, ScopedClassObject::Create create)
      : registration_(clsid, [this, create](REFIID iid, void** out) {
          iids.push_back(iid);
          return create(iid, out);
        }) {}
  std::vector<IID> iids;
  bool registered() const { return registration_.registered(); }

 private:
  // Declared after iids so that it is destroyed first: the callback writes to iids and must be
  // gone before that vector is.
  ScopedClassObject registration_;
};

// A failed creation is only an EXPECT here, because ASSERT cannot be used in a function that
// returns a value. Callers test the pointer before using it.
ComPtr<IGraphBuilder> WineGraph() {
  ComPtr<IGraphBuilder> graph;
  EXPECT_EQ(media::CreateComObject(CLSID_FilterGraph, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph), S_OK);
  return graph;
}

// The pointers returned carry no reference: f gives its own up, so they are good only while the
// graph still holds the filters. A failed enumeration looks the same as an empty graph.
std::vector<IBaseFilter*> FiltersOf(IFilterGraph* graph) {
  std::vector<IBaseFilter*> filters;
  ComPtr<IEnumFilters> e;
  if (graph->EnumFilters(e.Put()) != S_OK) return filters;
  for (ComPtr<IBaseFilter> f; e->Next(1, f.Put(), nullptr) == S_OK;) filters.push_back(f.Get());
  return filters;
}

// ------------------------------------------------------------------------
// DSRemoveAllFilters and DSRemoveFilter

TEST(RemoveAllFilters, EmptyWineGraphGivesZero) {
  ComPtr<IGraphBuilder> graph = WineGraph();
  ASSERT_TRUE(graph);
  EXPECT_EQ(DSRemoveAllFilters(graph.Get()), 0);
}

TEST(RemoveAllFilters, EmptiesAWineGraphOfWineAndFakeFilters) {
  // The fakes are declared outside the block so that they outlive the graph, which may call them
  // until it is destroyed.
  FakeFilter first, second;
  first.AddPin(PINDIR_OUTPUT);
  ComPtr<IBaseFilter> reader;
  ASSERT_EQ(media::CreateComObject(CLSID_AsyncReader, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reader), S_OK);
  {
    ComPtr<IGraphBuilder> graph = WineGraph();
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->AddFilter(&first, L"first"), S_OK);
    ASSERT_EQ(graph->AddFilter(reader.Get(), L"reader"), S_OK);
    ASSERT_EQ(graph->AddFilter(&second, L"second"), S_OK);
    ASSERT_EQ(FiltersOf(graph.Get()).size(), 3u);
    // Any interface of the graph derived from IFilterGraph.
    EXPECT_EQ(DSRemoveAllFilters(graph.Get()), 0);
    EXPECT_TRUE(FiltersOf(graph.Get()).empty());
    // Checked while the graph is still alive, so the references were dropped by the removal and
    // not by the graph's destruction.
    EXPECT_EQ(first.refs(), 0);
    EXPECT_EQ(second.refs(), 0);
  }
  // The one reference left is that of the ComPtr in this test.
  EXPECT_EQ(CurrentRefs(reader.Get()), 1u);
}

TEST(RemoveAllFilters, EmptyGraphTakesOneNext) {
  CallLog log;
  ScriptedGraph graph(log);
  EXPECT_EQ(DSRemoveAllFilters(&graph), 0);
  ASSERT_EQ(graph.enumerators().made().size(), 1u);
  // The first Next already reports the end, and the loop must stop there without asking again.
  EXPECT_EQ(graph.enumerators().made()[0]->nexts(), 1);
  EXPECT_EQ(graph.refs(), 0);
}

// A filter that cannot be removed must not stall the loop: code that kept taking the first filter
// until the graph was empty would never get past this one.
TEST(RemoveAllFilters, FilterThatStaysIsTriedOnceAndTheOthersGo) {
  struct Case {
    const char* name;
    std::function<HRESULT()> removal;
  };
  // The throwing lambda spells out its return type because it would otherwise be deduced as void,
  // which does not fit the function type of removal.
  const Case cases[] = {
      {"refuses", [] { return E_FAIL; }},
      {"throws", []() -> HRESULT { throw std::runtime_error("removal"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFilter a, stays, b;
    CallLog log;
    {
      ScriptedGraph graph(log);
      graph.Add(&a, L"a");
      graph.Add(&stays, L"stays");
      graph.Add(&b, L"b");
      graph.removeFilter = [&](IBaseFilter* f) { return f == &stays ? c.removal() : S_OK; };
      EXPECT_EQ(DSRemoveAllFilters(&graph), 0);
      // One EnumFilters and one attempt per filter: the filter after the failing one is still
      // reached, and the failing one is not retried.
      EXPECT_EQ(log, (CallLog{"EnumFilters", "RemoveFilter a", "RemoveFilter stays", "RemoveFilter b"}));
      EXPECT_EQ(graph.filters(), std::vector<IBaseFilter*>{&stays});
      EXPECT_EQ(a.refs(), 0);
      EXPECT_EQ(stays.refs(), 1);  // the graph's own
    }
  }
}

TEST(RemoveAllFilters, ReturnsTheCountOfTheEnumeratorsRelease) {
  FakeFilter f;
  CallLog log;
  ScriptedGraph graph(log);
  graph.Add(&f, L"f");
  // The library's own Release then leaves 2, and that remaining count is what the function
  // returns.
  graph.enumeratorExtraRefs = 2;  // held elsewhere as well
  EXPECT_EQ(DSRemoveAllFilters(&graph), 2);
  EXPECT_TRUE(graph.filters().empty());
  auto& e = *graph.enumerators().made()[0];
  // Gives back the two extra references, which the library does not own.
  e.Release();
  e.Release();
}

TEST(RemoveAllFilters, FailingEnumerationAndNullGraph) {
  CallLog log;
  ScriptedGraph graph(log);
  graph.enumFiltersResult = E_OUTOFMEMORY;
  // The return value has two meanings: a count of zero or more after an enumeration, or a negative
  // HRESULT when none could be started.
  EXPECT_EQ(DSRemoveAllFilters(&graph), E_OUTOFMEMORY);
  EXPECT_EQ(DSRemoveAllFilters(nullptr), E_POINTER);
}

TEST(RemoveFilter, GraphResultsPassUnchanged) {
  FakeFilter member, stranger;
  {
    ComPtr<IGraphBuilder> graph = WineGraph();
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->AddFilter(&member, L"member"), S_OK);
    // Wine's graph answers E_FAIL for a filter it does not hold.
    const HRESULT notHeld = graph->RemoveFilter(&stranger);
    EXPECT_TRUE(FAILED(notHeld));
    // Compared with the answer the graph itself just gave, so the check does not depend on which
    // failure code Wine picks.
    EXPECT_EQ(DSRemoveFilter(graph.Get(), &stranger), notHeld);
    EXPECT_EQ(DSRemoveFilter(graph.Get(), &member), S_OK);
    EXPECT_EQ(member.refs(), 0);
  }
  CallLog log;
  ScriptedGraph scripted(log);
  // The scripted graph fails with a different code from Wine's, which shows that the result is
  // passed on and not mapped to a fixed one.
  EXPECT_EQ(DSRemoveFilter(&scripted, &stranger), HRESULT(0x80040216));  // VFW_E_NOT_FOUND
  EXPECT_EQ(DSRemoveFilter(nullptr, &member), E_POINTER);
}

TEST(RemoveFilter, ThrowingRemovalGivesMinusOne) {
  FakeFilter f;
  CallLog log;
  ScriptedGraph graph(log);
  graph.Add(&f, L"f");
  graph.removeFilter = [](IBaseFilter*) -> HRESULT { throw std::bad_alloc(); };
  // An exception becomes -1, not one of the usual E_ codes. The removal that follows shows that
  // the graph can still be used afterwards.
  EXPECT_EQ(DSRemoveFilter(&graph, &f), -1);
  graph.removeFilter = [](IBaseFilter*) { return S_OK; };
  EXPECT_EQ(DSRemoveFilter(&graph, &f), S_OK);
}

// ------------------------------------------------------------------------
// DSIsFilePlayable

// Every object of a playability test. The scripted graph and builder, the
// LAV filters, the demultiplexer and the renderer are made creatable by
// class as a test asks; members go away in reverse order, registrations
// first, so each fake's destructor sees what it was left holding.
class Playability : public testing::Test {
 protected:
  // Must come before graph and builder, which take a reference to it when they are initialised.
  CallLog log;
  FakeFilter source, lavSplitter, lavDecoder{false}, vmr9{false}, demux{false};
  ScriptedGraph graph{log};
  ScriptedCaptureBuilder builder{log};
  std::vector<std::unique_ptr<Registered>> registrations;
  // No reason expected in these tests is negative, so a value still at -99 shows that the library
  // never wrote one.
  int32_t reason = -99;

  // The reference returned points at the heap object, so it survives growth of the vector. It dies
  // when the entry is popped or the vector cleared.
  Registered& Register(REFCLSID clsid, ScopedClassObject::Create create) {
    registrations.push_back(std::make_unique<Registered>(clsid, std::move(create)));
    EXPECT_TRUE(registrations.back()->registered());
    return *registrations.back();
  }
  Registered& Register(REFCLSID clsid, IUnknown* object) { return Register(clsid, ServeObject(object)); }
  // Adds the graph first and the builder second. A test that reads registrations[0] and [1] relies
  // on this being its first registration.
  void UseScriptedGraph() {
    Register(kFilterGraph, graph.Unknown());
    Register(kCaptureGraphBuilder2, builder.Unknown());
  }
  void InstallLav() {
    Register(kLavSplitter, lavSplitter.Unknown());
    Register(kLavDecoder, lavDecoder.Unknown());
  }
  // The graph manager's own rendering fails and it offers source, whose
  // one output pin it cannot render either.
  void ScriptSourceThatDoesNotRender() {
    // Each call adds another pin, so a test calls this once; a second call would give the source
    // two pins to render.
    source.AddPin(PINDIR_OUTPUT);
    graph.addSourceResult = S_OK;
    graph.addSourceFilter = &source;
  }
  int32_t Play(const std::wstring& path) { return DSIsFilePlayable(path.c_str(), &reason); }
  // Covers the fixture's own fakes only. A test that makes further filters checks their counts
  // itself.
  void ExpectNothingHeld() {
    for (auto* f : {&source, &lavSplitter, &lavDecoder, &vmr9, &demux}) EXPECT_EQ(f->refs(), 0);
    EXPECT_EQ(graph.refs(), 0);
    EXPECT_EQ(builder.refs(), 0);
    EXPECT_TRUE(graph.filters().empty());
  }
};

TEST_F(Playability, NullPathOrReasonTouchesNoCom) {
  // Registered so that a probe for LAV would leave a trace in iids; the empty list proves that the
  // arguments are checked before anything is created.
  Registered& lav = Register(kLavSplitter, lavSplitter.Unknown());
  UseScriptedGraph();
  EXPECT_EQ(DSIsFilePlayable(nullptr, &reason), 0);
  // A null path still has a place for the reason, so 11 is written. With a null reason pointer the
  // return value is all the caller gets.
  EXPECT_EQ(reason, 11);
  EXPECT_EQ(DSIsFilePlayable(L"C:\\a.avi", nullptr), 0);
  EXPECT_TRUE(lav.iids.empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(Playability, WithLavOnlyTheLavGraphIsTried) {
  UseScriptedGraph();
  Registered& splitter = Register(kLavSplitter, lavSplitter.Unknown());
  Registered& decoder = Register(kLavDecoder, lavDecoder.Unknown());
  Registered& renderer = Register(kVmr9, vmr9.Unknown());
  builder.renderStream = [](const RenderStreamCall& c) { return c.type == MEDIATYPE_Stream ? S_OK : E_FAIL; };
  // RenderFile would have played it: it must not be asked.
  graph.renderFileResults = {S_OK};

  EXPECT_EQ(Play(L"C:\\media\\clip.mkv"), 1);
  EXPECT_EQ(reason, 0);
  // Only the splitter is added to the graph by the library and removed again. The decoder and the
  // renderer are handed to RenderStream as arguments, so no AddFilter is logged for them.
  EXPECT_EQ(log, (CallLog{"SetFiltergraph", "AddFilter LAV Splitter Source", "RenderStream Stream",
                          "EnumFilters", "RemoveFilter LAV Splitter Source"}));
  // Stream succeeded, so the attempt with the Video type is left out.
  ASSERT_EQ(builder.calls.size(), 1u);
  EXPECT_EQ(builder.calls[0].source, lavSplitter.Unknown());
  EXPECT_EQ(builder.calls[0].intermediate, &lavDecoder);
  EXPECT_EQ(builder.calls[0].sink, &vmr9);
  EXPECT_EQ(builder.graph, &graph);
  EXPECT_EQ(lavSplitter.loaded, std::vector<std::wstring>{L"C:\\media\\clip.mkv"});
  // The availability test and the graph each create the splitter.
  EXPECT_EQ(splitter.iids, (std::vector<IID>{kIBaseFilter, kIBaseFilter}));
  EXPECT_EQ(decoder.iids, std::vector<IID>{kIBaseFilter});
  EXPECT_EQ(renderer.iids, std::vector<IID>{kIBaseFilter});
  EXPECT_EQ(registrations[0]->iids, std::vector<IID>{kIGraphBuilder});
  EXPECT_EQ(registrations[1]->iids, std::vector<IID>{kICaptureGraphBuilder2});
  ExpectNothingHeld();
}

TEST_F(Playability, LavGraphFailureReasonComesFromTheLastRenderStream) {
  struct Case {
    HRESULT stream, video;
    int32_t result, reason;
    size_t calls;
  };
  // A second call happens only when the first did not return S_OK, and the reason follows the last
  // call. In the fourth row 0x80040265 alone would give 10, but the Video attempt's 0x80004004
  // makes it 12. In the fifth, 0x00040242 is a success code, yet this route accepts nothing but
  // S_OK, so the result is 0 with reason 3.
  const Case cases[] = {
      {S_OK, E_FAIL, 1, 0, 1},
      {HRESULT(0x80040217), S_OK, 1, 0, 2},
      {E_FAIL, HRESULT(0x80040265), 0, 10, 2},
      {HRESULT(0x80040265), HRESULT(0x80004004), 0, 12, 2},
      {E_FAIL, HRESULT(0x00040242), 0, 3, 2},  // partial: not S_OK
      {HRESULT(0x80040218), HRESULT(0x80040216), 0, 11, 2},
  };
  UseScriptedGraph();
  InstallLav();
  Register(kVmr9, vmr9.Unknown());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.stream << " " << c.video);
    builder.calls.clear();
    builder.renderStream = [&](const RenderStreamCall& call) {
      EXPECT_EQ(call.intermediate, &lavDecoder);
      return call.type == MEDIATYPE_Stream ? c.stream : call.type == MEDIATYPE_Video ? c.video : E_UNEXPECTED;
    };
    EXPECT_EQ(Play(L"C:\\clip.mkv"), c.result);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(builder.calls.size(), c.calls);
    // Run after each case, since the same fakes serve the next one and a leaked reference would
    // carry over.
    ExpectNothingHeld();
  }
}

// Without a rendering result there is no reason to report: 0, as for a
// graph that could not be built.
TEST_F(Playability, LavGraphWithoutDecoderOrRendererFails) {
  UseScriptedGraph();
  Register(kLavSplitter, lavSplitter.Unknown());
  // Would succeed if asked, so a result of 0 can only come from giving up before rendering, as the
  // empty call list confirms.
  builder.renderStream = [](const RenderStreamCall&) { return S_OK; };
  // No LAV video decoder.
  reason = -1;
  EXPECT_EQ(Play(L"C:\\clip.mkv"), 0);
  EXPECT_EQ(reason, 0);
  // A decoder but no Video Mixing Renderer 9.
  Register(kLavDecoder, lavDecoder.Unknown());
  Register(kVmr9, FailCreation(E_FAIL));
  // Reset so that the 0 expected next must have been written by this second run.
  reason = -1;
  EXPECT_EQ(Play(L"C:\\clip.mkv"), 0);
  EXPECT_EQ(reason, 0);
  EXPECT_TRUE(builder.calls.empty());
  ExpectNothingHeld();
}

TEST_F(Playability, LavGraphOnWinesOwnFilterGraph) {
  // The filter graph class is left unregistered here, so the library gets Wine's real graph while
  // the builder and the filters stay fakes.
  Register(kCaptureGraphBuilder2, builder.Unknown());
  InstallLav();
  Register(kVmr9, vmr9.Unknown());
  builder.renderStream = [](const RenderStreamCall& c) { return c.type == MEDIATYPE_Video ? S_OK : E_FAIL; };
  EXPECT_EQ(Play(L"C:\\clip.mkv"), 1);
  EXPECT_EQ(reason, 0);
  ASSERT_NE(builder.graph, nullptr);
  EXPECT_NE(builder.graph, static_cast<IGraphBuilder*>(&graph));
  // The splitter joined Wine's graph under its name and left it again.
  EXPECT_EQ(lavSplitter.joins, (std::vector<std::wstring>{L"LAV Splitter Source", L""}));
  EXPECT_EQ(lavSplitter.loaded.size(), 1u);
  ExpectNothingHeld();
}

TEST_F(Playability, RenderFileSuccessDecides) {
  // Here any success code makes the file playable, and the code only picks the reason: 0x00040242
  // gives 1 with reason 3, while the LAV route answers 0 for the same code.
  const std::pair<HRESULT, int32_t> cases[] = {
      {S_OK, 0}, {HRESULT(0x00040258), 1}, {HRESULT(0x00040257), 2}, {HRESULT(0x00040242), 3}};
  UseScriptedGraph();
  for (auto [hr, expected] : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << hr);
    log.clear();
    graph.renderFileResults = {hr};
    EXPECT_EQ(Play(L"C:\\clip.avi"), 1);
    EXPECT_EQ(reason, expected);
    // The final EnumFilters is the emptying of the graph. No AddSourceFilter appears, so no later
    // route was tried.
    EXPECT_EQ(log, (CallLog{"SetFiltergraph", "RenderFile", "EnumFilters"}));
  }
  ExpectNothingHeld();
}

TEST_F(Playability, WithoutLavEveryRouteIsTriedInOrder) {
  UseScriptedGraph();
  Register(kVmr9, vmr9.Unknown());
  ScriptSourceThatDoesNotRender();
  EXPECT_EQ(Play(L"C:\\clip.avi"), 0);
  EXPECT_EQ(reason, 9);  // the second RenderFile's VFW_E_UNKNOWN_FILE_TYPE
  // The first RenderFile fails and the graph is emptied. The source's pin is then rendered
  // directly, next Stream and Video go into the renderer, then Stream and Audio without one, and
  // last RenderFile is asked again before the clean-up.
  EXPECT_EQ(log, (CallLog{"SetFiltergraph", "RenderFile", "EnumFilters", "AddSourceFilter SOURCE", "Render",
                          "AddFilter VMR9", "RenderStream Stream", "RenderStream Video",
                          "RenderStream Stream", "RenderStream Audio", "RenderFile", "EnumFilters",
                          "RemoveFilter SOURCE", "RemoveFilter VMR9"}));
  ASSERT_EQ(builder.calls.size(), 4u);
  // The null sinks belong to the third and fourth calls; for a null sink RenderStream picks the
  // default renderer itself.
  const IBaseFilter* sinks[] = {&vmr9, &vmr9, nullptr, nullptr};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(builder.calls[i].source, source.Unknown());
    EXPECT_EQ(builder.calls[i].intermediate, nullptr);
    EXPECT_EQ(builder.calls[i].sink, sinks[i]);
  }
  EXPECT_EQ(graph.rendered, std::vector<IPin*>{&source.pin(0)});
  ExpectNothingHeld();
}

TEST_F(Playability, ReasonIsThatOfTheLastRenderingResult) {
  // Each code is returned by the last RenderFile. E_FAIL, S_FALSE and 0x0004022D all end in 11, so
  // 11 also serves codes with no more specific reason here.
  const std::pair<HRESULT, int32_t> rows[] = {
      {S_OK, 0},
      {HRESULT(0x00040258), 1},
      {HRESULT(0x00040257), 2},
      {HRESULT(0x00040242), 3},
      {HRESULT(0x80040217), 5},
      {HRESULT(0x80040241), 6},
      {HRESULT(0x80040218), 7},
      {HRESULT(0x8004022F), 8},
      {HRESULT(0x80070057), 8},
      {HRESULT(0x80040240), 9},
      {HRESULT(0x80040265), 10},
      {HRESULT(0x80040216), 11},
      {HRESULT(0x80004003), 11},
      {HRESULT(0x0004022D), 11},
      {E_FAIL, 11},
      {S_FALSE, 11},
      {HRESULT(0x80004004), 12},
  };
  UseScriptedGraph();
  ScriptSourceThatDoesNotRender();
  for (auto [hr, expected] : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << hr);
    graph.renderFilePaths.clear();
    // The first result alone would give reason 9, so each other value must come from the second.
    // That second RenderFile supplies a reason only: even S_OK leaves the return value at 0.
    graph.renderFileResults = {HRESULT(0x80040240), hr};
    EXPECT_EQ(Play(L"C:\\clip.avi"), 0);
    EXPECT_EQ(reason, expected);
    EXPECT_EQ(graph.renderFilePaths.size(), 2u);
  }
  ExpectNothingHeld();
}

TEST_F(Playability, AudioAloneRenderedGivesZeroWithReasonZero) {
  UseScriptedGraph();
  ScriptSourceThatDoesNotRender();
  // Audio is the last of the four RenderStream attempts. Its success ends the search but does not
  // count as playable, so a reason of 0 does not by itself mean a return value of 1.
  builder.renderStream = [](const RenderStreamCall& c) { return c.type == MEDIATYPE_Audio ? S_OK : E_FAIL; };
  EXPECT_EQ(Play(L"C:\\clip.avi"), 0);
  EXPECT_EQ(reason, 0);
  EXPECT_EQ(graph.renderFilePaths.size(), 1u);  // no second RenderFile
  ExpectNothingHeld();
}

TEST_F(Playability, RenderedVideoOrStreamMakesItPlayable) {
  UseScriptedGraph();
  Register(kVmr9, vmr9.Unknown());
  ScriptSourceThatDoesNotRender();
  // Video into the renderer, though every later step fails.
  builder.renderStream = [&](const RenderStreamCall& c) {
    return c.type == MEDIATYPE_Stream && c.sink == &vmr9 ? S_OK : E_FAIL;
  };
  // Three calls: Stream into the renderer succeeds, so Video is skipped, then Stream and Audio
  // without a sink both fail. The second RenderFile is still asked, but the rendered video keeps
  // the result at 1 and the reason at 0.
  EXPECT_EQ(Play(L"C:\\clip.avi"), 1);
  EXPECT_EQ(reason, 0);
  EXPECT_EQ(builder.calls.size(), 3u);  // no video retry
  EXPECT_EQ(graph.renderFilePaths.size(), 2u);
  // Any stream of the source rendered: nothing after it.
  builder.calls.clear();
  // Now both calls into the renderer fail and the third, Stream without a sink, succeeds; Audio is
  // not tried.
  builder.renderStream = [](const RenderStreamCall& c) { return c.sink == nullptr ? S_OK : E_FAIL; };
  EXPECT_EQ(Play(L"C:\\clip.avi"), 1);
  EXPECT_EQ(reason, 0);
  EXPECT_EQ(builder.calls.size(), 3u);
  EXPECT_EQ(MediaTypeName(builder.calls[2].type), "Stream");
  ExpectNothingHeld();
}

TEST_F(Playability, OnlyFreeOutputPinsAreRendered) {
  UseScriptedGraph();
  Registered& renderer = Register(kVmr9, vmr9.Unknown());
  FakeFilter peer(false);
  FakePin& peerPin = peer.AddPin(PINDIR_INPUT);
  // Three pins that must be passed over: an input, an output already connected, and an output
  // whose direction cannot be read. Only the fourth may reach Render.
  source.AddPin(PINDIR_INPUT);
  source.AddPin(PINDIR_OUTPUT).peer = &peerPin;
  source.AddPin(PINDIR_OUTPUT).queryDirectionResult = E_FAIL;
  FakePin& free = source.AddPin(PINDIR_OUTPUT);
  graph.addSourceResult = S_OK;
  graph.addSourceFilter = &source;
  graph.renderResult = S_OK;
  EXPECT_EQ(Play(L"C:\\clip.avi"), 1);
  EXPECT_EQ(reason, 0);
  EXPECT_EQ(graph.rendered, std::vector<IPin*>{&free});
  // The direct rendering succeeded, so the renderer was never even created.
  EXPECT_TRUE(renderer.iids.empty());
  // Asking a pin for its peer hands out a reference, which the library has to release.
  EXPECT_EQ(peer.refs(), 0);
  ExpectNothingHeld();
}

// Writes a file of a few bytes at dir/name and returns its path.
std::wstring SmallFile(const std::string& dir, const std::string& name) {
  // The content does not matter: the scripted graph accepts the connection, and the file only has
  // to be there for the source filter to open.
  WriteBinary(dir + "/" + name, std::vector<uint8_t>(64, 0x5A));
  return Wide(dir + "/" + name);
}

TEST_F(Playability, Mp4PathsGoThroughTheDemultiplexer) {
  UseScriptedGraph();
  Registered& demuxer = Register(kGdclDemux, demux.Unknown());
  // The input pin is added first, so it is pin 0 and the output is pin 1, the one expected to be
  // rendered below.
  FakePin& demuxIn = demux.AddPin(PINDIR_INPUT);
  demux.AddPin(PINDIR_OUTPUT);
  graph.renderResult = S_OK;
  const std::string dir = TempDir("playable_mp4");
  // The match ignores case and looks for .mp4 anywhere in the path, not just at its end:
  // clip.mp4.bak qualifies.
  for (const char* name : {"clip.MP4", "clip.mp4.bak", "Clip.Mp4"}) {
    SCOPED_TRACE(name);
    log.clear();
    graph.connections.clear();
    graph.connectedFromClasses.clear();
    const std::wstring path = SmallFile(dir, name);
    // Wine's own File Source (Async.) reads the file.
    EXPECT_EQ(Play(path), 1);
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(log, (CallLog{"SetFiltergraph", "RenderFile", "EnumFilters", "AddSourceFilter SOURCE",
                            "AddFilter File source (async.)", "AddFilter GDCL Mpeg-4 Demultiplexor",
                            "Connect", "Render", "EnumFilters", "RemoveFilter File source (async.)",
                            "RemoveFilter GDCL Mpeg-4 Demultiplexor"}));
    ASSERT_EQ(graph.connections.size(), 1u);
    EXPECT_EQ(graph.connections[0].second, &demuxIn);
    EXPECT_EQ(graph.connectedFromClasses[0], kAsyncReader);
    EXPECT_EQ(graph.rendered.back(), &demux.pin(1));
  }
  // One creation for each of the three files; the demultiplexer is not probed for beforehand as
  // the LAV splitter is.
  EXPECT_EQ(demuxer.iids, (std::vector<IID>{kIBaseFilter, kIBaseFilter, kIBaseFilter}));
  ExpectNothingHeld();
}

TEST_F(Playability, OtherPathsOrUnreadableFilesSkipTheDemultiplexer) {
  UseScriptedGraph();
  Registered& demuxer = Register(kGdclDemux, demux.Unknown());
  const std::string dir = TempDir("playable_other");
  for (const std::wstring& path :
       {SmallFile(dir, "clip.avi"), SmallFile(dir, "clip.mp3"), Wide(dir + "/missing.mp4")}) {
    SCOPED_TRACE(Narrow(path.c_str()));
    // Nothing else opens it and no LAV splitter is installed.
    EXPECT_EQ(Play(path), 0);
    EXPECT_EQ(reason, 6);
  }
  // missing.mp4 passes the name test, but the reader cannot load it, and the demultiplexer is
  // created only once that has worked.
  EXPECT_TRUE(demuxer.iids.empty());
  ExpectNothingHeld();
}

TEST_F(Playability, LongPathsAreCutForTheExtensionTestOnly) {
  UseScriptedGraph();
  // ".mp4" at character 255 ends inside the first 259 characters; at 256
  // it does not.
  for (size_t at : {255u, 256u}) {
    SCOPED_TRACE(at);
    log.clear();
    graph.renderFilePaths.clear();
    graph.addSourcePaths.clear();
    // The drive prefix takes 3 characters, so .mp4 starts at index at. For 255 it fills indexes
    // 255 to 258, the last of the first 259 characters; for 256 its final digit falls at 259 and
    // is cut off. The filler brings both to 300: 3 + 252 + 4 + 41 and 3 + 253 + 4 + 40.
    std::wstring path = L"C:\\" + std::wstring(at - 3, L'a') + L".mp4" + std::wstring(300 - at - 4, L'b');
    ASSERT_EQ(path.size(), 300u);
    EXPECT_EQ(Play(path), 0);
    EXPECT_EQ(reason, 6);
    // The file does not exist, yet the reader shows up in the log because it joins the graph
    // before it loads the path. That makes the entry a sign that the name test passed.
    const bool branch = std::find(log.begin(), log.end(), "AddFilter File source (async.)") != log.end();
    EXPECT_EQ(branch, at == 255u);
    // All 300 characters reach both calls. There is one RenderFile only: without a source filter
    // the check ends before the second.
    EXPECT_EQ(graph.renderFilePaths, (std::vector<std::wstring>{path}));
    EXPECT_EQ(graph.addSourcePaths, (std::vector<std::wstring>{path}));
  }
  ExpectNothingHeld();
}

TEST_F(Playability, NonAsciiPathsReachDirectShowUnchanged) {
  const std::wstring path = L"C:\\M\u00e9dias\\\u65e5\u672c\u8a9e\u30d3\u30c7\u30aa.MP4";
  UseScriptedGraph();
  EXPECT_EQ(Play(path), 0);
  EXPECT_EQ(graph.renderFilePaths, (std::vector<std::wstring>{path}));
  EXPECT_EQ(graph.addSourcePaths, (std::vector<std::wstring>{path}));
  EXPECT_NE(std::find(log.begin(), log.end(), "AddFilter File source (async.)"), log.end());
  // Installed after the first run so that the same path is followed through both routes, the
  // graph's own and then the LAV splitter's.
  InstallLav();
  Register(kVmr9, vmr9.Unknown());
  Play(path);
  EXPECT_EQ(lavSplitter.loaded, (std::vector<std::wstring>{path}));
  ExpectNothingHeld();
}

TEST_F(Playability, ExceptionGivesReason11AfterTheCleanUp) {
  FakeFilter added(false);
  UseScriptedGraph();
  // Put in the graph beforehand so that there is something to remove: its count falls to 0 only if
  // the clean-up also runs when RenderFile throws.
  graph.Add(&added, L"added");
  graph.onRenderFile = [] { throw std::runtime_error("render"); };
  EXPECT_EQ(Play(L"C:\\clip.avi"), 0);
  EXPECT_EQ(reason, 11);
  EXPECT_EQ(added.refs(), 0);  // the graph was emptied
  ExpectNothingHeld();
}

// Without LAV the reason is 11; the LAV graph gives 0, having no rendering
// result to report.
TEST_F(Playability, GraphOrBuilderThatCannotBeCreated) {
  for (bool lav : {false, true}) {
    SCOPED_TRACE(lav ? "with LAV" : "without LAV");
    const int32_t expected = lav ? 0 : 11;
    // Drops the classes of the previous round, so that the round with LAV starts from its own
    // registrations alone.
    registrations.clear();
    if (lav) InstallLav();
    Register(kFilterGraph, FailCreation(E_OUTOFMEMORY));
    Register(kCaptureGraphBuilder2, builder.Unknown());
    EXPECT_EQ(Play(L"C:\\clip.avi"), 0);
    EXPECT_EQ(reason, expected);
    // Takes off the builder and the graph, the last two added, and leaves the LAV classes in place
    // for the second half.
    registrations.pop_back();
    registrations.pop_back();
    Register(kFilterGraph, graph.Unknown());
    Register(kCaptureGraphBuilder2, FailCreation(REGDB_E_CLASSNOTREG));
    EXPECT_EQ(Play(L"C:\\clip.avi"), 0);
    EXPECT_EQ(reason, expected);
    // Neither object is used when one of them is missing.
    EXPECT_TRUE(log.empty());
  }
  ExpectNothingHeld();
}

// Wine's own graph manager, capture graph builder and file source, with no
// LAV splitter.
TEST(PlayabilityWithWine, MissingFileHasNoSourceFilter) {
  const std::string dir = TempDir("playable_wine");
  for (const char* name : {"missing.avi", "missing.mp4"}) {
    SCOPED_TRACE(name);
    int32_t reason = -99;
    EXPECT_EQ(DSIsFilePlayable(Wide(dir + "/" + name).c_str(), &reason), 0);
    EXPECT_EQ(reason, 6);
  }
}

// A mono 16-bit PCM WAV file of a short tone.
std::vector<uint8_t> ToneWav(uint32_t rate, uint32_t samples) {
  // Little-endian fields make a 44-byte header, followed by two bytes per sample.
  std::vector<uint8_t> file;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    file.push_back(uint8_t(v));
    file.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) { file.insert(file.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes: 44 - 8 = 36 plus the data. With
  // 4000 samples that is 8036 in a file of 8044 bytes.
  u32(36 + 2 * samples);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);
  u32(rate);
  // Bytes per second: one channel of two bytes per sample. It has to agree with the block size and
  // the bit depth that follow.
  u32(2 * rate);
  u16(2);
  u16(16);
  tag("data");
  u32(2 * samples);
  // The peak of 8000 fits in 16 bits. The cast goes through int16_t so that negative samples keep
  // their two's complement bits.
  for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(int16_t(8000 * std::sin(0.3 * i))));
  return file;
}

// Wine's audio output devices (waveOutGetNumDevs of winmm).
UINT AudioOutputDevices() {
  HMODULE winmm = LoadLibraryW(L"winmm.dll");
  if (winmm == nullptr) return 0;
  auto count =
      reinterpret_cast<UINT(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(winmm, "waveOutGetNumDevs")));
  // Called before FreeLibrary, since the pointer may be invalid once the library is unloaded. A
  // missing library or function counts as no devices.
  const UINT devices = count != nullptr ? count() : 0;
  FreeLibrary(winmm);
  return devices;
}

// Whether Wine's graph connects the file's source, through a parser, to a
// null renderer: the file is media that Wine reads.
bool WineParses(const std::wstring& path) {
  ComPtr<IGraphBuilder> graph = WineGraph();
  ComPtr<IBaseFilter> source, sink;
  ComPtr<IPin> out, in;
  // The steps depend on one another and stop at the first failure; the ComPtrs then release
  // whatever was obtained so far.
  if (!graph || graph->AddSourceFilter(path.c_str(), L"source", source.Put()) != S_OK ||
      media::CreateComObject(kNullRenderer, CLSCTX_INPROC_SERVER, IID_IBaseFilter, sink) != S_OK ||
      graph->AddFilter(sink.Get(), L"sink") != S_OK ||
      media::GetPin(source.Get(), PINDIR_OUTPUT, out.Put()) != S_OK ||
      media::GetPin(sink.Get(), PINDIR_INPUT, in.Put()) != S_OK)
    return false;
  // Connect may insert further filters between the two pins, which is how a parser gets in. The
  // result is kept before the graph is emptied, which removes those filters as well.
  const bool connected = graph->Connect(out.Get(), in.Get()) == S_OK;
  DSRemoveAllFilters(graph.Get());
  return connected;
}

TEST(PlayabilityWithWine, GeneratedWavFile) {
  const std::string path = TempDir("playable_wav") + "/tone.wav";
  // 4000 samples at 8000 per second: half a second of sound.
  WriteBinary(path, ToneWav(8000, 4000));
  // Checked first so that a Wine setup unable to read the file is reported as such and not as a
  // wrong answer from the playability check.
  ASSERT_TRUE(WineParses(Wide(path))) << "Wine's GStreamer parser did not read the file";
  int32_t reason = -99;
  const int32_t playable = DSIsFilePlayable(Wide(path).c_str(), &reason);
  if (AudioOutputDevices() > 0) {
    EXPECT_EQ(playable, 1);
    EXPECT_EQ(reason, 0);
  } else {
    // Wine parses the file (through GStreamer) but, without an audio
    // device, has no renderer for it: every route ends in
    // VFW_E_CANNOT_RENDER.
    EXPECT_EQ(playable, 0);
    EXPECT_EQ(reason, 7);
  }
}

}  // namespace
}  // namespace fk::test
