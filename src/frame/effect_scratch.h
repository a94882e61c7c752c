// Scratch memory of the frame effects, allocated and released within one
// call. Every allocation passes through here so that tests can refuse one.
#pragma once

#include <cstddef>

namespace fk {

// bytes of memory aligned for any type, or null when none is left (or the
// size is 0).
void* EffectScratchAlloc(size_t bytes);
void EffectScratchFree(void* p);

// For tests: the nth scratch allocation from now on this thread (1 = the
// next one) fails as if memory were short; 0 refuses none. Not exported.
void FailEffectScratchForTesting(int nth);

}  // namespace fk
