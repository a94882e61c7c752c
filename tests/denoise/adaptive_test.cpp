// The adaptive denoiser: its state and reciprocal table, the filter against
// a model of its rule at every level, and the exported front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "denoise/denoise.h"
#include "denoise/scratch.h"
#include "framekit.h"
#include "ipp/ipp.h"
#include "support/frames.h"

namespace {

using fk::IppiDenoiseAdaptiveState_8u_C1;
using fk::test::ForEachCpuLevel;
using fk::test::GuardedBuffer;

// Holds a three-frame denoiser to a plain model of its rule. State owns the handle that InitAlloc
// makes, Frames owns the three sources and the destination, and Model computes the bytes the
// filter should leave. The model tests fill Frames from a seed, take Model's answer while the
// destination is still unwritten, run the filter and compare whole buffers, padding included.
// Other tests compare the levels with level 0, or one window routine with another. RgbFrames puts
// the same planes behind the exported function.
constexpr uint8_t kUntouched = 0x77;

// A state made at the current level, released at the end of the scope.
struct State {
  // Leaves the status for the caller to check. InitAlloc can fail and still hand back a state
  // without a table, which is why the destructor looks at p and not at status.
  State(IppiSize roi, IppiSize mask) { status = fk::ippiFilterDenoiseAdaptiveInitAlloc_8u_C1(&p, roi, mask); }
  ~State() {
    if (p != nullptr) {
      EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveFree_8u_C1(p), 0);
    }
  }
  // A copy would free the same state twice.
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  IppiDenoiseAdaptiveState_8u_C1* p = nullptr;
  IppStatus status;
};

// 65535 / i rounded half up, so i = 2 gives 32767.5 + 0.5 = 32768; entry 0 is set to 1 to avoid
// dividing by zero. The filter multiplies a sum by the entry for its sample count and shifts right
// by 16 in place of a division.
uint16_t Reciprocal(int64_t i) { return i == 0 ? 1 : uint16_t(std::floor(65535.0 / double(i) + 0.5)); }

// ---- state and table -----------------------------------------------------------

TEST(DenoiseAdaptiveState, TableEntries) {
  const uint16_t first[11] = {1, 65535, 32768, 21845, 16384, 13107, 10923, 9362, 8192, 7282, 6554};
  struct Case {
    IppiSize roi, mask;
    // The length is 3 * (2m + 1)^2 + 1 with m the larger mask side, enough to index by the count
    // of three full windows. Masks 1x2 and 2x1 both have m = 2 and give 3 * 25 + 1 = 76, though
    // their own windows hold 15 samples a frame.
    int64_t length;
  } cases[] = {{{1, 1}, {1, 1}, 28}, {{5, 5}, {1, 2}, 76}, {{5, 5}, {2, 1}, 76}, {{3, 3}, {3, 3}, 148},
               {{40, 9}, {9, 2}, 1084}};
  ForEachCpuLevel([&](int) {
    for (const Case& c : cases) {
      EXPECT_EQ(fk::DenoiseAdaptiveTableLength(std::max(c.mask.width, c.mask.height)), c.length);
      State s(c.roi, c.mask);
      ASSERT_EQ(s.status, 0);
      EXPECT_EQ(s.p->maskWidth, c.mask.width);
      EXPECT_EQ(s.p->maskHeight, c.mask.height);
      EXPECT_EQ(s.p->roiWidth, c.roi.width);
      EXPECT_EQ(s.p->roiHeight, c.roi.height);
      for (int i = 0; i < 11; ++i) EXPECT_EQ(s.p->pTable[i], first[i]) << i;
      // The sanitizer build sees a table shorter than its length.
      for (int64_t i = 0; i < c.length; ++i) ASSERT_EQ(s.p->pTable[i], Reciprocal(i)) << i;
    }
  });
}

TEST(DenoiseAdaptiveState, RefusedSizes) {
  // A non-null address that is compared and never followed: if p still equals it after a refusal,
  // the output pointer was not written.
  auto* const marker = reinterpret_cast<IppiDenoiseAdaptiveState_8u_C1*>(uintptr_t(0x1234));
  struct Case {
    IppiSize roi, mask;
    IppStatus expected;
  } cases[] = {{{4, 4}, {5, 1}, ippStsSizeErr}, {{4, 4}, {1, 5}, ippStsSizeErr}, {{4, 4}, {0, 1}, ippStsSizeErr},
               {{4, 4}, {1, -1}, ippStsSizeErr}, {{0, 4}, {1, 1}, ippStsSizeErr}, {{4, INT32_MIN}, {1, 1}, ippStsSizeErr},
               {{4, 4}, {4, 4}, ippStsNoErr}};
  ForEachCpuLevel([&](int) {
    for (const Case& c : cases) {
      IppiDenoiseAdaptiveState_8u_C1* p = marker;
      EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveInitAlloc_8u_C1(&p, c.roi, c.mask), c.expected);
      if (c.expected == ippStsNoErr) {
        EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveFree_8u_C1(p), 0);
      } else {
        EXPECT_EQ(p, marker);
      }
      // The sizes include refused ones, so a null output pointer is reported ahead of a bad size.
      EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveInitAlloc_8u_C1(nullptr, c.roi, c.mask), ippStsNullPtrErr);
    }
    EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveFree_8u_C1(nullptr), ippStsNullPtrErr);
  });
}

