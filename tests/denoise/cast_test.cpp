// The CAST denoiser: parameter block, 16x16 edge test, block filter and the
// exported front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "denoise/denoise.h"
#include "denoise/scratch.h"
#include "framekit.h"
#include "ipp/ipp.h"
#include "support/frames.h"

namespace {

using fk::IppiDenoiseCAST;

// Negative steps or row counts become 0 before the conversion to size_t, where they would turn
// into huge sizes. The product is formed in size_t, so it isn't limited to 32 bits.
size_t Bytes(int32_t step, int32_t rows) { return size_t(std::max(step, 0)) * size_t(std::max(rows, 0)); }
using fk::test::ForEachCpuLevel;
using fk::test::GuardedBuffer;
using fk::test::ScopedCpuLevel;

// Tests start from the library's own defaults and then change single fields, so a field they don't
// mention keeps the value Init wrote.
IppiDenoiseCAST Defaults() {
  IppiDenoiseCAST p;
  fk::ippiFilterDenoiseCASTInit(&p);
  return p;
}

// ---- parameter block ---------------------------------------------------------

TEST(DenoiseCastParams, TenBytesInTheirOrder) {
  // Ten fields at offsets 0 to 9 in ten bytes leave no room for padding. The Init test below
  // relies on this when it compares the block as a plain byte list.
  EXPECT_EQ(sizeof(IppiDenoiseCAST), 10u);
  EXPECT_EQ(offsetof(IppiDenoiseCAST, TemporalDifferenceThreshold), 0u);
  EXPECT_EQ(offsetof(IppiDenoiseCAST, NumberOfMotionPixelsThreshold), 1u);
  EXPECT_EQ(offsetof(IppiDenoiseCAST, StrongEdgeThreshold), 2u);
  EXPECT_EQ(offsetof(IppiDenoiseCAST, BlockWidth), 3u);
  EXPECT_EQ(offsetof(IppiDenoiseCAST, BlockHeight), 4u);
  EXPECT_EQ(offsetof(IppiDenoiseCAST, EdgePixelWeight), 5u);
  EXPECT_EQ(offsetof(IppiDenoiseCAST, NonEdgePixelWeight), 6u);
  EXPECT_EQ(offsetof(IppiDenoiseCAST, GaussianThresholdY), 7u);
  EXPECT_EQ(offsetof(IppiDenoiseCAST, GaussianThresholdUV), 8u);
  EXPECT_EQ(offsetof(IppiDenoiseCAST, HistoryWeight), 9u);
}

TEST(DenoiseCastParams, InitWritesTheDefaultsOverAnyBytes) {
  ForEachCpuLevel([](int level) {
    GuardedBuffer block(10);
    // The block starts with random bytes, seeded differently for each level, so a field that Init
    // left alone would show up in the comparison instead of passing by luck.
    fk::test::FillRandom(block.data(), 10, 7 + level);
    EXPECT_EQ(fk::ippiFilterDenoiseCASTInit(reinterpret_cast<IppiDenoiseCAST*>(block.data())), 0);
    // In field order: difference threshold 16, motion count threshold 0, strong edge 8, blocks of
    // 4x4, weights 128 and 16, Gaussian thresholds 12 and 6, history weight 192. The worked
    // numbers in the filter tests below follow from these values.
    EXPECT_EQ(block.bytes(), (std::vector<uint8_t>{16, 0, 8, 4, 4, 128, 16, 12, 6, 192}));
    EXPECT_TRUE(block.Intact());
    EXPECT_EQ(fk::ippiFilterDenoiseCASTInit(nullptr), ippStsNullPtrErr);
  });
}

// ---- 16x16 edge test ---------------------------------------------------------

struct EdgeBlock {
  // The block is 16 rows of step bytes with 16 more bytes behind them. The bytes start at zero, so
  // a fill that sets one sample to 100 makes differences of exactly 100 around it.
  explicit EdgeBlock(uint32_t step = 16) : step(step), bytes(16 * step + 16) {}
  uint8_t& at(int x, int y) { return bytes[y * step + x]; }
  uint8_t Detect(uint8_t t, uint8_t k) {
    // The detector answers 0 or 1, so a preset of 0x5A shows up as a wrong result if the call
    // returns without writing.
    uint8_t result = 0x5A;
    EXPECT_EQ(fk::ippiEdgesDetect16x16_8u_C1R(bytes.data(), step, t, k, &result), 0);
    return result;
  }
  uint32_t step;
  std::vector<uint8_t> bytes;
};

// One call with its threshold t and count limit k. The baseline result belongs to level 0 and the
// vector result to the other levels, because the two differ once t reaches 127.
struct EdgeCase {
  const char* what;
  std::function<void(EdgeBlock&)> fill;
  uint8_t t, k;
  uint8_t baseline, vector;
};

TEST(DenoiseCastEdges, CasesAtEveryLevel) {
  const auto uniform = [](EdgeBlock& b) { std::fill(b.bytes.begin(), b.bytes.end(), 90); };
  // The sample differs by 10 from its zero neighbours. With T=9 three positions count, so K=2
  // gives 1 and K=3 gives 0; with T=10 none counts. Both comparisons are therefore strict.
  const auto spot = [](EdgeBlock& b) { b.at(3, 5) = 10; };  // counts at (2,5), (3,5), (3,4)
  const auto row15 = [](EdgeBlock& b) {  // only the 7 lower differences of row 14 count
    // Eight samples are set, but positions run only over columns 0 to 14, so the one at x=15 has
    // no position of its own. That leaves x = 1, 3, ... 13, which is 7 counts: K=6 gives 1 and K=7
    // gives 0.
    for (int x = 1; x < 16; x += 2) b.at(x, 15) = 100;
  };
  const auto col15 = [](EdgeBlock& b) {
    // The same as row15 turned by 90 degrees: the set samples are seen only as right neighbours of
    // column 14, in rows 1 to 13, again 7 counts.
    for (int y = 1; y < 16; y += 2) b.at(15, y) = 100;
  };
  // Position (0,0) differs from both its right and its lower neighbour, yet K=1 must give 0. A
  // position adds one to the count however many of its two differences exceed T.
  const auto corner = [](EdgeBlock& b) { b.at(0, 0) = 100; };  // right and lower: counts once
  const auto random = [](EdgeBlock& b) { fk::test::FillRandom(b.bytes.data(), b.bytes.size(), 3); };
  // There are 15 x 15 = 225 positions. On the vector levels none counts at T=127 and all count
  // from T=128, even in a uniform block, so K=224 gives 1 and K=225 gives 0. Random data at K=255
  // gives 0 because no count can reach 256.
  const EdgeCase cases[] = {
      {"uniform T=0", uniform, 0, 0, 0, 0},
      {"uniform T=126", uniform, 126, 0, 0, 0},
      {"uniform T=127", uniform, 127, 0, 0, 0},
      {"uniform T=128", uniform, 128, 0, 0, 1},
      {"uniform T=255 K=224", uniform, 255, 224, 0, 1},
      {"uniform T=255 K=225", uniform, 255, 225, 0, 0},
      {"spot K=2", spot, 9, 2, 1, 1},
      {"spot K=3", spot, 9, 3, 0, 0},
      {"spot difference equal to T", spot, 10, 0, 0, 0},
      {"row 15 K=6", row15, 50, 6, 1, 1},
      {"row 15 K=7", row15, 50, 7, 0, 0},
      {"column 15 K=6", col15, 50, 6, 1, 1},
      {"column 15 K=7", col15, 50, 7, 0, 0},
      {"corner K=0", corner, 0, 0, 1, 1},
      {"corner K=1", corner, 0, 1, 0, 0},
      {"random K=255", random, 0, 255, 0, 0},
      {"random T=127", random, 127, 0, 1, 0},
      {"random T=200 K=100", random, 200, 100, 0, 1},
  };
  ForEachCpuLevel([&](int level) {
    for (const EdgeCase& c : cases) {
      // Step 16 packs the rows together, while step 23 puts 7 bytes between them and shows that
      // the detector follows the step it is given.
      for (uint32_t step : {16u, 23u}) {
        EdgeBlock b(step);
        c.fill(b);
        EXPECT_EQ(b.Detect(c.t, c.k), level == 0 ? c.baseline : c.vector) << c.what << " step " << step;
      }
    }
  });
}

// The vector levels agree with the baseline below 127 and give the stated
// results from 127 up, on blocks of every contrast and alignment.
TEST(DenoiseCastEdges, VectorLevelsAgainstBaselineOnRandomBlocks) {
  std::mt19937 gen(11);
  for (int trial = 0; trial < 3000; ++trial) {
    const uint32_t step = 16 + gen() % 20;
    const int offset = int(gen() % 16);
    // The offset of 0 to 15 shifts the block against the start of the buffer, so the vector code
    // meets differently aligned rows.
    std::vector<uint8_t> buf(offset + 16 * step + 16);
    const int amplitude = 1 + int(gen() % 256), base = int(gen() % 256);
    // Samples spread around base by about half the amplitude to each side and are clamped to a
    // byte. Small amplitudes give nearly flat blocks and large ones strong contrast, so counts
    // fall on both sides of K.
    for (auto& v : buf) v = uint8_t(std::clamp(base + int(gen() % amplitude) - amplitude / 2, 0, 255));
    // Every third trial takes T from 127 to 255, where the levels part from the baseline; the
    // others take 0 to 139 and so cross that border too. K is drawn often from 220 to 229, around
    // the full count of 225.
    const uint8_t t = uint8_t(trial % 3 == 0 ? 127 + gen() % 129 : gen() % 140);
    const uint8_t k = uint8_t(gen() % 3 == 0 ? 220 + gen() % 10 : gen() % 230);
    uint8_t baseline = 0;
    {
      // The inner scope ends the forced level 0 before ForEachCpuLevel starts to choose levels
      // itself.
      ScopedCpuLevel zero(0);
      ASSERT_EQ(fk::ippiEdgesDetect16x16_8u_C1R(buf.data() + offset, step, t, k, &baseline), 0);
    }
    // Below 127 the baseline result holds for all levels. At 127 no position counts, so the answer
    // is 0 for every K; above it all 225 positions count, so the answer is 1 exactly when K is
    // below 225.
    const uint8_t stated = t < 127 ? baseline : (t == 127 ? 0 : (k < 225 ? 1 : 0));
    ForEachCpuLevel([&](int level) {
      uint8_t r = 0x5A;
      ASSERT_EQ(fk::ippiEdgesDetect16x16_8u_C1R(buf.data() + offset, step, t, k, &r), 0);
      ASSERT_EQ(r, level == 0 ? baseline : stated) << "T " << int(t) << " K " << int(k);
    });
  }
}

TEST(DenoiseCastEdges, NullPointersWriteNothing) {
  ForEachCpuLevel([](int) {
    EdgeBlock b;
    uint8_t result = 0x5A;
    EXPECT_EQ(fk::ippiEdgesDetect16x16_8u_C1R(nullptr, 16, 0, 0, &result), ippStsNullPtrErr);
    EXPECT_EQ(result, 0x5A);
    EXPECT_EQ(fk::ippiEdgesDetect16x16_8u_C1R(b.bytes.data(), 16, 0, 0, nullptr), ippStsNullPtrErr);
  });
}

// ---- block filter ------------------------------------------------------------

// Planes of one size with padded rows in guarded buffers.
struct CastPlanes {
  // The destination starts as 0x77, so samples the filter leaves unwritten can be recognised. The
  // four planes share one step, and step has to be declared before the buffers because their sizes
  // are computed from the member.
  CastPlanes(int32_t w, int32_t h, int32_t pad = 3)
      : w(w), h(h), step(w + pad), cur(Bytes(step, h)), prev(Bytes(step, h)), map(Bytes(step, h)),
        dst(Bytes(step, h), 0x77) {}
  uint8_t& Cur(int x, int y) { return cur[size_t(y) * step + x]; }
  uint8_t& Prev(int x, int y) { return prev[size_t(y) * step + x]; }
  uint8_t& Map(int x, int y) { return map[size_t(y) * step + x]; }
  uint8_t Dst(int x, int y) const { return dst[size_t(y) * step + x]; }
  // Without a previous plane the whole frame is treated as moving. A null p selects the same
  // defaults as Init, a null history runs without stored weights, and inPlace passes cur as the
  // destination as well, leaving dst untouched.
  IppStatus Run(bool withPrev, const IppiDenoiseCAST* p, uint8_t* history = nullptr, bool inPlace = false) {
    return fk::ippiFilterDenoiseCAST_8u_C1R(cur.data(), withPrev ? prev.data() : nullptr, step, map.data(), step,
                                            IppiSize{w, h}, inPlace ? cur.data() : dst.data(), step, history, p);
  }
  bool Intact() const { return cur.Intact() && prev.Intact() && map.Intact() && dst.Intact(); }
  int32_t w, h, step;
  GuardedBuffer cur, prev, map, dst;
};

TEST(DenoiseCastFilter, RefusedArgumentsWriteNothing) {
  ForEachCpuLevel([](int) {
    CastPlanes pl(8, 8);
    GuardedBuffer history(4, 0x33);
    IppiDenoiseCAST zeroBlock = Defaults();
    zeroBlock.BlockHeight = 0;
    const IppiSize size{8, 8};
    // The third case has both a null destination and an empty size and expects the pointer error,
    // which fixes the order of the checks: pointers first, sizes after. A block height of 0 is
    // reported as a size error.
    struct Case {
      IppStatus expected;
      const uint8_t *cur, *map;
      uint8_t* dst;
      IppiSize size;
      const IppiDenoiseCAST* params;
    } cases[] = {
        {ippStsNullPtrErr, nullptr, pl.map.data(), pl.dst.data(), size, nullptr},
        {ippStsNullPtrErr, pl.cur.data(), nullptr, pl.dst.data(), size, nullptr},
        {ippStsNullPtrErr, pl.cur.data(), pl.map.data(), nullptr, IppiSize{0, 0}, nullptr},
        {ippStsSizeErr, pl.cur.data(), pl.map.data(), pl.dst.data(), IppiSize{0, 8}, nullptr},
        {ippStsSizeErr, pl.cur.data(), pl.map.data(), pl.dst.data(), IppiSize{8, -1}, nullptr},
        {ippStsSizeErr, pl.cur.data(), pl.map.data(), pl.dst.data(), size, &zeroBlock},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(fk::ippiFilterDenoiseCAST_8u_C1R(c.cur, nullptr, pl.step, c.map, pl.step, c.size, c.dst, pl.step,
                                                 history.data(), c.params),
                c.expected);
      // The previous plane is null in these calls, which would normally reset the history. Finding
      // 0x33 still there shows that the arguments are checked before the history is touched.
      EXPECT_EQ(pl.dst.bytes(), std::vector<uint8_t>(pl.dst.size(), 0x77));
      EXPECT_EQ(history.bytes(), std::vector<uint8_t>(4, 0x33));
    }
  });
}

TEST(DenoiseCastFilter, WithoutPreviousPlaneResetsTheHistory) {
  ForEachCpuLevel([](int) {
    // Partial blocks have their own history byte, so the count is rounded up: (10+3)/4 = 3 by
    // (7+3)/4 = 2, six bytes.
    CastPlanes pl(10, 7);  // 4x4 blocks: 3 columns, 2 rows
    IppiDenoiseCAST p = Defaults();
    p.HistoryWeight = 77;
    GuardedBuffer history(6, 0x11);
    ASSERT_EQ(pl.Run(false, &p, history.data()), 0);
    EXPECT_EQ(history.bytes(), std::vector<uint8_t>(6, 77));
    EXPECT_TRUE(history.Intact());
    // Null parameters bring back the default HistoryWeight, so 77 is replaced by 192.
    ASSERT_EQ(pl.Run(false, nullptr, history.data()), 0);
    EXPECT_EQ(history.bytes(), std::vector<uint8_t>(6, 192));
  });
}

// A plane whose samples lie within 10 of each other, so that every moving
// sample takes the mean of its whole neighbourhood.
void FillGentle(CastPlanes& pl, uint32_t seed) {
  std::mt19937 gen(seed);
  for (int y = 0; y < pl.h; ++y)
    for (int x = 0; x < pl.w; ++x) pl.Cur(x, y) = pl.Prev(x, y) = uint8_t(100 + gen() % 11);
}

// One motion sample decides its block; the other blocks stay the current
// frame (their previous samples are equal), a moving block is smoothed as
// without a previous plane.
TEST(DenoiseCastFilter, OneMotionSampleMovesItsBlock) {
  ForEachCpuLevel([](int) {
    // The default threshold is 16 and the comparison is strict: 16 leaves the block static, while
    // 17 makes one motion sample, which already exceeds the default count limit of 0.
    for (int diff : {16, 17}) {
      CastPlanes pl(12, 8), spatial(12, 8);
      FillGentle(pl, 5);
      // The same seed gives spatial the same current frame, so its run without a previous plane is
      // the reference for a block that is smoothed.
      FillGentle(spatial, 5);
      // Samples are at most 110, so the sum stays at or below 127 and cannot wrap. Sample (6,5)
      // lies in block column 1, row 1.
      pl.Prev(6, 5) = uint8_t(pl.Cur(6, 5) + diff);
      ASSERT_EQ(spatial.Run(false, nullptr), 0);
      ASSERT_EQ(pl.Run(true, nullptr), 0);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
          const bool inBlock = x / 4 == 1 && y / 4 == 1;
          if (inBlock && diff == 17)
            ASSERT_EQ(pl.Dst(x, y), spatial.Dst(x, y)) << x << "," << y;
          else if (x == 6 && y == 5)
            ASSERT_EQ(pl.Dst(x, y), pl.Cur(x, y) + 12);  // (c*64 + (c+16)*192 + 128) >> 8
          else
            ASSERT_EQ(pl.Dst(x, y), pl.Cur(x, y)) << x << "," << y;
        }
      EXPECT_TRUE(pl.Intact());
    }
  });
}

