#include "frame/effect_scratch.h"

#include <cstdlib>

namespace fk {
namespace {

thread_local int refuseCountdown = 0;

// True when this allocation is the one a test asked to refuse.
bool Refused() {
  if (refuseCountdown == 0) return false;
  return --refuseCountdown == 0;
}

}  // namespace

void* EffectScratchAlloc(size_t bytes) { return bytes == 0 || Refused() ? nullptr : std::malloc(bytes); }

void EffectScratchFree(void* p) { std::free(p); }

void FailEffectScratchForTesting(int nth) { refuseCountdown = nth < 0 ? 0 : nth; }

}  // namespace fk
