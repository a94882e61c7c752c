#include "denoise/scratch.h"

#include <cstdlib>

#include "ipp/ipp.h"

namespace fk::denoise {
namespace {

thread_local int refuseCountdown = 0;

// True when this allocation is the one a test asked to refuse.
bool Refused() {
  if (refuseCountdown == 0) return false;
  return --refuseCountdown == 0;
}

}  // namespace

uint8_t* ScratchImageC1(int32_t width, int32_t height, int32_t* step) {
  if (Refused()) {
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

void* ScratchMalloc(size_t bytes) { return Refused() ? nullptr : std::malloc(bytes); }

uint8_t* ScratchVector8u(int32_t n) { return Refused() ? nullptr : ipp::ippsMalloc_8u(n); }

uint16_t* ScratchVector16u(int32_t n) { return Refused() ? nullptr : ipp::ippsMalloc_16u(n); }

void FailScratchAllocationForTesting(int nth) { refuseCountdown = nth < 0 ? 0 : nth; }

}  // namespace fk::denoise