// 6x6 with 4x4 blocks: one motion sample in the last row and column counts 9
// in the bottom-right 2x2 block (3 in its row after completion, plus twice that).
TEST(DenoiseCastFilter, PartialBlocksCountAsCompleted) {
  ForEachCpuLevel([](int) {
    // Missing columns and rows repeat the last real ones: the sample at column 5 also stands for
    // columns 6 and 7, and its row for rows 6 and 7, which makes 3 x 3 = 9. A limit of 8 is
    // exceeded, 9 is not.
    for (uint8_t k : {8, 9}) {
      CastPlanes pl(6, 6);
      FillGentle(pl, 9);
      pl.Prev(5, 5) = 250;
      IppiDenoiseCAST p = Defaults();
      p.NumberOfMotionPixelsThreshold = k;
      GuardedBuffer history(4, 192);
      ASSERT_EQ(pl.Run(true, &p, history.data()), 0);
      // A static block raises its weight from 192 to 196, a moving one halves it to 96. Only the
      // last byte depends on k.
      EXPECT_EQ(history.bytes(), (std::vector<uint8_t>{196, 196, 196, uint8_t(k == 8 ? 96 : 196)}));
      if (k == 9) {
        // The blend uses the weight after its update, 196, and not the 192 that was stored before
        // the call; the current sample gets the remaining 60.
        EXPECT_EQ(pl.Dst(5, 5), (pl.Cur(5, 5) * 60 + 250 * 196 + 128) >> 8);
      }
    }
  });
}

