// The audio render endpoint list behind MMDeviceUtils_GetList: the listing of
// a collection of endpoints, which tests hand fake endpoints and a formatter,
// and the process-wide collection it lists for the host.
#ifndef FK_MEDIA_ENDPOINTS_WIN_H
#define FK_MEDIA_ENDPOINTS_WIN_H

#include <mmdeviceapi.h>
#include <propsys.h>

#include "framekit.h"

namespace fk::media {

// Turns a property value into its display text (PSFormatForDisplayAlloc).
using DisplayFormatter = decltype(&::PSFormatForDisplayAlloc);

// Fills *out with the endpoints of collection (optionally only the one named
// nameFilter) and returns the last HRESULT of the walk; -1 with *out zero
// for a null out or collection, or when the walk throws.
HRESULT ListAudioEndpoints(IMMDeviceCollection* collection, const wchar_t* nameFilter,
                           DisplayFormatter format, AudioEndpointList* out) noexcept;

// The render endpoints in every state, enumerated on the first call whose
// thread can create the device enumerator (COM initialised), and kept with
// the enumerator until the library is unloaded; null until then.
IMMDeviceCollection* RenderEndpoints() noexcept;

}  // namespace fk::media

#endif  // FK_MEDIA_ENDPOINTS_WIN_H
