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

// The processor detection Init runs: sets CpuLevel from the features and
// returns 0 (ippStsNoErr) for an Intel processor, 20 (ippStsNonIntelCpu) for
// any other.
int32_t ippInit();

// For tests: force a level (0..6). Not exported.
void SetCpuLevelForTesting(int32_t level);

}  // namespace fk