// Each allocation refused in turn; a table beyond a signed 32-bit byte
// count is refused as well. Either way a state whose block exists is
// returned for Free alone.
TEST(DenoiseAdaptiveState, FailedAllocations) {
  ForEachCpuLevel([](int) {
    IppiDenoiseAdaptiveState_8u_C1* p = nullptr;
    // The argument picks the allocation to refuse: 1 is the state block, so p stays null, and 2 is
    // the table, so the state comes back with its mask set and pTable null. 0 ends the refusals
    // before the ordinary calls that follow.
    fk::FailScratchAllocationForTesting(1);
    EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveInitAlloc_8u_C1(&p, IppiSize{8, 8}, IppiSize{1, 1}), ippStsMemAllocErr);
    EXPECT_EQ(p, nullptr);
    fk::FailScratchAllocationForTesting(2);
    EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveInitAlloc_8u_C1(&p, IppiSize{8, 8}, IppiSize{2, 1}), ippStsMemAllocErr);
    fk::FailScratchAllocationForTesting(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pTable, nullptr);
    EXPECT_EQ(p->maskWidth, 2);
    EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveFree_8u_C1(p), 0);

    // m = 9459: 3 * 18919^2 + 1 entries take more than INT32_MAX bytes.
    p = nullptr;
    // The table would take 2 * (3 * 357928561 + 1) = 2147571368 bytes, just over 2147483647. A
    // side of 9458 would need 2147117336 and still fit, so this is the first side past the limit.
    EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveInitAlloc_8u_C1(&p, IppiSize{9459, 9459}, IppiSize{9459, 1}),
              ippStsMemAllocErr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pTable, nullptr);
    EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveFree_8u_C1(p), 0);
    p = nullptr;
    // Here 2m + 1 is 4294967295, and three times its square passes even the signed 64-bit range,
    // so the limit cannot rest on the finished product. Free returning 0 also shows that p was
    // set, since null would give an error.
    EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveInitAlloc_8u_C1(&p, IppiSize{INT32_MAX, INT32_MAX},
                                                           IppiSize{INT32_MAX, INT32_MAX}),
              ippStsMemAllocErr);
    EXPECT_EQ(fk::ippiFilterDenoiseAdaptiveFree_8u_C1(p), 0);
  });
}

// ---- filter --------------------------------------------------------------------

// Three source planes sharing one step and a destination with its own, in
// guarded buffers; the bytes after each row's width show stray writes.
struct Frames {
  Frames(int32_t w, int32_t h, int32_t srcPad = 0, int32_t dstPad = 0)
      : w(w), h(h), step(w + srcPad), dstStep(w + dstPad), prev(size_t(step) * h), cur(size_t(step) * h),
        next(size_t(step) * h), dst(size_t(dstStep) * h, kUntouched) {}
  // Fills the padding too, in a fixed order of draws, so equal seeds, sizes and spreads give equal
  // frames. With spread 40 a temporal byte lies from 20 below to 19 above the current one, clamped
  // to 0..255, except for about a quarter drawn freely.
  void Randomize(uint32_t seed, int spread = 256) {
    std::mt19937 gen(seed);
    for (size_t i = 0; i < cur.size(); ++i) {
      cur[i] = uint8_t(gen());
      // Temporal samples near the current ones, some of them far.
      const auto temporal = [&] {
        return gen() % 4 == 0 ? uint8_t(gen()) : uint8_t(std::clamp(int(cur[i]) + int(gen() % spread) - spread / 2, 0, 255));
      };
      prev[i] = temporal();
      next[i] = temporal();
    }
  }
  // The order is previous, current, next. The array belongs to the object, so the returned pointer
  // must not outlive the Frames.
  const uint8_t* const* src() {
    srcs[0] = prev.data();
    srcs[1] = cur.data();
    srcs[2] = next.data();
    return srcs;
  }
  IppStatus Run(IppiRect roi, IppiSize mask, int32_t threshold, int32_t blurFlag, const State& s) {
    return fk::ippiFilterDenoiseAdaptive_8u_C1R(src(), step, dst.data(), dstStep, IppiSize{w, h}, roi, mask,
                                                threshold, blurFlag, s.p);
  }
  bool Intact() const { return prev.Intact() && cur.Intact() && next.Intact() && dst.Intact(); }
  // These must stay declared ahead of the buffers: members are initialized in declaration order,
  // and the buffer sizes are computed from the steps.
  int32_t w, h, step, dstStep;
  GuardedBuffer prev, cur, next, dst;
  const uint8_t* srcs[3];
};

