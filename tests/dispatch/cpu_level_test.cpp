/*
 * Checks how CPUID-style feature bits become a dispatch level from 0 to 6, and how that level
 * picks a function. Hand-built feature sets go through ChooseCpuLevel, while the Init tests
 * compare the level in force with the one computed for the processor running the test. That level
 * is state shared by all callers, so tests that change it do so inside a ScopedCpuLevel.
 */
#include <gtest/gtest.h>

#include "dispatch/cpu.h"
#include "dispatch/dispatch.h"
#include "framekit.h"
#include "support/frames.h"

namespace fk {
namespace {

constexpr uint32_t B(int n) { return 1u << n; }

// Leaf 1 ECX bits.
constexpr uint32_t kSse3 = B(0), kSsse3 = B(9), kFma = B(12), kSse41 = B(19), kMovbe = B(22),
                   kOsxsave = B(27), kAvx = B(28);
// Leaf 7 EBX bits.
constexpr uint32_t kBmi1 = B(3), kAvx2 = B(5), kBmi2 = B(8);

// The defaults leave leaf 7 and XCR0 at zero, so a case that passes only leaf 1 bits describes a
// processor with no AVX2 or BMI and no state enabled by the OS.
CpuFeatures Features(uint32_t ecx, uint32_t leaf7 = 0, uint64_t xcr0 = 0, bool intel = true) {
  CpuFeatures f;
  f.intelVendor = intel;
  f.maxLeaf = 7;
  f.leaf1Ecx = ecx;
  f.leaf7Ebx = leaf7;
  f.xcr0 = xcr0;
  return f;
}

struct LevelCase {
  const char* what;
  CpuFeatures features;
  int32_t level;
};

TEST(ChooseCpuLevel, FollowsTheFeatureRules) {
  // AVX counts only with both of these bits and an XCR0 that has bits 1 and 2 set: 0x7 reaches
  // level 5, while 0x3 and 0x2 lack bit 2 and stay at 4.
  const uint32_t avxOs = kAvx | kOsxsave;
  const uint32_t all7 = kAvx2 | kBmi1 | kBmi2;
  const LevelCase cases[] = {
      {"nothing beyond SSE2", Features(0), 0},
      {"SSE3", Features(kSse3), 1},
      {"SSSE3", Features(kSse3 | kSsse3), 2},
      {"SSSE3 and MOVBE without SSE4.1", Features(kSse3 | kSsse3 | kMovbe), 3},
      {"MOVBE alone", Features(kMovbe), 0},
      {"SSE4.1 with SSSE3 and MOVBE", Features(kSsse3 | kMovbe | kSse41), 4},
      {"SSE4.1 alone, whatever SSSE3 says", Features(kSse41), 4},
      {"AVX with OS state", Features(kSse41 | avxOs, 0, 0x7), 5},
      {"AVX without OS support of the AVX state", Features(kSse41 | avxOs, all7, 0x3), 4},
      {"AVX without OSXSAVE", Features(kSse41 | kAvx | kFma, all7, 0x7), 4},
      {"AVX2 everything", Features(kSse41 | avxOs | kFma, all7, 0x7), 6},
      {"AVX2 without FMA", Features(kSse41 | avxOs, all7, 0x7), 5},
      {"AVX2 without BMI1", Features(kSse41 | avxOs | kFma, kAvx2 | kBmi2, 0x7), 5},
      {"AVX2 without BMI2", Features(kSse41 | avxOs | kFma, kAvx2 | kBmi1, 0x7), 5},
      {"another vendor with everything", Features(kSse41 | avxOs | kFma, all7, 0x7, false), 6},
      {"XCR0 with SSE state only", Features(kSse41 | avxOs | kFma, all7, 0x2), 4},
  };
  for (const LevelCase& c : cases) EXPECT_EQ(ChooseCpuLevel(c.features), c.level) << c.what;
}

TEST(Init, SetsTheLevelOfThisProcessorAndReportsTheVendor) {
  // Starting from level 0 makes a missing update in Init visible on a processor whose own level is
  // higher.
  test::ScopedCpuLevel restore(0);
  const IppStatus st = Init();
  EXPECT_EQ(CurrentCpuLevel(), ChooseCpuLevel(ProcessorFeatures()));
  EXPECT_EQ(st, ProcessorFeatures().intelVendor ? ippStsNoErr : ippStsNonIntelCpu);
  // Again: the same level and the same status.
  EXPECT_EQ(Init(), st);
  EXPECT_EQ(QPLInit(), st);
  EXPECT_EQ(CurrentCpuLevel(), ChooseCpuLevel(ProcessorFeatures()));
}

TEST(Init, QPLInitIsTheSameFunction) {
  EXPECT_EQ(reinterpret_cast<void*>(&QPLInit), reinterpret_cast<void*>(&Init));
}

// Each function adds a different offset, so the result tells which entry ran: 7 becomes 7, 107 or
// 607.
int32_t Level0(int32_t a) { return a; }
int32_t Level1to5(int32_t a) { return a + 100; }
int32_t Level6(int32_t a) { return a + 600; }

TEST(CpuDispatchTable, JumpsToTheEntryOfTheCurrentLevel) {
  const CpuDispatchTable<int32_t(int32_t)> table{
      {Level0, Level1to5, Level1to5, Level1to5, Level1to5, Level1to5, Level6}};
  for (int level = 0; level < kCpuLevelCount; ++level) {
    test::ScopedCpuLevel forced(level);
    const int32_t expected = level == 0 ? 7 : level == 6 ? 607 : 107;
    EXPECT_EQ(table(7), expected) << level;
  }
}

TEST(CpuLevelForTesting, IgnoresLevelsOutOfRange) {
  // Level 3 lies inside the range, so clamping 7 or -1 to the nearest end would fail here just as
  // storing them would.
  test::ScopedCpuLevel forced(3);
  SetCpuLevelForTesting(7);
  EXPECT_EQ(CurrentCpuLevel(), 3);
  SetCpuLevelForTesting(-1);
  EXPECT_EQ(CurrentCpuLevel(), 3);
}

}  // namespace
}  // namespace fk