TEST(DenoiseCastFilter, StaticBlockBlendsWithTheHistoryWeight) {
  ForEachCpuLevel([](int) {
    CastPlanes pl(37, 9);
    std::fill(pl.cur.data(), pl.cur.data() + pl.cur.size(), 50);
    std::fill(pl.prev.data(), pl.prev.data() + pl.prev.size(), 100);
    IppiDenoiseCAST p = Defaults();
    // The difference of 50 stays under the raised threshold, so every block is static. The blend
    // is (50*64 + 100*192 + 128) >> 8 = 88, also in the partial blocks that 37x9 leaves at the
    // right and bottom.
    p.TemporalDifferenceThreshold = 60;
    ASSERT_EQ(pl.Run(true, &p), 0);
    for (int y = 0; y < pl.h; ++y)
      for (int x = 0; x < pl.w; ++x) ASSERT_EQ(pl.Dst(x, y), 88);
    // Weight 0 leaves static blocks unwritten.
    p.HistoryWeight = 0;
    CastPlanes kept(37, 9);
    std::fill(kept.cur.data(), kept.cur.data() + kept.cur.size(), 50);
    ASSERT_EQ(kept.Run(true, &p), 0);
    // The output isn't even a copy of the current frame in this case, so a caller with a separate
    // destination has to fill it beforehand.
    EXPECT_EQ(kept.dst.bytes(), std::vector<uint8_t>(kept.dst.size(), 0x77));
  });
}