// The filter's rule, written out: the destination bytes it should leave.
std::vector<uint8_t> Model(const Frames& f, IppiRect roi, IppiSize mask, int32_t threshold, int32_t blurFlag) {
  // Starts from the destination as it stands, so bytes outside the region are expected to keep
  // their values. Model must therefore run before the filter; afterwards it would accept any stray
  // bytes the filter had left.
  std::vector<uint8_t> out = f.dst.bytes();
  const auto at = [&](const GuardedBuffer& b, int x, int y) { return int(b[size_t(y) * f.step + x]); };
  for (int y = roi.y; y < roi.y + roi.height; ++y)
    for (int x = roi.x; x < roi.x + roi.width; ++x) {
      uint8_t& d = out[size_t(y) * f.dstStep + x];
      // Edge means the image's edge, not the region's: a region that stays clear of the image's
      // edge has all its pixels filtered.
      if (x == 0 || y == 0 || x == f.w - 1 || y == f.h - 1) {
        d = uint8_t(at(f.cur, x, y));
        continue;
      }
      const int c = at(f.cur, x, y);
      int64_t n = 0, s = 0, ps = 0, np = 0, qs = 0, nq = 0;
      // The window is cut at the image, not at the region, so samples outside the region count
      // too. With a 2x1 mask, x = 1 in a wide image covers columns 0..3, and n is 4 * 3 = 12
      // instead of 15.
      for (int v = std::max(0, y - mask.height); v <= std::min(f.h - 1, y + mask.height); ++v)
        for (int u = std::max(0, x - mask.width); u <= std::min(f.w - 1, x + mask.width); ++u) {
          ++n;
          s += at(f.cur, u, v);
          const int p = at(f.prev, u, v), q = at(f.next, u, v);
          // Each temporal sample in the window is measured against the centre sample c, not the
          // one at its own place. The comparison is strict: a threshold of 0 accepts none and 256
          // accepts all.
          if (std::abs(c - p) < threshold) ps += p, ++np;
          if (std::abs(c - q) < threshold) qs += q, ++nq;
        }
      int64_t sum = s, i = n;
      // One near sample in either frame brings in both. A frame whose blurFlag bit is set adds its
      // near samples, possibly none; a frame whose bit is clear adds its one sample at (x, y),
      // near or not. With a full 3x3 window and blurFlag 0 the count is 9 + 2 = 11.
      if (np + nq > 0) {
        sum += (blurFlag & 1) ? ps : at(f.prev, x, y);
        i += (blurFlag & 1) ? np : 1;
        sum += (blurFlag & 2) ? qs : at(f.next, x, y);
        i += (blurFlag & 2) ? nq : 1;
      }
      // Nine samples of 100 give 7282 * 900 >> 16 = 100. Reciprocals that were rounded up can
      // carry a bright mean to 256 or more, which would wrap in the cast without the limit.
      d = uint8_t(std::min<int64_t>((Reciprocal(i) * sum) >> 16, 255));
    }
  return out;
}

