// Scratch allocation of the denoising front ends. Every allocation they make
// passes through here and asks the failure hook of common/refusal.h, so that
// tests can refuse any one of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/refusal.h"

namespace fk::denoise {

// The image allocators of our image layer (64-byte aligned, rows padded to
// a multiple of 64 bytes), and the runtime's malloc.
uint8_t* ScratchImageC1(int32_t width, int32_t height, int32_t* step);
uint8_t* ScratchImageC3(int32_t width, int32_t height, int32_t* step);
void* ScratchMalloc(size_t bytes);

// The vector allocators of our image layer (64-byte aligned, n elements, null
// for n below 1), for the blocks of the denoiser states; released with
// ipp::ippsFree.
uint8_t* ScratchVector8u(int32_t n);
uint16_t* ScratchVector16u(int32_t n);

}  // namespace fk::denoise
