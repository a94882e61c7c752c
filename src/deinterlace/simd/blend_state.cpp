// The blend deinterlacer's InitAlloc, compiled once per target. The levels
// build the same state except for the weight line's value at motion 0: the
// AVX2 build (with FMA) evaluates hi - s*t1 with one fused multiply-add and
// so rounds once, every other build multiplies and subtracts.
#include <cmath>

#include "deinterlace/deinterlace.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

namespace {

double LineAtZero(double hi, double s, double t1) {
#if defined(__FMA__)
  return std::fma(-s, t1, hi);
#else
  return hi - s * t1;
#endif
}

}  // namespace

IppStatus ippiDeinterlaceBlendInitAlloc_8u_C1(IppiSize roiSize, int32_t* thresholds, double* constants,
                                    fk::IppiDeinterlaceBlendState_8u_C1** ppState) {
  return fk::BlendInitAllocWith(
      roiSize, thresholds, constants, ppState, LineAtZero, [](int32_t n) { return fk::ipp::ippsMalloc_8u(n); },
      [](int32_t n) { return fk::ipp::ippsMalloc_16u(n); });
}

}  // namespace FK_SIMD_NS
