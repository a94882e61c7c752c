// The blend deinterlacer's state: two motion thresholds and two blend
// constants become a weight line over the motion range 0..255, stored as a
// table of spatial weights (and their complements), a fixed-point slope and
// offset and the two motion bounds between which bytes are blended.
//
// Arithmetic on the caller's values is done in 64 bits or in double and
// every stored value is saturated to int32 (NaN counting as 0), so that any
// parameter block gives a defined state.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "deinterlace/deinterlace.h"
#include "ipp/ipp.h"

namespace fk {
namespace {

constexpr int32_t kTableEntries = 512;

int32_t Saturate32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Truncation toward zero, saturated; NaN gives 0.
int32_t TruncSaturate32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0) return INT32_MAX;
  if (v <= -2147483649.0) return INT32_MIN;
  return int32_t(v);
}

double NanAsZero(double v) { return std::isnan(v) ? 0.0 : v; }

// Fixed point of a weight line value: 256*v rounded half away from zero.
int32_t FixedPoint(double v) { return TruncSaturate32(v > 0 ? 256.0 * v + 0.5 : 256.0 * v - 0.5); }

// The slope of a line from `offset` at motion 0 through `target` at motion
// t1, truncated. A zero t1 gives the steepest slope of the target's side.
int32_t ReanchoredSlope(double target, int32_t t1) {
  if (t1 != 0) return TruncSaturate32(target / double(t1));
  return target > 0 ? INT32_MAX : target < 0 ? INT32_MIN : 0;
}

void FillTable(IppiDeinterlaceBlendState_8u_C1& s, int64_t offset, int64_t slope) {
  for (int32_t m = 0; m < 256; ++m) {
    const int64_t w = std::max<int64_t>(std::min<int64_t>(offset + slope * m, 256), 0);
    s.pTable[m] = uint16_t(w);
    s.pTable[256 + m] = uint16_t(256 - w);
  }
}

// Every weight the same; bounds 255 and 0 (blend all) or 256 (blend none).
void FlatLine(IppiDeinterlaceBlendState_8u_C1& s, int32_t offset, int32_t lowerBound) {
  s.slope = 0;
  s.offset = offset;
  s.upperBound = 255;
  s.lowerBound = lowerBound;
  FillTable(s, offset, 0);
}

void StepLine(IppiDeinterlaceBlendState_8u_C1& s, int32_t t0) {
  s.upperBound = Saturate32(int64_t(t0) - 1);
  s.lowerBound = t0;
  for (int32_t m = 0; m < 256; ++m) {
    s.pTable[m] = m < t0 ? 0 : 256;
    s.pTable[256 + m] = uint16_t(256 - s.pTable[m]);
  }
}

void SlopedLine(IppiDeinterlaceBlendState_8u_C1& s, int32_t t0, int32_t t1, double lo, double hi,
                LineAtZeroFn* lineAtZero) {
  const double sl = std::fabs((hi - lo) / double(int64_t(t1) - int64_t(t0)));
  const double o = lineAtZero(hi, sl, double(t1));
  int64_t slope = TruncSaturate32(256.0 * sl + 0.5);
  int64_t offset = FixedPoint(o);
  if (offset > 256) return FlatLine(s, 256, 0);
  if (slope == 0) return offset >= 0 ? FlatLine(s, int32_t(offset), 0) : FlatLine(s, 0, 256);
  const int64_t top = std::min<int64_t>(255 * slope + offset, 256);
  if (top < 0) return FlatLine(s, 0, 256);
  if (top - offset > 32767) {
    // Keep the offset within a signed 16-bit lane.
    offset = top - 32767;
    slope = ReanchoredSlope(256.0 * hi - double(offset), t1);
    if (slope == 0) return FlatLine(s, 0, 256);
  }
  int64_t upper = (256 - offset) / slope - (256 - offset < 0 ? 1 : 0);
  int64_t lower = (-offset) / slope + (offset < 0 ? 1 : 0);
  s.slope = int32_t(slope);
  s.offset = int32_t(offset);
  s.upperBound = Saturate32(std::min<int64_t>(upper, 255));
  s.lowerBound = Saturate32(std::max<int64_t>(lower, 0));
  FillTable(s, offset, slope);
}

// Free variants A and B release alike.
template <int Variant>
IppStatus FreeBlendState(IppiDeinterlaceBlendState_8u_C1* pState) {
  if (pState == nullptr) return ippStsNullPtrErr;
  if (pState->contextId != kBlendContextId) return ippStsContextMatchErr;
  if (pState->pTable != nullptr) {
    ipp::ippsFree(pState->pTable);
    pState->pTable = nullptr;
  }
  ipp::ippsFree(pState);
  return ippStsNoErr;
}

}  // namespace

IppStatus BlendInitAllocWith(IppiSize roiSize, int32_t thresholds[2], double constants[2],
                             IppiDeinterlaceBlendState_8u_C1** ppState, LineAtZeroFn* lineAtZero,
                             StateAllocFn* allocState, TableAllocFn* allocTable) {
  if (ppState == nullptr) return ippStsNullPtrErr;
  if (roiSize.width < 3 || roiSize.height < 3) return ippStsSizeErr;
  auto* state = reinterpret_cast<IppiDeinterlaceBlendState_8u_C1*>(
      allocState(int32_t(sizeof(IppiDeinterlaceBlendState_8u_C1))));
  *ppState = state;
  if (state == nullptr) return ippStsMemAllocErr;
  std::memset(static_cast<void*>(state), 0, sizeof *state);
  state->pTable = allocTable(kTableEntries);
  if (state->pTable == nullptr) {
    // No usable state: release the block rather than hand back one that
    // Free would refuse.
    ipp::ippsFree(state);
    *ppState = nullptr;
    return ippStsMemAllocErr;
  }
  state->contextId = kBlendContextId;

  if (thresholds[0] > thresholds[1]) std::swap(thresholds[0], thresholds[1]);
  const int32_t t0 = thresholds[0], t1 = thresholds[1];
  const double c0 = NanAsZero(constants[0]), c1 = NanAsZero(constants[1]);
  const double lo = std::max(std::min(c0, c1), -32768.0);
  const double hi = std::min(std::max(c0, c1), 32767.0);
  constants[0] = lo;
  constants[1] = hi;

  if (t0 == t1)
    StepLine(*state, t0);
  else
    SlopedLine(*state, t0, t1, lo, hi, lineAtZero);
  return ippStsNoErr;
}

}  // namespace fk

// InitAlloc: one variant per level (level 6 evaluates the line with a fused
// multiply-add). Free: variant A everywhere except levels 2 and 3.
FK_SIMD_TABLE(fk, ippiDeinterlaceBlendInitAlloc_8u_C1);
FK_TABLE(fk, ippiDeinterlaceBlendFree_8u_C1, fk::FreeBlendState<0>, fk::FreeBlendState<0>, fk::FreeBlendState<1>,
         fk::FreeBlendState<1>, fk::FreeBlendState<0>, fk::FreeBlendState<0>, fk::FreeBlendState<0>);
