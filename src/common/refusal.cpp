/*
 * Counts down per thread to one refused allocation, then stays at zero.
 */
#include "common/refusal.h"

namespace fk {
namespace {

thread_local int refuseCountdown = 0;

}  // namespace

bool RefuseThisAllocation() {
  if (refuseCountdown == 0) return false;
  // Armed with 2, the first call returns false, the second true.
  return --refuseCountdown == 0;
}

void FailScratchAllocationForTesting(int nth) { refuseCountdown = nth < 0 ? 0 : nth; }

}  // namespace fk