// The per-block history as a state machine, seen through the blend weight
// (cur 0, prev 255, no motion at threshold 255) and the stored byte.
TEST(DenoiseCastFilter, HistoryStateMachine) {
  // A static block below 128 jumps to 128; from 128 on it gains 4 up to a cap of 200, which also
  // pulls 255 down to 200. A moving block below 128 is set to 128, otherwise it is halved,
  // rounding down: 255 becomes 127.
  struct Step {
    uint8_t before;
    bool moving;
    uint8_t after;
  } steps[] = {{0, false, 128},   {127, false, 128}, {128, false, 132}, {196, false, 200}, {197, false, 200},
               {255, false, 200}, {0, true, 128},    {127, true, 128},  {128, true, 64},   {200, true, 100},
               {255, true, 127}};
  ForEachCpuLevel([&](int) {
    for (const Step& s : steps) {
      CastPlanes pl(4, 4);
      std::fill(pl.prev.data(), pl.prev.data() + pl.prev.size(), 255);
      std::fill(pl.cur.data(), pl.cur.data() + pl.cur.size(), s.moving ? 200 : 0);
      IppiDenoiseCAST p = Defaults();
      // No byte difference exceeds 255, so that threshold forces a static block. With threshold 0
      // the difference of 55 between 200 and 255 makes the block move.
      p.TemporalDifferenceThreshold = s.moving ? 0 : 255;
      uint8_t h = s.before;
      ASSERT_EQ(pl.Run(true, &p, &h), 0);
      EXPECT_EQ(h, s.after) << int(s.before) << (s.moving ? " moving" : " static");
      // A static block shows the updated weight directly: for 128 it is (255*128 + 128) >> 8 =
      // 128. A moving block is flat at 200, so its mean is 200 whatever the weight.
      EXPECT_EQ(pl.Dst(2, 2), s.moving ? 200 : (255 * s.after + 128) >> 8);
    }
    // From a reset: static 196, 200, 200; moving 100; static 128.
    CastPlanes pl(4, 4);
    uint8_t h = 0;
    // The run without a previous plane overwrites the 0 with the default 192, from which the
    // sequence below starts.
    ASSERT_EQ(pl.Run(false, nullptr, &h), 0);
    IppiDenoiseCAST p = Defaults();
    std::vector<uint8_t> seen;
    for (bool moving : {false, false, false, true, false, false}) {
      p.TemporalDifferenceThreshold = moving ? 0 : 255;
      std::fill(pl.cur.data(), pl.cur.data() + pl.cur.size(), moving ? 1 : 0);
      ASSERT_EQ(pl.Run(true, &p, &h), 0);
      seen.push_back(h);
    }
    // Halving 200 gives 100, which is below 128, so the next static frame goes to 128 instead of
    // 104 and the one after it to 132.
    EXPECT_EQ(seen, (std::vector<uint8_t>{196, 200, 200, 100, 128, 132}));
  });
}

