// Processor dispatch level: which variant of every dispatched operation runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "dispatch/cpu_features.h"

namespace fk {

// The features of this processor; the first call reads them, later calls
// return the kept result.
const CpuFeatures& ProcessorFeatures();

// The process-wide level, 0 until Init runs. Relaxed: every level gives the
// same results, so a frame call that overlaps Init may run either variant.
extern std::atomic<int32_t> CpuLevel;

inline int32_t CurrentCpuLevel() { return CpuLevel.load(std::memory_order_relaxed); }

// Detection as Init runs it: sets CpuLevel and returns 0 for an Intel
// processor, 20 for any other.
int32_t DetectAndSetCpuLevel();

// For tests: force a level (0..6). Not exported.
void SetCpuLevelForTesting(int32_t level);

}  // namespace fk