TEST(DenoiseAdaptiveFilter, RefusedCallsWriteNothing) {
  ForEachCpuLevel([](int) {
    Frames f(12, 10);
    f.Randomize(3);
    State s({8, 6}, {1, 1}), wide({12, 10}, {1, 1});
    ASSERT_EQ(s.status, 0);
    const IppiRect roi{2, 2, 8, 6};
    const uint8_t* noCur[3] = {f.prev.data(), nullptr, f.next.data()};
    const uint8_t* noNext[3] = {f.prev.data(), f.cur.data(), nullptr};
    // A shallow copy, so s keeps ownership and this one is not freed. It has the shape of a state
    // whose table allocation was refused.
    IppiDenoiseAdaptiveState_8u_C1 tableless = *s.p;
    tableless.pTable = nullptr;
    // Null pointers are reported before sizes and blurFlag, as the case with a null next frame,
    // zero width and blurFlag 9 shows. The region at x = INT32_MAX would overflow a 32-bit x +
    // width, so the bounds test must not depend on that sum.
    struct Case {
      const char* what;
      IppStatus expected;
      const uint8_t* const* src;
      uint8_t* dst;
      IppiSize size;
      IppiRect roi;
      IppiSize mask;
      int32_t blurFlag;
      const IppiDenoiseAdaptiveState_8u_C1* state;
    } cases[] = {
        {"null sources", ippStsNullPtrErr, nullptr, f.dst.data(), {12, 10}, roi, {1, 1}, 0, s.p},
        {"null destination", ippStsNullPtrErr, f.src(), nullptr, {12, 10}, roi, {1, 1}, 0, s.p},
        {"null state", ippStsNullPtrErr, f.src(), f.dst.data(), {12, 10}, roi, {1, 1}, 0, nullptr},
        {"null current", ippStsNullPtrErr, noCur, f.dst.data(), {12, 10}, roi, {1, 1}, 0, s.p},
        {"null next, bad size too", ippStsNullPtrErr, noNext, f.dst.data(), {0, 10}, roi, {1, 1}, 9, s.p},
        {"state without table", ippStsNullPtrErr, f.src(), f.dst.data(), {12, 10}, roi, {1, 1}, 0, &tableless},
        {"empty image", ippStsSizeErr, f.src(), f.dst.data(), {12, 0}, roi, {1, 1}, 0, s.p},
        {"empty region", ippStsSizeErr, f.src(), f.dst.data(), {12, 10}, {2, 2, 0, 6}, {1, 1}, 0, s.p},
        {"empty mask", ippStsSizeErr, f.src(), f.dst.data(), {12, 10}, roi, {0, 1}, 0, s.p},
        {"past the right edge", ippStsSizeErr, f.src(), f.dst.data(), {12, 10}, {5, 2, 8, 6}, {1, 1}, 0, s.p},
        {"past the bottom edge", ippStsSizeErr, f.src(), f.dst.data(), {12, 10}, {2, 5, 8, 6}, {1, 1}, 0, s.p},
        {"left of the image", ippStsSizeErr, f.src(), f.dst.data(), {12, 10}, {-1, 2, 8, 6}, {1, 1}, 0, s.p},
        {"above the image", ippStsSizeErr, f.src(), f.dst.data(), {12, 10}, {2, -2, 8, 6}, {1, 1}, 0, s.p},
        {"far past the edge", ippStsSizeErr, f.src(), f.dst.data(), {12, 10}, {INT32_MAX, 0, 8, 6}, {1, 1}, 0, s.p},
        {"another mask", ippStsSizeErr, f.src(), f.dst.data(), {12, 10}, roi, {1, 2}, 0, s.p},
        {"another region size", ippStsSizeErr, f.src(), f.dst.data(), {12, 10}, {2, 2, 8, 7}, {1, 1}, 0, s.p},
        {"blurFlag 4", ippStsNoOperation, f.src(), f.dst.data(), {12, 10}, roi, {1, 1}, 4, s.p},
        {"blurFlag -1", ippStsNoOperation, f.src(), f.dst.data(), {12, 10}, roi, {1, 1}, -1, s.p},
        {"blurFlag 4 on the whole image", ippStsNoOperation, f.src(), f.dst.data(), {12, 10}, {0, 0, 12, 10},
         {1, 1}, 4, wide.p},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(fk::ippiFilterDenoiseAdaptive_8u_C1R(c.src, f.step, c.dst, f.dstStep, c.size, c.roi, c.mask, 20,
                                                     c.blurFlag, c.state),
                c.expected)
          << c.what;
      EXPECT_EQ(f.dst.bytes(), std::vector<uint8_t>(f.dst.size(), kUntouched)) << c.what;
    }
    // Repeats the blurFlag refusal for a mask that the fixed 3x3 window cannot serve.
    State big({8, 6}, {2, 2});
    EXPECT_EQ(f.Run(roi, {2, 2}, 20, 7, big), ippStsNoOperation);
    EXPECT_EQ(f.dst.bytes(), std::vector<uint8_t>(f.dst.size(), kUntouched));
  });
}