TEST(DenoiseCastFilter, MovingSampleMean) {
  // Neighbourhood 95 98 105 / 120 100 90 / 101 99 130 with threshold 12:
  // n = 7, mean 98; weight 16 gives 98, weight 128 gives 99.
  const uint8_t values[9] = {95, 98, 105, 120, 100, 90, 101, 99, 130};
  ForEachCpuLevel([&](int) {
    // The edge test on the map is strict against the default of 8: 8 takes the non-edge weight 16,
    // 9 the edge weight 128.
    for (uint8_t mapValue : {8, 9}) {
      CastPlanes pl(3, 3);
      for (int i = 0; i < 9; ++i) pl.Cur(i % 3, i / 3) = values[i];
      pl.Map(1, 1) = mapValue;
      ASSERT_EQ(pl.Run(false, nullptr), 0);
      // 120 and 130 are more than 12 away from the centre; the other seven sum to 688, mean 98.
      // The weight belongs to the current sample: (100*16 + 98*240 + 128) >> 8 = 98 and (100*128 +
      // 98*128 + 128) >> 8 = 99.
      EXPECT_EQ(pl.Dst(1, 1), mapValue == 8 ? 98 : 99);
    }
  });
}

TEST(DenoiseCastFilter, CornerRepeatsTheEdgeSamples) {
  // Corner 100 four times, right 110 twice, below 95 twice, diagonal 130
  // left out: sum 810, n 8, mean 101, result 101.
  ForEachCpuLevel([](int) {
    CastPlanes pl(5, 5);
    std::fill(pl.cur.data(), pl.cur.data() + pl.cur.size(), 0);
    pl.Cur(0, 0) = 100;
    pl.Cur(1, 0) = 110;
    pl.Cur(0, 1) = 95;
    pl.Cur(1, 1) = 130;
    ASSERT_EQ(pl.Run(false, nullptr), 0);
    // Positions outside the plane take the nearest sample inside it. 130 is 30 away from the
    // centre and drops out. The blend with weight 16 is (100*16 + 101*240 + 128) >> 8 = 101.
    EXPECT_EQ(pl.Dst(0, 0), 101);
  });
}

