// The work of EffectBlur and EffectBlurEx with the allocator of the vector
// vertical pass's block as a parameter, so that a failing one can be tried.
// The block is released with std::free.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fk {

using BlurBlockAllocFn = void*(size_t bytes);

void EffectBlurWith(BlurBlockAllocFn* allocate, uint8_t* frame, int32_t width, int32_t height,
                    uint8_t* scratch, int32_t scratchSize);
void EffectBlurExWith(BlurBlockAllocFn* allocate, uint8_t* frame, int32_t width, int32_t height, int32_t size,
                      int32_t flag1, int32_t flag2, uint8_t* scratch, int32_t scratchSize);

}  // namespace fk