// Every level against the model, over regions that touch the image's edges
// or not, masks, thresholds and blurFlags, with padded rows.
TEST(DenoiseAdaptiveFilter, FollowsTheRuleAtEveryLevel) {
  struct Region {
    int32_t w, h;
    IppiRect roi;
  } regions[] = {{12, 9, {0, 0, 12, 9}}, {40, 7, {3, 2, 30, 4}}, {70, 11, {0, 1, 70, 10}}, {5, 5, {1, 1, 3, 3}},
                 {3, 3, {0, 0, 3, 3}},   {1, 4, {0, 0, 1, 4}},   {4, 1, {0, 0, 4, 1}},    {90, 6, {1, 0, 88, 6}},
                 {33, 5, {0, 2, 33, 3}}};
  const IppiSize masks[] = {{1, 1}, {2, 1}, {1, 2}, {2, 3}};
  // Runs from -5 and 0, where nothing is near, to 256 and 100000, where everything is; the last
  // would change meaning if narrowed to a byte.
  const int32_t thresholds[] = {-5, 0, 1, 9, 40, 255, 256, 100000};
  ForEachCpuLevel([&](int) {
    uint32_t seed = 0;
    for (const Region& r : regions)
      for (IppiSize mask : masks) {
        // InitAlloc refuses a mask larger than the region.
        if (mask.width > r.roi.width || mask.height > r.roi.height) continue;
        State s({r.roi.width, r.roi.height}, mask);
        ASSERT_EQ(s.status, 0);
        for (int32_t threshold : thresholds)
          for (int32_t blurFlag = 0; blurFlag < 4; ++blurFlag) {
            // The paddings cycle through 0..2 and 0..4 with the seed, so the two steps often
            // differ. One state serves all thresholds and blurFlags, because its table depends on
            // the mask alone.
            Frames f(r.w, r.h, int32_t(seed % 3), int32_t(seed % 5));
            f.Randomize(++seed, 40);
            const std::vector<uint8_t> expected = Model(f, r.roi, mask, threshold, blurFlag);
            ASSERT_EQ(f.Run(r.roi, mask, threshold, blurFlag, s), 0);
            ASSERT_EQ(f.dst.bytes(), expected) << r.w << "x" << r.h << " mask " << mask.width << "x" << mask.height
                                               << " threshold " << threshold << " blurFlag " << blurFlag;
            ASSERT_TRUE(f.Intact());
          }
      }
  });
}

// Three uniform frames of 100 with a 1x1 mask and threshold 1: t[11] * 11 is
// 65538, so blurFlag 0 gives 100; t[27] * 2700 >> 16 gives 99 for blurFlag 3.
TEST(DenoiseAdaptiveFilter, UniformFrames) {
  ForEachCpuLevel([](int) {
    for (int32_t w : {3, 40, 100}) {
      State s({w, 5}, {1, 1});
      for (int32_t blurFlag = 0; blurFlag < 4; ++blurFlag) {
        Frames f(w, 5);
        for (GuardedBuffer* b : {&f.prev, &f.cur, &f.next}) std::memset(b->data(), 100, b->size());
        // At threshold 1 equal samples are near, so all nine of each frame count. For blurFlag 3,
        // t[27] is 2427 and 2427 * 2700 = 6552900 falls short of the 6553600 that 100 needs.
        ASSERT_EQ(f.Run({0, 0, w, 5}, {1, 1}, 1, blurFlag, s), 0);
        // blurFlag 1 and 2 take 19 samples: t[19] * 19 is 65531, so 99 too.
        const uint8_t inner = blurFlag == 0 ? 100 : 99;
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < w; ++x)
            ASSERT_EQ(f.dst[size_t(y) * w + x], (x == 0 || y == 0 || x == w - 1 || y == 4) ? 100 : inner);
      }
    }
  });
}

// Temporal frames far from the current one add nothing, whatever blurFlag;
// with a threshold of 0 or less nothing is near either.
TEST(DenoiseAdaptiveFilter, FarTemporalFramesLeaveTheSpatialMean) {
  ForEachCpuLevel([](int) {
    const int32_t w = 50, h = 6;
    State s({w - 2, h - 2}, {1, 1});
    for (int32_t blurFlag = 0; blurFlag < 4; ++blurFlag)
      for (int32_t threshold : {0, -1, 60}) {
        Frames f(w, h);
        std::mt19937 gen{uint32_t(blurFlag)};
        for (size_t i = 0; i < f.cur.size(); ++i) {
          // Current samples are 60..99, so a previous frame of 0 differs by at least 60 and a next
          // frame of 250 by at least 151. At threshold 60 the smallest difference can equal the
          // threshold, which tests the strict comparison. For 0 and -1 the temporal bytes are
          // random, since none can be near.
          f.cur[i] = uint8_t(60 + gen() % 40);
          f.prev[i] = uint8_t(threshold > 0 ? 0 : gen());
          f.next[i] = uint8_t(threshold > 0 ? 250 : gen());
        }
        ASSERT_EQ(f.Run({1, 1, w - 2, h - 2}, {1, 1}, threshold, blurFlag, s), 0);
        for (int y = 1; y < h - 1; ++y)
          for (int x = 1; x < w - 1; ++x) {
            int sum = 0;
            for (int v = -1; v <= 1; ++v)
              for (int u = -1; u <= 1; ++u) sum += f.cur[size_t(y + v) * w + x + u];
            ASSERT_EQ(f.dst[size_t(y) * w + x], (7282 * sum) >> 16);
          }
      }
  });
}

