// The allocation-failure hook of the scratch allocators: every allocation a
// front end makes for its own use asks it first, so that tests can make any
// one of them fail as if memory were short.
#pragma once

namespace fk {

// True when this allocation is the one a test asked to refuse.
bool RefuseThisAllocation();

// For tests: the nth scratch allocation from now on this thread (1 = the
// next one) fails; 0 refuses none. Not exported.
void FailScratchAllocationForTesting(int nth);

}  // namespace fk
