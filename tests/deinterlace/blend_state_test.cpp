// The blend deinterlacer's state: the weight line's cases, the sorting and
// clamping of the caller's arrays, the level-6 fused line, refused arguments,
// allocation failures, Free, and parameter blocks far outside the usual range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "deinterlace/deinterlace.h"
#include "dispatch/cpu.h"
#include "ipp/ipp.h"
#include "support/frames.h"

namespace fk::test {
namespace {

using State = IppiDeinterlaceBlendState_8u_C1;

// Owns one built state together with the arrays given to the init call, which sorts and clamps
// them in place, so a test can read back what became of them. The destructor frees the state; a
// copy would free it a second time, and Build's unique_ptr keeps a single owner.
struct Built {
  IppStatus status = 0;
  State* state = nullptr;
  int32_t thresholds[2] = {};
  double constants[2] = {};
  ~Built() {
    if (state != nullptr) ippiDeinterlaceBlendFree_8u_C1(state);
  }
};

// A null fn goes through the public name; a given fn pins one entry of the level table. The status
// is only stored: after a refusal state stays null, so a test that follows the pointer depends on
// the status being ippStsNoErr.
std::unique_ptr<Built> Build(int32_t t0, int32_t t1, double c0, double c1, sig::ippiDeinterlaceBlendInitAlloc_8u_C1* fn = nullptr) {
  auto b = std::make_unique<Built>();
  b->thresholds[0] = t0;
  b->thresholds[1] = t1;
  b->constants[0] = c0;
  b->constants[1] = c1;
  b->status = fn != nullptr ? fn(IppiSize{3, 3}, b->thresholds, b->constants, &b->state)
                            : ippiDeinterlaceBlendInitAlloc_8u_C1(IppiSize{3, 3}, b->thresholds, b->constants, &b->state);
  return b;
}

// The table's halves always add up to 256 and stay within 0..256.
void ExpectTableShape(const State& s) {
  for (int m = 0; m < 256; ++m) {
    ASSERT_LE(s.pTable[m], 256) << m;
    // Both entries are promoted to int before the addition, so a sum beyond 16 bits cannot wrap
    // round to 256. A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_EQ(s.pTable[m] + s.pTable[256 + m], 256) << m;
  }
}

// The expected weight is slope * m + offset, held to 0..256, where the line reaches 256 * c0 at t0
// and 256 * c1 at t1. In the first case the slope is 256 / (24 - 8) = 16 and the offset 0 - 16 * 8
// = -128, so m = 16 gives 128. Below lowerBound the weight is 0 and above upperBound it is 256. A
// line that is below zero everywhere has the empty range 256..255, which makes every m fall under
// lowerBound.
TEST(BlendState, WeightLines) {
  const struct {
    int32_t t0, t1;
    double c0, c1;
    int32_t slope, offset, lower, upper;
    std::vector<std::pair<int, int>> weights;  // (m, w[m])
  } cases[] = {
      {8, 24, 0.0, 1.0, 16, -128, 9, 24, {{0, 0}, {8, 0}, {9, 16}, {16, 128}, {24, 256}, {25, 256}, {255, 256}}},
      {16, 48, 0.0, 0.5, 4, -64, 17, 80, {{16, 0}, {17, 4}, {48, 128}, {80, 256}}},
      {4, 12, 0.5, 0.5, 0, 128, 0, 255, {{0, 128}, {100, 128}, {255, 128}}},
      {4, 12, 1.5, 2.0, 0, 256, 0, 255, {{0, 256}, {255, 256}}},
      {4, 12, -1.0, -0.5, 16, -320, 21, 36, {{20, 0}, {21, 16}, {36, 256}}},
      // Re-anchored: the offset stays within a signed 16-bit lane.
      {254, 255, 0.0, 1.0, 128, 256 - 32767, 254, 255, {{253, 0}, {254, 1}, {255, 129}}},
      // A line below zero over the whole range, and a flat one below zero.
      {4, 12, -200.0, -199.0, 0, 0, 256, 255, {{0, 0}, {255, 0}}},
      {4, 12, -0.5, -0.5, 0, 0, 256, 255, {{0, 0}, {255, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "{" << c.t0 << ", " << c.t1 << "} {" << c.c0 << ", " << c.c1 << "}");
    // The same numbers are expected at each level visited, so this table must not hold a case
    // whose offset depends on fused rounding; LevelSixFusesTheLineAtZero covers that.
    ForEachCpuLevel([&](int) {
      const auto b = Build(c.t0, c.t1, c.c0, c.c1);
      ASSERT_EQ(b->status, ippStsNoErr);
      EXPECT_EQ(b->state->slope, c.slope);
      EXPECT_EQ(b->state->offset, c.offset);
      EXPECT_EQ(b->state->lowerBound, c.lower);
      EXPECT_EQ(b->state->upperBound, c.upper);
      EXPECT_EQ(b->state->contextId, 2);
      for (const auto& [m, w] : c.weights) EXPECT_EQ(b->state->pTable[m], w) << "m " << m;
      ExpectTableShape(*b->state);
    });
  }
}

// Two equal thresholds leave no width to divide by, so the weight is a step: 0 below the threshold
// and 256 from it on, whatever the constants are. The bounds become t and t - 1, an empty ramp,
// and are not clamped to the table's range, as the -6 and 300 below show.
TEST(BlendState, EqualThresholdsSwitchHard) {
  for (const double c : {0.0, 0.3, 7.0}) {
    const auto b = Build(10, 10, c, -c);
    ASSERT_EQ(b->status, ippStsNoErr);
    EXPECT_EQ(b->state->pTable[9], 0);
    EXPECT_EQ(b->state->pTable[10], 256);
    EXPECT_EQ(b->state->pTable[256 + 9], 256);
    EXPECT_EQ(b->state->lowerBound, 10);
    EXPECT_EQ(b->state->upperBound, 9);
  }
  // Motion is compared as a signed number: a threshold at or below 0 makes
  // every weight full, one above 255 every weight zero.
  const auto all = Build(-5, -5, 0, 1), none = Build(300, 300, 0, 1);
  EXPECT_EQ(all->state->pTable[0], 256);
  EXPECT_EQ(all->state->upperBound, -6);
  EXPECT_EQ(none->state->pTable[255], 0);
  EXPECT_EQ(none->state->lowerBound, 300);
}

TEST(BlendState, SortsAndClampsTheCallersArrays) {
  const auto reversed = Build(24, 8, 1.0, 0.0), ordered = Build(8, 24, 0.0, 1.0);
  EXPECT_EQ(reversed->thresholds[0], 8);
  EXPECT_EQ(reversed->thresholds[1], 24);
  EXPECT_EQ(reversed->constants[0], 0.0);
  EXPECT_EQ(reversed->constants[1], 1.0);
  // The 512 entries are the 256 weights and their 256 complements; copying them into vectors
  // compares the contents, not the pointers.
  EXPECT_EQ(std::vector<uint16_t>(reversed->state->pTable, reversed->state->pTable + 512),
            std::vector<uint16_t>(ordered->state->pTable, ordered->state->pTable + 512));
  EXPECT_EQ(reversed->state->slope, ordered->state->slope);
  EXPECT_EQ(reversed->state->offset, ordered->state->offset);

  // The pair is exchanged as well as clamped: -50000 comes first and is raised to -32768, 40000
  // comes second and is lowered to 32767.
  const auto big = Build(1, 2, 40000.0, -50000.0);
  EXPECT_EQ(big->constants[0], -32768.0);
  EXPECT_EQ(big->constants[1], 32767.0);
}

// These parameters put the line at zero on a tie. The ends are 256 * 0.421875 = 108 and 256 *
// 0.875 = 224, the slope is 116 / 24 = 4.8333, and 224 - 4.8333 * 123 is -370.5. Whether the
// product is rounded before the subtraction then decides between -371 and -370. Other thresholds
// or constants would mostly lose this difference.
TEST(BlendState, LevelSixFusesTheLineAtZero) {
  const int32_t t0 = 99, t1 = 123;
  const double c0 = 0.421875, c1 = 0.875;
  for (int level = 0; level <= 5; ++level) {
    const auto b = Build(t0, t1, c0, c1, fk::ippiDeinterlaceBlendInitAlloc_8u_C1.entry[level]);
    EXPECT_EQ(b->state->slope, 5) << level;
    EXPECT_EQ(b->state->offset, -371) << level;
  }
  // The last element is taken as the highest level, which relies on the list being in ascending
  // order. The skip comes after the checks of levels 0 to 5, so those still count on a lesser
  // processor.
  const auto levels = RunnableCpuLevels();
  if (levels.back() < 6) GTEST_SKIP() << "this processor cannot run level 6";
  const auto plain = Build(t0, t1, c0, c1, fk::ippiDeinterlaceBlendInitAlloc_8u_C1.entry[0]);
  const auto fused = Build(t0, t1, c0, c1, fk::ippiDeinterlaceBlendInitAlloc_8u_C1.entry[6]);
  EXPECT_EQ(fused->state->slope, 5);
  EXPECT_EQ(fused->state->offset, -370);
  EXPECT_EQ(fused->state->lowerBound, 75);
  EXPECT_EQ(fused->state->upperBound, 125);
  EXPECT_EQ(plain->state->lowerBound, 75);
  EXPECT_EQ(plain->state->upperBound, 125);
  // The offset differs by one, and so does each weight on the ramp: at m = 75 it is 375 - 371 = 4
  // against 375 - 370 = 5. Outside the ramp clamping hides the difference: m = 74 gives -1 or 0,
  // both stored as 0, and m = 126 gives 259 or 260, both stored as 256.
  for (int m = 75; m <= 125; ++m) EXPECT_EQ(fused->state->pTable[m], plain->state->pTable[m] + 1) << m;
  for (int m : {0, 74, 126, 255}) EXPECT_EQ(fused->state->pTable[m], plain->state->pTable[m]) << m;
  ExpectTableShape(*fused->state);
}

// The arrays are in descending order on purpose: a call that sorted them before checking its
// arguments would be caught by the last two expectations.
TEST(BlendState, RefusedArguments) {
  int32_t thresholds[2] = {20, 10};
  double constants[2] = {1.0, 0.0};
  // A marker that is compared but never followed; it shows that a size error leaves the caller's
  // pointer alone, unlike an allocation failure, which sets it to null.
  State* const untouched = reinterpret_cast<State*>(uintptr_t(0x1234));
  for (const IppiSize size : {IppiSize{2, 3}, IppiSize{3, 2}, IppiSize{-1, 100}}) {
    ForEachCpuLevel([&](int) {
      State* state = untouched;
      EXPECT_EQ(ippiDeinterlaceBlendInitAlloc_8u_C1(size, thresholds, constants, &state), ippStsSizeErr);
      EXPECT_EQ(state, untouched);
    });
  }
  // Both the size and the state pointer are bad here, so the result also fixes the order of the
  // checks: null pointers come before the size.
  EXPECT_EQ(ippiDeinterlaceBlendInitAlloc_8u_C1(IppiSize{0, 0}, thresholds, constants, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(thresholds[0], 20);
  EXPECT_EQ(constants[0], 1.0);
}

TEST(BlendState, FailedAllocationsLeaveNoState) {
  int32_t thresholds[2] = {8, 24};
  double constants[2] = {0.0, 1.0};
  // The line's value at zero is passed in as a function, as are the two allocators, so either
  // allocation can be made to fail by itself.
  const auto lineAtZero = [](double hi, double s, double t1) { return hi - s * t1; };
  const auto noBlock = [](int32_t) -> uint8_t* { return nullptr; };
  const auto noTable = [](int32_t) -> uint16_t* { return nullptr; };
  State* state = reinterpret_cast<State*>(uintptr_t(0x1234));
  EXPECT_EQ(BlendInitAllocWith(IppiSize{3, 3}, thresholds, constants, &state, lineAtZero, noBlock,
                               [](int32_t n) { return ipp::ippsMalloc_16u(n); }),
            ippStsMemAllocErr);
  EXPECT_EQ(state, nullptr);
  // The block is released again (the sanitizer build reports a leak
  // otherwise) and no half-built state is handed back.
  state = reinterpret_cast<State*>(uintptr_t(0x1234));
  EXPECT_EQ(BlendInitAllocWith(IppiSize{3, 3}, thresholds, constants, &state, lineAtZero,
                               [](int32_t n) { return ipp::ippsMalloc_8u(n); }, noTable),
            ippStsMemAllocErr);
  EXPECT_EQ(state, nullptr);
}

TEST(BlendState, FreeRefusesOtherStates) {
  const auto levels = RunnableCpuLevels();
  for (const int level : levels) {
    EXPECT_EQ(fk::ippiDeinterlaceBlendFree_8u_C1.entry[level](nullptr), ippStsNullPtrErr);
    State other{};
    // Built states carry the id 2. This one lives on the stack, so Free has to refuse it by its id
    // before releasing anything.
    other.contextId = 3;
    EXPECT_EQ(fk::ippiDeinterlaceBlendFree_8u_C1.entry[level](&other), ippStsContextMatchErr);
    auto b = Build(1, 2, 0, 1);
    EXPECT_EQ(fk::ippiDeinterlaceBlendFree_8u_C1.entry[level](b->state), ippStsNoErr);
    // The state is already released; without this the destructor of Built would free it again.
    b->state = nullptr;
  }
}

// Parameter blocks far outside the usual range give a defined state (the
// sanitizer build stops at any undefined arithmetic) with a well-formed
// table, the same at every level without the fused line.
TEST(BlendState, ExtremeParametersStayDefined) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double big = std::numeric_limits<double>::max(), tiny = std::numeric_limits<double>::denorm_min();
  const int32_t lo = INT32_MIN, hi = INT32_MAX;
  // The first pair is 4294967295 apart, more than an int32 difference can hold; the equal pairs
  // take the step instead of the line.
  const int32_t thresholds[][2] = {{lo, hi}, {hi, lo}, {lo, lo}, {hi, hi}, {-5, 0}, {0, 1}, {-1, 255}, {254, 255}, {lo, 0}};
  const double constants[][2] = {{nan, nan}, {nan, 1.0},  {inf, -inf}, {-inf, -inf}, {inf, inf},  {big, -big},
                                 {-1e300, -1e299}, {tiny, 1.0}, {-200, -150}, {0, 200},   {-32768, 32767}, {0, 1}};
  for (const auto& t : thresholds)
    for (const auto& c : constants) {
      SCOPED_TRACE(::testing::Message() << "{" << t[0] << ", " << t[1] << "} {" << c[0] << ", " << c[1] << "}");
      const auto base = Build(t[0], t[1], c[0], c[1], fk::ippiDeinterlaceBlendInitAlloc_8u_C1.entry[0]);
      ASSERT_EQ(base->status, ippStsNoErr);
      ExpectTableShape(*base->state);
      // With the pair in ascending order, a ceiling on the second constant and a floor on the
      // first confine both.
      EXPECT_FALSE(std::isnan(base->constants[0]) || std::isnan(base->constants[1]));
      EXPECT_LE(base->constants[1], 32767.0);
      EXPECT_GE(base->constants[0], -32768.0);
      for (const int level : RunnableCpuLevels()) {
        const auto other = Build(t[0], t[1], c[0], c[1], fk::ippiDeinterlaceBlendInitAlloc_8u_C1.entry[level]);
        ASSERT_EQ(other->status, ippStsNoErr);
        ExpectTableShape(*other->state);
        // Fused rounding may move the offset by one, so level 6 is held to the table's shape but
        // not to level 0's weights.
        if (level == 6) continue;
        EXPECT_EQ(std::vector<uint16_t>(other->state->pTable, other->state->pTable + 512),
                  std::vector<uint16_t>(base->state->pTable, base->state->pTable + 512));
        EXPECT_EQ(other->state->upperBound, base->state->upperBound);
        EXPECT_EQ(other->state->lowerBound, base->state->lowerBound);
      }
    }
}

}  // namespace
}  // namespace fk::test
