// Scratch memory of the frame effects, allocated and released within one
// call. Every allocation passes through here and asks the failure hook of
// common/refusal.h, so that tests can refuse any one of them.
#pragma once

#include <cstddef>

#include "common/refusal.h"

namespace fk {

// bytes of memory aligned for any type, or null when none is left (or the
// size is 0).
void* EffectScratchAlloc(size_t bytes);
void EffectScratchFree(void* p);

}  // namespace fk
