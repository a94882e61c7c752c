// DirectShow graph utilities and the file-playability test (Windows only).
// The steps behind the exports are reachable here for the tests.
#pragma once

// clang-format off
#include <windows.h>
#include <strmif.h>
#include <uuids.h>
#include <vfwmsgs.h>
// clang-format on

#include <cstdint>

namespace fk::media {

// Filters of outside parties, reached by class identifier.
inline constexpr CLSID kLavSplitterSource = {
    0xb98d13e7, 0x55db, 0x4385, {0xa3, 0x3d, 0x09, 0xfd, 0x1b, 0xa2, 0x63, 0x38}};
inline constexpr CLSID kLavVideoDecoder = {
    0xee30215d, 0x164f, 0x4a92, {0xa4, 0xeb, 0x9d, 0x4c, 0x13, 0x39, 0x0f, 0x9f}};
inline constexpr CLSID kGdclMp4Demultiplexer = {
    0x025be2e4, 0x1787, 0x4da4, {0xa5, 0x85, 0xc5, 0xb2, 0xb9, 0xee, 0xb5, 0x7c}};

// Reason codes of DSIsFilePlayable.
enum PlayabilityReason : int32_t {
  kRenderedOk = 0,
  kAudioNotRendered = 1,
  kVideoNotRendered = 2,
  kPartialRender = 3,
  kCannotConnect = 5,
  kNoSourceFilter = 6,
  kCannotRender = 7,
  kInvalidFileFormat = 8,
  kUnknownFileType = 9,
  kUnsupportedStream = 10,
  kOtherFailure = 11,
  kAborted = 12,
};

// The reason code of a rendering result: each listed HRESULT to its own
// code, S_OK to 0, anything else to kOtherFailure.
int32_t ReasonForResult(HRESULT hr);

// Removes the filters that the graph enumerates now, each once (a failing
// or throwing removal leaves that filter in place), and returns the count
// that releasing the enumerator reports, or the failing HRESULT of
// EnumFilters (E_POINTER for a null graph or enumerator).
int32_t RemoveAllGraphFilters(IFilterGraph* graph);

// 1 when the LAV Splitter Source can be created, else 0.
int32_t LavSplitterAvailable();

// The playability test through the LAV splitter, the LAV video decoder and
// the Video Mixing Renderer 9: 1 when one of the two RenderStream calls
// returns S_OK, else 0. *reason is 0 on success, otherwise the reason of the
// last RenderStream result, kNoSourceFilter when the splitter cannot be
// created and kOtherFailure when another object cannot be.
int32_t TryLavSplitterGraph(const wchar_t* path, int32_t* reason);

// Whether ".mp4" occurs, in any case, in the first 259 characters of path.
bool PathHasMp4Extension(const wchar_t* path);

// The first pin of filter in direction, with its reference, in *pin (null
// when there is none): S_OK, E_FAIL when the pins run out, E_POINTER for a
// null filter or the failing HRESULT of EnumPins.
HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin);

// graph.Render of each unconnected output pin of filter; *rendered tells
// whether one of them returned S_OK. Returns the last EnumPins or Next
// result.
HRESULT RenderUnconnectedOutputPins(IGraphBuilder* graph, IBaseFilter* filter, bool* rendered);

}  // namespace fk::media