// The fixed 3x3 window gives the general window's bytes for a 1x1 mask, on
// rows of every length around the register widths and wide ones.
TEST(DenoiseAdaptiveFilter, UnitMaskAgreesWithTheGeneralWindow) {
  uint16_t table[28];
  for (int i = 0; i < 28; ++i) table[i] = Reciprocal(i);
  ForEachCpuLevel([&](int) {
    // Less the two edge columns, the filtered widths include 1, 15, 16, 31, 32 and 33.
    for (int32_t w : {3, 4, 17, 18, 33, 34, 35, 50, 1408, 1409, 1410, 5762}) {
      for (int32_t blurFlag = 0; blurFlag < 4; ++blurFlag) {
        Frames unit(w, 4, 1), general(w, 4, 1);
        unit.Randomize(uint32_t(w + blurFlag), 30);
        general.Randomize(uint32_t(w + blurFlag), 30);
        const IppiRect filtered{1, 1, w - 2, 2};
        const int32_t threshold = 3 + blurFlag * 5;
        // Both routines are called directly, with the table passed in. The rectangle skips the
        // image's outer pixels, so every 3x3 window lies within the image. The two inputs hold the
        // same bytes because seed, size and spread agree.
        fk::DenoiseAdaptiveUnitMask(unit.src(), unit.step, unit.dst.data(), unit.dstStep, IppiSize{w, 4}, filtered,
                                    threshold, blurFlag, table);
        fk::DenoiseAdaptiveWindow(general.src(), general.step, general.dst.data(), general.dstStep, IppiSize{w, 4},
                                  filtered, IppiSize{1, 1}, threshold, blurFlag, table);
        ASSERT_EQ(unit.dst.bytes(), general.dst.bytes()) << w << " blurFlag " << blurFlag;
        ASSERT_TRUE(unit.Intact());
      }
    }
  });
}

// Windows of more than 184 samples: the sums stay exact and the mean is
// limited to 255 where the table's rounding would take it past.
TEST(DenoiseAdaptiveFilter, LargeWindowsSaturate) {
  ForEachCpuLevel([](int) {
    int tried = 0;
    for (int32_t m = 4; m <= 12; ++m) {
      const int64_t n = int64_t(2 * m + 1) * (2 * m + 1), i = 3 * n;
      // For m = 8, i is 867 and its entry 76: 76 * 867 * 255 >> 16 is 256, which a cast to a byte
      // would turn into 0. For m = 4, 270 * 243 * 255 >> 16 is 255 and needs no limit.
      const bool past = ((Reciprocal(i) * 255 * i) >> 16) > 255;
      // Leaves the pixel at (m + 1, m + 1) a full window, rows and columns 1..2m + 1, clear of the
      // edge.
      const int32_t side = 2 * m + 3;
      Frames f(side, side);
      for (GuardedBuffer* b : {&f.prev, &f.cur, &f.next}) std::memset(b->data(), 255, b->size());
      State s({side, side}, {m, m});
      ASSERT_EQ(f.Run({0, 0, side, side}, {m, m}, 256, 3, s), 0);
      EXPECT_EQ(f.dst[size_t(m + 1) * side + m + 1], past ? 255 : (Reciprocal(i) * 255 * i) >> 16) << m;
      tried += past;
    }
    // Without this the test could pass on masks that never reach the limit.
    EXPECT_GT(tried, 0);
  });
}

