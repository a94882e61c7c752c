#include "dispatch/cpu.h"

#include "framekit.h"

namespace fk {

std::atomic<int32_t> CpuLevel{0};

const CpuFeatures& ProcessorFeatures() {
  static const CpuFeatures features = ReadCpuFeatures();
  return features;
}

int32_t ippInit() {
  const CpuFeatures& f = ProcessorFeatures();
  CpuLevel.store(ChooseCpuLevel(f), std::memory_order_relaxed);
  return f.intelVendor ? ippStsNoErr : ippStsNonIntelCpu;
}

void SetCpuLevelForTesting(int32_t level) {
  if (level >= 0 && level < kCpuLevelCount) CpuLevel.store(level, std::memory_order_relaxed);
}

}  // namespace fk

extern "C" {

FK_API IppStatus Init(void) { return fk::ippInit(); }

// The second name of Init: the same function, not a wrapper.
FK_API IppStatus QPLInit(void) __attribute__((alias("Init")));

}  // extern "C"