TEST(DenoiseCastFilter, ZeroGaussianThresholdCopiesMovingSamples) {
  ForEachCpuLevel([](int) {
    CastPlanes pl(70, 13);
    fk::test::FillRandom(pl.cur.data(), pl.cur.size(), 4);
    IppiDenoiseCAST p = Defaults();
    // With threshold 0 only neighbours equal to the centre can join the mean, so the mean is the
    // centre and the blend returns it unchanged for either weight.
    p.GaussianThresholdY = 0;
    ASSERT_EQ(pl.Run(false, &p), 0);
    for (int y = 0; y < pl.h; ++y)
      for (int x = 0; x < pl.w; ++x) ASSERT_EQ(pl.Dst(x, y), pl.Cur(x, y));
  });
}

// In place, a moving sample's mean sees the samples written before it.
TEST(DenoiseCastFilter, InPlaceReadsTheSamplesAlreadyWritten) {
  ForEachCpuLevel([](int) {
    CastPlanes pl(2, 1);
    pl.Cur(0, 0) = 100;
    pl.Cur(1, 0) = 110;
    ASSERT_EQ(pl.Run(false, nullptr, nullptr, true), 0);
    // The single row stands in for the rows above and below: six times 100 and three times 110
    // give 930 / 9, mean 103, and the blend with weight 16 keeps 103.
    EXPECT_EQ(pl.Cur(0, 0), 103);
    // The left sample now reads 103, so the mean is (3*103 + 6*110) / 9, rounded to 108, and the
    // blend gives 108. Reading the old 100 would give 960 / 9, rounded to 107.
    EXPECT_EQ(pl.Cur(1, 0), 108);  // 107 from the unwritten plane
  });
}

// Every level against level 0, over sizes, block shapes, motion, history,
// edge maps and parameters; also in place.
TEST(DenoiseCastFilter, EveryLevelGivesTheBaselineBytes) {
  const IppiSize sizes[] = {{1, 1}, {3, 2}, {5, 7}, {16, 4}, {17, 9}, {64, 33}, {100, 21}, {37, 64}, {131, 13}, {200, 6}};
  const uint8_t blocks[][2] = {{4, 4}, {3, 5}, {1, 1}, {8, 2}, {16, 16}, {5, 4}};
  std::mt19937 gen(21);
  int trial = 0;
  for (IppiSize size : sizes) {
    for (const auto& block : blocks) {
      for (int mode = 0; mode < 4; ++mode, ++trial) {
        // Mode 0 has no previous plane, mode 1 adds one, mode 2 adds the history, and mode 3 has
        // both and writes in place.
        const bool withPrev = mode != 0, withHistory = mode >= 2, inPlace = mode == 3 && trial % 2;
        IppiDenoiseCAST p = Defaults();
        p.BlockWidth = block[0];
        p.BlockHeight = block[1];
        p.TemporalDifferenceThreshold = uint8_t(gen() % 40);
        p.NumberOfMotionPixelsThreshold = uint8_t(gen() % 4);
        p.GaussianThresholdY = uint8_t(gen() % 60);
        p.EdgePixelWeight = uint8_t(gen());
        p.NonEdgePixelWeight = uint8_t(gen());
        // Every fifth trial uses weight 0, so the path that leaves static blocks unwritten is
        // compared as well.
        p.HistoryWeight = uint8_t(trial % 5 == 0 ? 0 : gen());
        CastPlanes seed(size.width, size.height, int(gen() % 40));
        fk::test::FillRandom(seed.cur.data(), seed.cur.size(), uint32_t(trial));
        for (size_t i = 0; i < seed.prev.size(); ++i)
          seed.prev[i] = gen() % 3 ? seed.cur[i] : uint8_t(seed.cur[i] + gen() % 64 - 32);
        for (size_t i = 0; i < seed.map.size(); ++i) seed.map[i] = uint8_t(gen() % 16);
        // Rounded up in both directions, since a partial block at the right or bottom edge needs
        // its own history byte.
        const size_t blocksCount = size_t((size.width + block[0] - 1) / block[0]) * ((size.height + block[1] - 1) / block[1]);
        const std::vector<uint8_t> history0 = fk::test::RandomBytes(blocksCount, uint32_t(trial) + 100);
        std::vector<uint8_t> baseCur, baseDst, baseHistory;
        ForEachCpuLevel([&](int level) {
          // Each level works on fresh copies of the seed planes, because an in-place run changes
          // cur and a run with history changes the history.
          CastPlanes pl(size.width, size.height, seed.step - size.width);
          pl.cur.assign(seed.cur.bytes());
          pl.prev.assign(seed.prev.bytes());
          pl.map.assign(seed.map.bytes());
          GuardedBuffer history(blocksCount);
          history.assign(history0);
          ASSERT_EQ(pl.Run(withPrev, &p, withHistory ? history.data() : nullptr, inPlace), 0);
          ASSERT_TRUE(pl.Intact() && history.Intact());
          // Level 0 only records its results, and the return leaves the lambda for this level
          // alone. The comparisons below depend on level 0 being visited before the others.
          if (level == 0) {
            baseCur = pl.cur.bytes();
            baseDst = pl.dst.bytes();
            baseHistory = history.bytes();
            return;
          }
          // Whole buffers are compared, padding included, so a level that writes between the rows
          // fails too.
          ASSERT_EQ(pl.cur.bytes(), baseCur) << size.width << "x" << size.height << " mode " << mode;
          ASSERT_EQ(pl.dst.bytes(), baseDst) << size.width << "x" << size.height << " mode " << mode
                                             << " block " << int(block[0]) << "x" << int(block[1]);
          ASSERT_EQ(history.bytes(), baseHistory);
        });
      }
    }
  }
}

