/*
 * Each allocator asks one shared helper first and reaches the image layer or the runtime only when
 * not refused, so a refusal reaches callers as a null pointer.
 */
#include "denoise/scratch.h"

#include <cstdlib>

#include "common/refusal.h"
#include "ipp/ipp.h"

namespace fk::denoise {
namespace {

bool Refused() { return RefuseThisAllocation(); }

}  // namespace

uint8_t* ScratchImageC1(int32_t width, int32_t height, int32_t* step) {
  if (Refused()) {
    // A refused image still gets a defined step, 0; a null step is tolerated here.
    if (step != nullptr) *step = 0;
    return nullptr;
  }
  return ipp::ippiMalloc_8u_C1(width, height, step);
}

uint8_t* ScratchImageC3(int32_t width, int32_t height, int32_t* step) {
  if (Refused()) {
    if (step != nullptr) *step = 0;
    return nullptr;
  }
  return ipp::ippiMalloc_8u_C3(width, height, step);
}

// Pairs with std::free, unlike the ipp blocks.
void* ScratchMalloc(size_t bytes) { return Refused() ? nullptr : std::malloc(bytes); }

uint8_t* ScratchVector8u(int32_t n) { return Refused() ? nullptr : ipp::ippsMalloc_8u(n); }

uint16_t* ScratchVector16u(int32_t n) { return Refused() ? nullptr : ipp::ippsMalloc_16u(n); }

}  // namespace fk::denoise