// Images in buffers of exactly their size, so that the sanitizer build sees
// any read past them: windows that reach the image's edges from regions at
// and away from them.
TEST(DenoiseAdaptiveFilter, RegionsInExactBuffers) {
  struct Case {
    int32_t w, h;
    IppiRect roi;
    IppiSize mask;
  } cases[] = {{3, 3, {0, 0, 3, 3}, {1, 1}},     {7, 5, {1, 1, 5, 3}, {1, 1}},   {40, 6, {1, 1, 38, 4}, {1, 1}},
               {70, 4, {0, 0, 70, 4}, {1, 1}},   {9, 9, {0, 0, 9, 9}, {4, 4}},   {12, 8, {2, 1, 9, 6}, {3, 2}},
               {33, 3, {1, 0, 32, 3}, {2, 1}}};
  ForEachCpuLevel([&](int) {
    for (const Case& c : cases)
      for (int32_t blurFlag : {0, 1, 2, 3}) {
        const size_t n = size_t(c.w) * c.h;
        const std::vector<uint8_t> prev = fk::test::RandomBytes(n, 1), cur = fk::test::RandomBytes(n, 2),
                                   next = fk::test::RandomBytes(n, 3);
        std::vector<uint8_t> dst(n);
        const uint8_t* src[3] = {prev.data(), cur.data(), next.data()};
        State s({c.roi.width, c.roi.height}, c.mask);
        // Checks the status alone, not the bytes. A threshold of 300 makes every temporal sample
        // near.
        ASSERT_EQ(fk::ippiFilterDenoiseAdaptive_8u_C1R(src, c.w, dst.data(), c.w, IppiSize{c.w, c.h}, c.roi, c.mask,
                                                       300, blurFlag, s.p),
                  0);
      }
  });
}

// In place (the destination on the current frame) every level gives the
// base build's bytes.
TEST(DenoiseAdaptiveFilter, InPlaceMatchesLevelZero) {
  for (int32_t w : {20, 67}) {
    std::vector<uint8_t> baseline;
    // Model assumes sources that stay as they are, so it cannot give the answer when the output
    // replaces the current frame. The levels are held to level 0 instead, which must be visited
    // first to fill the baseline.
    ForEachCpuLevel([&](int level) {
      Frames f(w, 6);
      f.Randomize(9, 30);
      State s({w, 6}, {1, 1});
      ASSERT_EQ(fk::ippiFilterDenoiseAdaptive_8u_C1R(f.src(), f.step, f.cur.data(), f.step, IppiSize{w, 6},
                                                     IppiRect{0, 0, w, 6}, IppiSize{1, 1}, 12, 3, s.p),
                0);
      if (level == 0)
        baseline = f.cur.bytes();
      else
        ASSERT_EQ(f.cur.bytes(), baseline);
    });
  }
}

// ---- front end -----------------------------------------------------------------

// Three RGB24 frames and a destination, each row padded past its 3*width bytes.
struct RgbFrames {
  // The planes are 3 * w bytes wide, while w and h keep the size in pixels that the front end
  // takes.
  RgbFrames(int32_t w, int32_t h, int32_t srcPad, int32_t dstPad) : planes(3 * w, h, srcPad, dstPad), w(w), h(h) {}
  IppStatus Run(uint8_t threshold, uint8_t blurFlag) {
    // The front end takes next, current, previous, the reverse of the order in Frames::src().
    return EffectDenoiseAdaptive(planes.next.data(), planes.cur.data(), planes.prev.data(), planes.dst.data(), w, h,
                                 planes.step, planes.dstStep, threshold, blurFlag);
  }
  Frames planes;
  int32_t w, h;
};

// The front end filters the whole plane (the PlaneView of 3*width bytes
// with the caller's steps) with a 3x3 window; odd widths included.
TEST(DenoiseAdaptiveFrontEnd, FiltersThePlaneWithA3x3Window) {
  struct Size {
    int32_t w, h, srcPad, dstPad;
  } sizes[] = {{1, 1, 0, 0}, {1, 3, 1, 0}, {3, 5, 0, 2}, {5, 4, 3, 1}, {7, 9, 0, 0}, {33, 8, 2, 5}, {64, 3, 0, 0}};
  ForEachCpuLevel([&](int) {
    for (const Size& s : sizes)
      for (uint8_t threshold : {0, 8, 255})
        for (uint8_t blurFlag : {0, 1, 2, 3}) {
          RgbFrames f(s.w, s.h, s.srcPad, s.dstPad);
          f.planes.Randomize(uint32_t(s.w * 7 + s.h + threshold + blurFlag), 24);
          // The model works in bytes: the window takes in neighbouring bytes whichever channel
          // they belong to, and the copied edge is one byte wide. In a frame one pixel wide, the
          // middle byte of an inner row is therefore filtered.
          const std::vector<uint8_t> expected =
              Model(f.planes, IppiRect{0, 0, 3 * s.w, s.h}, IppiSize{1, 1}, threshold, blurFlag);
          ASSERT_EQ(f.Run(threshold, blurFlag), 0);
          ASSERT_EQ(f.planes.dst.bytes(), expected) << s.w << "x" << s.h;
          ASSERT_TRUE(f.planes.Intact());
        }
  });
}

