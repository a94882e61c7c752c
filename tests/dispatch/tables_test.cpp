// Every dispatch table against the builds it must hold: the entry of each
// level is the build of the highest target at or below that level, unless
// the table is one of the named exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "deinterlace/deinterlace.h"
#include "denoise/denoise.h"
#include "dispatch/dispatch.h"
#include "frame/frame.h"
#include "ipp/geometry_plan.h"
#include "ipp/ipp.h"

namespace fk {
namespace {

using Address = const void*;
using Entries = std::array<Address, kCpuLevelCount>;
// One kernel's builds, by target: base, sse3, ssse3, sse41, avx, avx2.
using Builds = std::array<Address, 6>;

template <typename Fn>
Address AddressOf(Fn* fn) {
  return reinterpret_cast<Address>(fn);
}

template <typename Table>
Entries EntriesOf(const Table& table) {
  Entries e{};
  for (int level = 0; level < kCpuLevelCount; ++level) e[level] = AddressOf(table.entry[level]);
  return e;
}

// The target that serves each level: 0 base, 1 sse3, 2 and 3 ssse3, 4 sse41,
// 5 avx, 6 avx2.
constexpr int kTargetOfLevel[kCpuLevelCount] = {0, 1, 2, 2, 3, 4, 5};
constexpr const char* kTargetNames[6] = {"base", "sse3", "ssse3", "sse41", "avx", "avx2"};

enum class Kind {
  kPerLevel,     // the usual table
  kFixedSse41,   // the SSE4.1 build at every level
  kOnePortable,  // one implementation, not built per target, at every level
  kStateFree,    // a state release: one variant at levels 2 and 3, another at the others
  kFromSse41,    // the SSE4.1 build up to level 4, then the AVX and AVX2 builds
};

struct Table {
  std::string name;
  Entries entries;
  Kind kind;
  Builds builds;  // kPerLevel: all six; kFixedSse41: the sse41 one
};

Table MakeTable(std::string name, Entries entries, Kind kind, Builds builds) {
  return Table{std::move(name), entries, kind, builds};
}
Builds AllBuilds(Address base, Address sse3, Address ssse3, Address sse41, Address avx, Address avx2) {
  return Builds{base, sse3, ssse3, sse41, avx, avx2};
}

// The kernels that only the SSE4.1 build defines, and those that only the
// SSE4.1, AVX and AVX2 builds define.
Builds Sse41Only(Address sse41) {
  Builds b{};
  b[3] = sse41;
  return b;
}
Builds FromSse41(Address sse41, Address avx, Address avx2) {
  Builds b{};
  b[3] = sse41, b[4] = avx, b[5] = avx2;
  return b;
}
#define FK_FROM_SSE41_BUILDS(name)                                              \
  FromSse41(AddressOf(&fk::simd::sse41::name), AddressOf(&fk::simd::avx::name), \
            AddressOf(&fk::simd::avx2::name))

#define FK_BUILDS(name)                                                           \
  AllBuilds(AddressOf(&fk::simd::base::name), AddressOf(&fk::simd::sse3::name),   \
            AddressOf(&fk::simd::ssse3::name), AddressOf(&fk::simd::sse41::name), \
            AddressOf(&fk::simd::avx::name), AddressOf(&fk::simd::avx2::name))
#define FK_PER_LEVEL(ns, name) \
  MakeTable(#ns "::" #name, EntriesOf(ns::name), Kind::kPerLevel, FK_BUILDS(name))
#define FK_FIXED_SSE41(ns, name)                                    \
  MakeTable(#ns "::" #name, EntriesOf(ns::name), Kind::kFixedSse41, \
            Sse41Only(AddressOf(&fk::simd::sse41::name)))
#define FK_FROM_SSE41(ns, name) \
  MakeTable(#ns "::" #name, EntriesOf(ns::name), Kind::kFromSse41, FK_FROM_SSE41_BUILDS(name))
#define FK_STATE_FREE(ns, name) MakeTable(#ns "::" #name, EntriesOf(ns::name), Kind::kStateFree, Builds())
#define FK_ONE_PORTABLE(ns, name) MakeTable(#ns "::" #name, EntriesOf(ns::name), Kind::kOnePortable, Builds())

// The rotations run their shared argument tests in front of each target's
// kernel: the entry of a level is the front of that level's build.
template <ipp::sig::ippiRotate_8u_C3R* Kernel>
Address RotateFront() {
  return AddressOf(&ipp::geometry::RotateEntry<Kernel>);
}
#define FK_ROTATE_BUILDS(name)                                                          \
  AllBuilds(RotateFront<fk::simd::base::name>(), RotateFront<fk::simd::sse3::name>(),   \
            RotateFront<fk::simd::ssse3::name>(), RotateFront<fk::simd::sse41::name>(), \
            RotateFront<fk::simd::avx::name>(), RotateFront<fk::simd::avx2::name>())

std::vector<Table> AllTables() {
  return {
      // image layer
      FK_PER_LEVEL(fk::ipp, ippiCopy_8u_C1R),
      FK_PER_LEVEL(fk::ipp, ippiCopy_8u_C3R),
      FK_PER_LEVEL(fk::ipp, ippiCopy_8u_C4R),
      FK_PER_LEVEL(fk::ipp, ippiCopy_8u_AC4C3R),
      FK_PER_LEVEL(fk::ipp, ippiCopy_8u_C3AC4R),
      FK_PER_LEVEL(fk::ipp, CopyC3AC4AddAlpha),
      FK_PER_LEVEL(fk::ipp, ippsCopy_8u),
      FK_PER_LEVEL(fk::ipp, ippiSet_8u_C1R),
      FK_PER_LEVEL(fk::ipp, ippiSet_8u_C3R),
      FK_PER_LEVEL(fk::ipp, ippsSet_8u),
      FK_PER_LEVEL(fk::ipp, ippsZero_8u),
      FK_PER_LEVEL(fk::ipp, ippiAddC_8u_C4IRSfs),
      FK_PER_LEVEL(fk::ipp, ippiSwapChannels_8u_C3R),
      FK_PER_LEVEL(fk::ipp, ippiMirror_8u_C1IR),
      FK_PER_LEVEL(fk::ipp, ippiMirror_8u_C3IR),
      FK_PER_LEVEL(fk::ipp, ippiMirror_8u_AC4IR),
      FK_PER_LEVEL(fk::ipp, ippiMirror_8u_C1R),
      FK_PER_LEVEL(fk::ipp, ippiMirror_8u_AC4R),
      FK_PER_LEVEL(fk::ipp, ippiYCbCr422ToBGR_8u_C2C3R),
      FK_PER_LEVEL(fk::ipp, ippiBGRToYCbCr422_8u_C3C2R),
      FK_PER_LEVEL(fk::ipp, MirrorAndBGRToYCbCr422),
      FK_PER_LEVEL(fk::ipp, ippiYUV420ToRGB_8u_P3C3R),
      FK_PER_LEVEL(fk::ipp, ippiRGBToYCbCr420_8u_C3P3R),
      FK_PER_LEVEL(fk::ipp, MirrorAndRGBToYCbCr420),
      FK_PER_LEVEL(fk::ipp, ippiResizeSqrPixel_8u_C3R),
      FK_PER_LEVEL(fk::ipp, ippiResizeSqrPixel_8u_C4R),
      FK_PER_LEVEL(fk::ipp, ippiResizeYUV422_8u_C2R),
      MakeTable("fk::ipp::ippiRotate_8u_C3R", EntriesOf(ipp::ippiRotate_8u_C3R), Kind::kPerLevel,
                FK_ROTATE_BUILDS(ippiRotate_8u_C3R)),
      MakeTable("fk::ipp::ippiRotate_8u_C4R", EntriesOf(ipp::ippiRotate_8u_C4R), Kind::kPerLevel,
                FK_ROTATE_BUILDS(ippiRotate_8u_C4R)),
      FK_PER_LEVEL(fk::ipp, ippiFilterLowpass_8u_C1R),
      FK_PER_LEVEL(fk::ipp, ippiAlphaComp_8u_AC4R),
      FK_PER_LEVEL(fk::ipp, ippiMirror_8u_C3R),
      FK_PER_LEVEL(fk::ipp, ippiColorToGray_8u_C3C1R),
      FK_PER_LEVEL(fk::ipp, ippiDup_8u_C1C3R),
      FK_PER_LEVEL(fk::ipp, ippiFilterSharpen_8u_C3R),
      FK_PER_LEVEL(fk::ipp, ippiCompColorKey_8u_C3R),
      FK_PER_LEVEL(fk::ipp, ippiSub_8u_C3IRSfs),
      // Allocation, the buffer size and the rotation shifts do no pixel work.
      FK_ONE_PORTABLE(fk::ipp, ippiMalloc_8u_C1),
      FK_ONE_PORTABLE(fk::ipp, ippiMalloc_8u_C3),
      FK_ONE_PORTABLE(fk::ipp, ippsMalloc_8u),
      FK_ONE_PORTABLE(fk::ipp, ippsMalloc_16u),
      FK_ONE_PORTABLE(fk::ipp, ippsMalloc_32s),
      FK_ONE_PORTABLE(fk::ipp, ippiFree),
      FK_ONE_PORTABLE(fk::ipp, ippsFree),
      FK_ONE_PORTABLE(fk::ipp, ippiResizeGetBufSize),
      FK_ONE_PORTABLE(fk::ipp, ippiAddRotateShift),
      // The overlays' vector paths assume SSE4.1, whatever the processor.
      FK_FIXED_SSE41(fk, DrawRGB32OnRGB24Simd),
      FK_FIXED_SSE41(fk, DrawRGB24OnRGB32Simd),
      FK_FIXED_SSE41(fk, DrawRGB24OnRGB24TranspSimd),
      FK_FIXED_SSE41(fk, DrawRGB32OnRGB24TranspSimd),
      FK_FIXED_SSE41(fk, DrawRGB24TraspChangeSimd),
      // colour and spatial effects, keys, motion
      FK_PER_LEVEL(fk, EffectContrastSimd),
      FK_PER_LEVEL(fk, InvertIntoScratch),
      FK_PER_LEVEL(fk, EffectLightnessSimd),
      FK_PER_LEVEL(fk, EffectDarknessSimd),
      FK_PER_LEVEL(fk, LightenBytes),
      FK_PER_LEVEL(fk, DarkenBytes),
      FK_PER_LEVEL(fk, MaskPixelBytes),
      FK_PER_LEVEL(fk, BandFilterPixels),
      FK_PER_LEVEL(fk, PosterizeBytes),
      FK_PER_LEVEL(fk, SolarizePixels),
      // Saturation and the noise effects assume SSE4.1; AVX and AVX2 have builds of their own.
      FK_FROM_SSE41(fk, EffectSaturationSimd),
      FK_FROM_SSE41(fk, EffectColorNoiseSimd),
      FK_FROM_SSE41(fk, EffectMonoNoiseSimd),
      FK_FROM_SSE41(fk, SimdNoiseBytes),
      FK_PER_LEVEL(fk, BoxBlurRows),
      FK_PER_LEVEL(fk, BoxBlurStrips),
      FK_PER_LEVEL(fk, CopyAlternatePixelsRGB24),
      FK_PER_LEVEL(fk, ChromaKeyBlendRGB24),
      FK_PER_LEVEL(fk, MotionDifferenceMap),
      FK_PER_LEVEL(fk, MotionHighlightPixels),
      // deinterlacing
      FK_PER_LEVEL(fk, ippiDeinterlaceFilterCAVT_8u_C1R),
      FK_PER_LEVEL(fk, ippiDeinterlaceFilterTriangle_8u_C1R),
      FK_PER_LEVEL(fk, ippiDeinterlaceBlendInitAlloc_8u_C1),
      FK_PER_LEVEL(fk, ippiDeinterlaceBlend_8u_C1),
      FK_STATE_FREE(fk, ippiDeinterlaceBlendFree_8u_C1),
      // denoising
      FK_PER_LEVEL(fk, ippiFilterDenoiseCASTInit),
      FK_PER_LEVEL(fk, ippiEdgesDetect16x16_8u_C1R),
      FK_PER_LEVEL(fk, ippiFilterDenoiseCAST_8u_C1R),
      FK_PER_LEVEL(fk, ippiFilterDenoiseSmooth_8u_C1R),
      FK_PER_LEVEL(fk, ippiFilterDenoiseAdaptiveInitAlloc_8u_C1),
      FK_PER_LEVEL(fk, ippiFilterDenoiseAdaptive_8u_C1R),
      FK_PER_LEVEL(fk, DenoiseAdaptiveWindow),
      FK_PER_LEVEL(fk, DenoiseAdaptiveUnitMask),
      FK_STATE_FREE(fk, ippiFilterDenoiseAdaptiveFree_8u_C1),
      FK_PER_LEVEL(fk, ippiFilterDenoiseMosquitoInitAlloc_8u_C1),
      FK_PER_LEVEL(fk, ippiFilterDenoiseMosquito_8u_C1R),
      FK_PER_LEVEL(fk, MosquitoFilterBlocks),
      FK_PER_LEVEL(fk, MosquitoSmoothPixel),
      FK_PER_LEVEL(fk, MosquitoSpatialMedian),
      FK_PER_LEVEL(fk, MosquitoSpatioTemporalMedian),
      FK_PER_LEVEL(fk, MosquitoMeanMedian),
      FK_STATE_FREE(fk, ippiFilterDenoiseMosquitoFree_8u_C1),
  };
}

TEST(DispatchTables, EveryEntryIsTheBuildOfItsLevel) {
  for (const Table& t : AllTables()) {
    SCOPED_TRACE(t.name);
    for (int level = 0; level < kCpuLevelCount; ++level)
      ASSERT_NE(t.entries[level], nullptr) << "level " << level;
    switch (t.kind) {
      case Kind::kPerLevel:
        for (size_t a = 0; a < t.builds.size(); ++a)
          for (size_t b = a + 1; b < t.builds.size(); ++b)
            ASSERT_NE(t.builds[a], t.builds[b]) << "the builds must be told apart";
        for (int level = 0; level < kCpuLevelCount; ++level) {
          const auto at = std::find(t.builds.begin(), t.builds.end(), t.entries[level]);
          EXPECT_EQ(t.entries[level], t.builds[kTargetOfLevel[level]])
              << "level " << level << " holds "
              << (at == t.builds.end() ? "no build of the kernel" : kTargetNames[at - t.builds.begin()])
              << ", not the " << kTargetNames[kTargetOfLevel[level]] << " build";
        }
        break;
      case Kind::kFixedSse41:
        for (int level = 0; level < kCpuLevelCount; ++level)
          EXPECT_EQ(t.entries[level], t.builds[3]) << "level " << level << " is not the sse41 build";
        break;
      case Kind::kOnePortable:
        for (int level = 1; level < kCpuLevelCount; ++level)
          EXPECT_EQ(t.entries[level], t.entries[0]) << "level " << level;
        break;
      case Kind::kFromSse41:
        for (int level = 0; level < kCpuLevelCount; ++level) {
          const int target = std::max(kTargetOfLevel[level], 3);
          EXPECT_EQ(t.entries[level], t.builds[target])
              << "level " << level << " is not the " << kTargetNames[target] << " build";
        }
        break;
      case Kind::kStateFree:
        for (int level : {1, 4, 5, 6}) EXPECT_EQ(t.entries[level], t.entries[0]) << "level " << level;
        EXPECT_EQ(t.entries[3], t.entries[2]);
        EXPECT_NE(t.entries[2], t.entries[0]);
        break;
    }
  }
}

// A table defined anywhere in the library and missing above would go
// unchecked: the sources name every table that exists.
TEST(DispatchTables, EveryTableOfTheSourcesIsChecked) {
  std::set<std::string> checked;
  for (const Table& t : AllTables()) EXPECT_TRUE(checked.insert(t.name).second) << t.name << " listed twice";
  // A table is defined by FK_TABLE or FK_SIMD_TABLE, or by a macro of the
  // source that expands to one for the operation it names.
  const std::regex definition(R"(FK_(SIMD_)?TABLE\(\s*([\w:]+)\s*,\s*(\w+))");
  const std::regex tableMacro(R"(#define\s+(\w+)\((\w+)\)((?:[^\n]*\\\n)*[^\n]*))");
  std::set<std::string> defined;
  const std::filesystem::path src = std::filesystem::path(FK_SOURCE_DIR) / "src";
  for (const auto& file : std::filesystem::recursive_directory_iterator(src)) {
    if (file.path().extension() != ".cpp") continue;
    std::ifstream in(file.path());
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (std::smatch macro; std::regex_search(s, macro, tableMacro);) {
      const std::string body = macro[3];
      std::smatch inner;
      const bool defines = std::regex_search(body, inner, definition) && inner[3] == macro[2].str();
      const std::string name = macro[1], ns = defines ? inner[2].str() : "";
      s = macro.prefix().str() + macro.suffix().str();
      if (!defines) continue;
      const std::regex use("\\b" + name + R"(\(\s*(\w+)\s*\))");
      for (auto m = std::sregex_iterator(s.begin(), s.end(), use); m != std::sregex_iterator(); ++m)
        defined.insert(ns + "::" + (*m)[1].str());
    }
    for (auto m = std::sregex_iterator(s.begin(), s.end(), definition); m != std::sregex_iterator(); ++m) {
      const std::string ns = (*m)[2], name = (*m)[3];
      defined.insert(ns + "::" + name);
    }
  }
  ASSERT_FALSE(defined.empty()) << "no table found under " << src.string();
  for (const std::string& name : defined) EXPECT_TRUE(checked.count(name)) << name << " is not checked here";
  for (const std::string& name : checked)
    EXPECT_TRUE(defined.count(name)) << name << " is no table of the sources";
}

}  // namespace
}  // namespace fk
