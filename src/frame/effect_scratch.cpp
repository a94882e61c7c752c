/*
 * Scratch memory from malloc, behind a refusal check.
 */
#include "frame/effect_scratch.h"

#include <cstdlib>

#include "common/refusal.h"

namespace fk {

void* EffectScratchAlloc(size_t bytes) {
  // Size 0 gives null without consulting the hook.
  return bytes == 0 || RefuseThisAllocation() ? nullptr : std::malloc(bytes);
}

void EffectScratchFree(void* p) { std::free(p); }

}  // namespace fk