// ---- front end ---------------------------------------------------------------

struct CastFrame {
  // The frame has three bytes per pixel, so a row takes 3*w bytes before padding. As in
  // CastPlanes, step must be declared before the buffers that are sized from it.
  CastFrame(int32_t w, int32_t h, int32_t pad = 0)
      : w(w), h(h), step(3 * w + pad), cur(Bytes(step, h)), prev(Bytes(step, h)) {}
  void Run(bool withPrev) {
    EffectDenoiseCAST(cur.data(), withPrev ? prev.data() : nullptr, w, h, step, DenoiseCASTReserved{});
  }
  // The filter run directly with a cleared edge map and the defaults.
  std::vector<uint8_t> Expected(bool withPrev) {
    std::vector<uint8_t> map(size_t(step) * h, 0), out = cur.bytes();
    EXPECT_EQ(fk::ippiFilterDenoiseCAST_8u_C1R(cur.data(), withPrev ? prev.data() : nullptr, step, map.data(), step,
                                               IppiSize{3 * w, h}, out.data(), step, nullptr, nullptr),
              0);
    return out;
  }
  int32_t w, h, step;
  GuardedBuffer cur, prev;
};

TEST(DenoiseCastFrontEnd, FiltersThePlaneWithTheDefaultsAndAClearedMap) {
  struct Size {
    int32_t w, h, pad;
  } sizes[] = {{1, 1, 0}, {5, 16, 0}, {6, 15, 1}, {6, 16, 0}, {7, 17, 5}, {33, 20, 3}, {64, 48, 0}};
  ForEachCpuLevel([&](int) {
    for (const Size& s : sizes) {
      for (bool withPrev : {false, true}) {
        CastFrame f(s.w, s.h, s.pad);
        fk::test::FillRandom(f.cur.data(), f.cur.size(), uint32_t(s.w * 31 + s.h));
        // Every seventh byte has one bit flipped, a difference of 64 and well above the default
        // threshold of 16, so motion is spread over the frame.
        for (size_t i = 0; i < f.prev.size(); ++i) f.prev[i] = i % 7 ? f.cur[i] : uint8_t(f.cur[i] ^ 0x40);
        const std::vector<uint8_t> expected = f.Expected(withPrev);
        f.Run(withPrev);
        EXPECT_EQ(f.cur.bytes(), expected) << s.w << "x" << s.h << (withPrev ? " with previous" : "");
        EXPECT_TRUE(f.cur.Intact() && f.prev.Intact());
      }
    }
  });
}

TEST(DenoiseCastFrontEnd, EqualFramesStayUnchanged) {
  CastFrame f(40, 20);
  fk::test::FillRandom(f.cur.data(), f.cur.size(), 8);
  f.prev.assign(f.cur.bytes());
  const auto before = f.cur.bytes();
  f.Run(true);
  // No block moves, and blending a sample with itself returns it: (c*64 + c*192 + 128) >> 8 = c.
  EXPECT_EQ(f.cur.bytes(), before);
}

TEST(DenoiseCastFrontEnd, OneByteMovesFourBytesOfFourRows) {
  for (int diff : {16, 17}) {
    CastFrame f(8, 8);
    for (size_t i = 0; i < f.cur.size(); ++i) f.cur[i] = f.prev[i] = uint8_t(100 + (i * 7) % 11);
    // Byte 9 of row 5 lies in the block of bytes 8 to 11 and rows 4 to 7. Blocks count bytes and
    // not pixels, so this one covers the last byte of pixel 2 and the whole of pixel 3.
    f.prev[size_t(5) * f.step + 9] = uint8_t(f.cur[size_t(5) * f.step + 9] + diff);
    const auto before = f.cur.bytes();
    f.Run(true);
    int changed = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 24; ++x) {
        const size_t i = size_t(y) * f.step + x;
        const bool inBlock = x / 4 == 2 && y / 4 == 1;
        if (!inBlock) {
          ASSERT_EQ(f.cur[i], before[i]);
        }
        changed += f.cur[i] != before[i];
      }
    if (diff == 16) {
      // The block stays static at a difference of 16. Its other bytes equal the previous frame and
      // don't change, while this one moves up by 12.
      EXPECT_EQ(changed, 1);  // the blended byte itself
    } else {
      EXPECT_GT(changed, 1);
    }
  }
}