TEST(DenoiseAdaptiveFrontEnd, RefusedCallsLeaveTheDestination) {
  RgbFrames f(6, 5, 0, 0);
  f.planes.Randomize(1);
  const std::vector<uint8_t> untouched(f.planes.dst.size(), kUntouched);
  const auto check = [&](IppStatus got, IppStatus expected, const char* what) {
    EXPECT_EQ(got, expected) << what;
    EXPECT_EQ(f.planes.dst.bytes(), untouched) << what;
  };
  uint8_t* d = f.planes.dst.data();
  const uint8_t *p = f.planes.prev.data(), *c = f.planes.cur.data(), *n = f.planes.next.data();
  check(f.Run(10, 4), ippStsNoOperation, "blurFlag 4");
  check(f.Run(10, 255), ippStsNoOperation, "blurFlag 255");
  check(EffectDenoiseAdaptive(nullptr, c, p, d, 6, 5, 18, 18, 10, 0), ippStsNullPtrErr, "null next");
  check(EffectDenoiseAdaptive(n, nullptr, p, d, 0, 5, 18, 18, 10, 0), ippStsNullPtrErr, "null current, width 0");
  check(EffectDenoiseAdaptive(n, c, nullptr, d, 6, 5, 18, 18, 10, 0), ippStsNullPtrErr, "null previous");
  check(EffectDenoiseAdaptive(n, c, p, nullptr, 6, 5, 18, 18, 10, 0), ippStsNullPtrErr, "null destination");
  // 3 * INT32_MAX does not fit a signed 32-bit row length, so the largest width is refused like
  // the negative ones.
  for (int32_t w : {0, -1, INT32_MIN, INT32_MAX}) check(EffectDenoiseAdaptive(n, c, p, d, w, 5, 18, 18, 10, 0), ippStsSizeErr, "width");
  for (int32_t h : {0, -1, INT32_MIN}) check(EffectDenoiseAdaptive(n, c, p, d, 6, h, 18, 18, 10, 0), ippStsSizeErr, "height");
  // A call makes at least two allocations, and refusing either must be reported before a byte of
  // the destination is written.
  for (int nth : {1, 2}) {
    fk::FailScratchAllocationForTesting(nth);
    check(f.Run(10, 0), ippStsMemAllocErr, "refused allocation");
    fk::FailScratchAllocationForTesting(0);
  }
}

// Random three-frame sequences: every level gives the base level's bytes.
TEST(DenoiseAdaptiveFrontEnd, EveryLevelGivesTheBaselineBytes) {
  const IppiSize sizes[] = {{2, 2}, {6, 7}, {11, 16}, {21, 5}, {100, 9}, {470, 4}, {640, 3}};
  for (IppiSize size : sizes)
    for (uint8_t threshold : {1, 6, 30, 200})
      for (uint8_t blurFlag : {0, 1, 2, 3}) {
        // Declared inside the loops so that each size, threshold and blurFlag gets its own
        // baseline, again filled by level 0 before the others compare with it.
        std::vector<uint8_t> baseline;
        ForEachCpuLevel([&](int level) {
          RgbFrames f(size.width, size.height, 1, 3);
          f.planes.Randomize(uint32_t(size.width + threshold * 3 + blurFlag), 48);
          ASSERT_EQ(f.Run(threshold, blurFlag), 0);
          ASSERT_TRUE(f.planes.Intact());
          if (level == 0)
            baseline = f.planes.dst.bytes();
          else
            ASSERT_EQ(f.planes.dst.bytes(), baseline) << size.width << "x" << size.height;
        });
      }
}

// Frames in buffers of exactly their size, for the sanitizer build.
TEST(DenoiseAdaptiveFrontEnd, SmallFramesInExactBuffers) {
  ForEachCpuLevel([](int) {
    for (int32_t w : {1, 2, 3, 5, 6, 11, 12, 21})
      for (int32_t h : {1, 2, 3, 4, 7})
        for (uint8_t blurFlag : {0, 3}) {
          // Steps are exactly 3 * w, so the last row ends the buffer. blurFlag 0 and 3 are the two
          // extremes: one sample from each temporal frame, or all the near ones.
          const size_t n = size_t(3) * w * h;
          std::vector<uint8_t> prev = fk::test::RandomBytes(n, 1), cur = fk::test::RandomBytes(n, 2),
                               next = fk::test::RandomBytes(n, 3), dst(n);
          ASSERT_EQ(EffectDenoiseAdaptive(next.data(), cur.data(), prev.data(), dst.data(), w, h, 3 * w, 3 * w, 100,
                                          blurFlag),
                    0);
        }
  });
}

}  // namespace