TEST(DenoiseCastFrontEnd, RefusedAllocationsLeaveTheFrame) {
  // Either of the first two scratch allocations fails in turn. The frame holds random data, which
  // filtering would alter, so equality shows that nothing was written before the failure.
  for (int nth : {1, 2}) {
    CastFrame f(20, 20);
    fk::test::FillRandom(f.cur.data(), f.cur.size(), 2);
    const auto before = f.cur.bytes();
    fk::FailScratchAllocationForTesting(nth);
    f.Run(false);
    // Resets the hook before the checks, so that it doesn't reach into later tests.
    fk::FailScratchAllocationForTesting(0);
    EXPECT_EQ(f.cur.bytes(), before) << "allocation " << nth;
  }
}

// Frames in buffers of exactly their size, so that the sanitizer build sees
// any byte read or written outside them; the 16x16 edge test runs only where
// it fits.
TEST(DenoiseCastFrontEnd, SmallFramesInExactBuffers) {
  ForEachCpuLevel([](int) {
    // Rows are 3*w bytes, so widths 5 and 6 give 15 and 18 bytes, and heights 15 and 16 lie on
    // both sides of the 16x16 block in the other direction.
    for (int32_t w : {1, 2, 3, 5, 6, 7, 8, 11, 22, 33, 43})
      for (int32_t h : {1, 2, 4, 5, 15, 16, 17}) {
        std::vector<uint8_t> cur = fk::test::RandomBytes(size_t(3) * w * h, uint32_t(w * h));
        std::vector<uint8_t> prev = fk::test::RandomBytes(cur.size(), 1);
        EffectDenoiseCAST(cur.data(), prev.data(), w, h, 3 * w, DenoiseCASTReserved{});
        // The second call filters the output of the first. No values are checked here, only that
        // both calls stay inside the buffers.
        EffectDenoiseCAST(cur.data(), nullptr, w, h, 3 * w, DenoiseCASTReserved{});
      }
  });
}

// A row step below the row's 3*width bytes (rows that overlap, or run
// backwards) is refused as the image layer refuses a bad step: frames of
// exactly 3*width by height bytes are neither read outside nor written, and
// nothing is allocated.
TEST(DenoiseCastFrontEnd, RowStepBelowTheRowIsRefused) {
  const int32_t w = 8;
  for (int32_t h : {16, 20})
    for (int32_t step : {3 * w - 1, 1, 0, -3 * w, INT32_MIN}) {
      GuardedBuffer cur(size_t(3) * w * h), prev(size_t(3) * w * h);
      fk::test::FillRandom(cur.data(), cur.size(), 5);
      fk::test::FillRandom(prev.data(), prev.size(), 6);
      const auto before = cur.bytes(), previous = prev.bytes();
      // Negative steps address the frame from its last row, as a caller
      // with a bottom-up frame would.
      uint8_t* first = step < 0 && step > INT32_MIN ? cur.data() + size_t(-step) * (h - 1) : cur.data();
      const uint8_t* firstPrev =
          step < 0 && step > INT32_MIN ? prev.data() + size_t(-step) * (h - 1) : prev.data();
      // The count is taken before both calls, so equality afterwards shows that the refusal comes
      // before any allocation, with and without a previous plane.
      const fk::ipp::AllocationCounts counts = fk::ipp::AllocationCountsForTesting();
      EffectDenoiseCAST(first, firstPrev, w, h, step, DenoiseCASTReserved{});
      EffectDenoiseCAST(first, nullptr, w, h, step, DenoiseCASTReserved{});
      EXPECT_EQ(fk::ipp::AllocationCountsForTesting().allocated, counts.allocated) << "step " << step;
      EXPECT_EQ(cur.bytes(), before) << "step " << step << ", " << h << " rows";
      EXPECT_EQ(prev.bytes(), previous);
      EXPECT_TRUE(cur.Intact() && prev.Intact());
    }
}

TEST(DenoiseCastFrontEnd, EmptyFramesAndNullPointers) {
  GuardedBuffer frame(64, 9);
  // Zero width, zero height, a negative width and a null current frame must all return without
  // touching the buffer. In the last call the buffer is the previous frame, which has to stay
  // unchanged too.
  EffectDenoiseCAST(frame.data(), nullptr, 0, 5, 0, DenoiseCASTReserved{});
  EffectDenoiseCAST(frame.data(), nullptr, 4, 0, 12, DenoiseCASTReserved{});
  EffectDenoiseCAST(frame.data(), nullptr, -3, 2, 12, DenoiseCASTReserved{});
  EffectDenoiseCAST(nullptr, frame.data(), 4, 4, 12, DenoiseCASTReserved{});
  EXPECT_EQ(frame.bytes(), std::vector<uint8_t>(64, 9));
  EXPECT_TRUE(frame.Intact());
}

}  // namespace
