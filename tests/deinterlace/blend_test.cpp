// The blend deinterlacer: its byte rules on small fixtures, every table entry
// against a byte-by-byte model on random frames, the vector variants' groups
// for constants outside 0..1, the level-6 state, refused arguments, the row
// routines of the vector variants, and the EffectDeinterlaceBlend front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "deinterlace/deinterlace.h"
#include "deinterlace/planes.h"
#include "dispatch/cpu.h"
#include "framekit.h"

namespace fk::test {
namespace {

using State = IppiDeinterlaceBlendState_8u_C1;

// Frees a state through the library's own free function, so every StatePtr releases what InitAlloc
// built on leaving its scope; unique_ptr skips the deleter for a null pointer.
struct StateDeleter {
  void operator()(State* s) const { ippiDeinterlaceBlendFree_8u_C1(s); }
};
using StatePtr = std::unique_ptr<State, StateDeleter>;

// Builds a state through one level's table entry, level 0 unless told otherwise. The 3x3 size is
// only the smallest frame the blend takes: callers use the result with frames of all sizes, and
// after t and c are gone, so a state may depend on neither.
StatePtr MakeState(int32_t t0, int32_t t1, double c0, double c1, int level = 0) {
  int32_t t[2] = {t0, t1};
  double c[2] = {c0, c1};
  State* s = nullptr;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
  // function that returns one.
  EXPECT_EQ(fk::ippiDeinterlaceBlendInitAlloc_8u_C1.entry[level](IppiSize{3, 3}, t, c, &s), ippStsNoErr);
  return StatePtr(s);
}

// Previous, current and next frame with one step.
struct Frames {
  TestPlane prev, cur, next;
  // Step 0 packs the rows, which tests that pass the width as the step rely on.
  Frames(int w, int h, int step = 0) : prev(w, h, step), cur(w, h, step), next(w, h, step) {}
  // A random current frame; the other two differ from it by up to +-noise.
  void Randomize(uint32_t seed, int noise) {
    cur.Randomize(seed);
    // Two noise bytes per sample, one for each neighbouring frame; seed + 1 keeps the noise from
    // repeating the current frame's own bytes.
    const auto n = RandomBytes(size_t(2 * cur.width() * cur.height()), seed + 1);
    size_t i = 0;
    for (int y = 0; y < cur.height(); ++y)
      for (int x = 0; x < cur.width(); ++x) {
        // With noise 40 a random byte 200 gives 200 % 81 - 40 = -2. The clamp keeps the sum from
        // wrapping, which would turn a small change into a motion near 255.
        const auto jitter = [&](uint8_t r) { return uint8_t(std::clamp(cur.at(x, y) + int(r) % (2 * noise + 1) - noise, 0, 255)); };
        prev.at(x, y) = jitter(n[i++]);
        next.at(x, y) = jitter(n[i++]);
      }
  }
  // Time order, as the blend function takes it. The array is returned by value, so a caller has to
  // hold it in a variable while the call reads the pointers.
  std::array<const uint8_t*, 3> Planes() const { return {prev.data(), cur.data(), next.data()}; }
};

int AbsDiff(int u, int v) { return std::abs(u - v); }
// Halves round up, and nested averages round at each stage: differences 0, 1 above and 0, 0 below
// give Avg(Avg(0, 1), Avg(0, 0)) = 1, where one exact mean of the four would be 0.25.
int Avg(int u, int v) { return (u + v + 1) >> 1; }

// The rebuilt byte x of row r, rule by rule.
uint8_t ModelByte(const Frames& f, int r, int x, bool refPrev, bool keepOdd, const State& s) {
  // Row r needs a row on both sides, so r runs from 1 to h-2. The columns beside x are read only
  // after the return for the first and last byte, which keeps every read inside the row.
  const int w = f.cur.width();
  const auto C = [&](int dx, int dy) { return int(f.cur.at(x + dx, r + dy)); };
  const int a = C(0, -1), b = C(0, 1), c = C(0, 0);
  const int ref = refPrev ? f.prev.at(x, r) : f.next.at(x, r);
  // Motion of the kept row above: how far the current frame is from the previous and from the next
  // one, averaged. The row below is treated alike.
  const int above = Avg(AbsDiff(f.prev.at(x, r - 1), a), AbsDiff(f.next.at(x, r - 1), a));
  const int below = Avg(AbsDiff(f.prev.at(x, r + 1), b), AbsDiff(f.next.at(x, r + 1), b));
  // The larger of the neighbours' motion and the byte's own change wins, so a byte that changes
  // between still rows counts as moving.
  const int m = std::max(Avg(above, below), AbsDiff(c, ref));
  // This is c confined to the range of a and b: for a = 200, b = 100 a c of 0 becomes 100, and a c
  // of 150 stays.
  const int median = std::max(std::min(a, b), std::min(std::max(a, b), c));
  // The table holds two runs of 256 weights in 256ths, the spatial ones first and the median ones
  // from 256 on. They are read from the state under test, so the model checks how the table is
  // used, not how it was filled.
  const auto blend = [&](int spatial) { return uint8_t((median * s.pTable[256 + m] + spatial * s.pTable[m]) >> 8); };
  // An outer byte lacks a diagonal neighbour, so a kept row's byte stands in for the spatial
  // estimate. The table weighs it at every motion, and the two bounds below do not apply.
  if (x == 0 || x == w - 1) return blend(keepOdd ? b : a);
  // Both bounds belong to the blend zone: m equal to lowerBound or to upperBound is still weighted
  // by the table.
  if (m < s.lowerBound) return uint8_t(median);
  const int aL = C(-1, -1), aR = C(1, -1), bL = C(-1, 1), bR = C(1, 1);
  // Differences along the vertical and the two diagonals; the spatial estimate follows the
  // direction in which the kept rows agree best.
  const int dV = AbsDiff(a, b), d1 = AbsDiff(aR, bL), d2 = AbsDiff(aL, bR);
  int spatial = Avg(a, b);
  if (d2 < d1 && d2 < dV) spatial = Avg(aL, bR);
  // The conditions on d2 and d1 exclude each other, so at most one diagonal replaces the vertical
  // pair. Equal diagonals go to aR and bL, and a diagonal no better than dV loses to the vertical.
  if (d2 >= d1 && d1 < dV) spatial = Avg(aR, bL);
  return m > s.upperBound ? uint8_t(spatial) : blend(spatial);
}

// The destination after one call, starting from `before`.
std::vector<uint8_t> Model(const Frames& f, const TestPlane& before, int refParity, int keepOdd, int copyKept,
                           const State& s) {
  // Starting from the earlier contents makes rows that the call must leave alone part of the
  // expectation.
  TestPlane out = before;
  const int w = f.cur.width(), h = f.cur.height();
  const auto copyRow = [&](int y) {
    for (int x = 0; x < w; ++x) out.at(x, y) = f.cur.at(x, y);
  };
  if (copyKept)
    for (int y = keepOdd; y < h; y += 2) copyRow(y);
  // Row 0 has no row above it to rebuild from, so it is copied even when copyKept is 0.
  if (keepOdd) copyRow(0);
  // The step of 2 visits the rows that are not kept and stops where row r + 1 still exists. The
  // previous frame is the reference when refParity equals keepOdd, the next frame otherwise.
  for (int r = keepOdd ? 2 : 1; r <= h - 2; r += 2)
    for (int x = 0; x < w; ++x) out.at(x, r) = ModelByte(f, r, x, refParity == keepOdd, keepOdd != 0, s);
  // A last row of the rebuilt parity has no row below and is copied: with height 4 and keepOdd 0
  // that is row 3, while with height 5 row 4 is a kept row and left to copyKept.
  if ((h - 1) % 2 != keepOdd) copyRow(h - 1);
  return out.Samples();
}

IppStatus RunBlend(sig::ippiDeinterlaceBlend_8u_C1* fn, Frames& f, TestPlane& dst, int refParity, int keepOdd, int copyKept, const State* s) {
  // The local array outlives the call. One step serves all three source planes, which Frames
  // guarantees by building them alike.
  auto planes = f.Planes();
  return fn(planes.data(), f.cur.step(), dst.data(), dst.step(), f.cur.size(), refParity, keepOdd, copyKept, s);
}

TEST(Blend, EveryTableEntryFollowsTheByteRules) {
  struct Params {
    int32_t t0, t1;
    double c0, c1;
  };
  // The pairs cover a ramp, a hard switch at equal thresholds, constant weights and thresholds at
  // both ends of the byte range.
  const Params states[] = {
      {8, 24, 0.0, 1.0},  {10, 10, 0.0, 0.0}, {4, 12, 0.5, 0.5}, {16, 48, 0.0, 0.5}, {254, 255, 0.0, 1.0},
      {0, 0, 0.0, 1.0},    // everything spatial
      {300, 300, 0.0, 1.0},  // everything the median
      {99, 123, 0.421875, 0.875}, {3, 200, 0.25, 0.75},
  };
  // Two outer bytes plus groups of 16 make 18, 34 and 50 exact fits; the neighbouring widths leave
  // a remainder or fall short of a group, and 3 is the smallest width accepted.
  const int widths[] = {3, 4, 5, 17, 18, 19, 33, 34, 48, 50, 100};
  // Odd and even heights decide whether the last row is a kept one or a copy.
  const int heights[] = {3, 4, 5, 8, 9};
  const auto levels = RunnableCpuLevels();
  uint32_t seed = 1;
  for (const auto& p : states) {
    // Level 0 builds the state for all levels, so one expected plane serves them all. What level 6
    // makes of its own state is tested further down.
    const StatePtr state = MakeState(p.t0, p.t1, p.c0, p.c1);
    for (const int w : widths)
      for (const int h : heights) {
        Frames f(w, h, w + 3);
        ++seed;
        // Noise 40 bounds the motion at 40, where the low thresholds lie; every third seed allows
        // large motion, which states such as {99, 123} need to leave the median zone.
        f.Randomize(seed, seed % 3 == 0 ? 255 : 40);
        for (const int keepOdd : {0, 1})
          for (const int refParity : {0, 1})
            for (const int copyKept : {0, 1}) {
              // Destinations at several 16-byte alignments.
              const int dstStep = w + 1 + int(seed % 16);
              // The fill value marks rows that must stay untouched when copyKept is 0.
              TestPlane dst(w, h, dstStep, 0x6B);
              const auto expected = Model(f, dst, refParity, keepOdd, copyKept, *state);
              for (const int level : levels) {
                SCOPED_TRACE(::testing::Message() << "state {" << p.t0 << ", " << p.t1 << "} {" << p.c0 << ", " << p.c1
                                                  << "} " << w << "x" << h << " keepOdd " << keepOdd << " refParity "
                                                  << refParity << " copyKept " << copyKept << " level " << level);
                // A fresh copy for each level, so that bytes left by the previous one cannot hide
                // a row that was not written.
                TestPlane out = dst;
                ASSERT_EQ(RunBlend(fk::ippiDeinterlaceBlend_8u_C1.entry[level], f, out, refParity, keepOdd, copyKept, state.get()), ippStsNoErr);
                ASSERT_EQ(out.Samples(), expected);
                ASSERT_TRUE(out.PaddingIntact());
              }
            }
      }
  }
}

// Frames in buffers of exactly their size, so that the sanitizer build sees
// any read or write past a plane's last byte.
TEST(Blend, ExactlySizedFrames) {
  // One state for each route through the code: mixed uses both bounds, spatial never has a motion
  // below its bound of 0, and median has thresholds above the largest motion, 255.
  const StatePtr mixed = MakeState(8, 24, 0.0, 1.0), spatial = MakeState(0, 0, 0, 1), median = MakeState(300, 300, 0, 1);
  for (const State* s : {mixed.get(), spatial.get(), median.get()})
    for (const int w : {3, 17, 18, 40, 77})
      for (const int h : {3, 4, 7}) {
        Frames model(w, h);
        model.Randomize(uint32_t(w * 7 + h), 30);
        // Samples() drops the padding, so each plane gets a heap block of exactly w * h bytes.
        const std::vector<uint8_t> prev = model.prev.Samples(), cur = model.cur.Samples(), next = model.next.Samples();
        for (const int keepOdd : {0, 1}) {
          // With copyKept 1 every row is either copied or rebuilt, so what the destinations held
          // before cannot influence the comparison.
          const auto expected = Model(model, TestPlane(w, h), 1, keepOdd, 1, *s);
          for (const int level : RunnableCpuLevels()) {
            std::vector<uint8_t> dst(cur.size());
            const uint8_t* planes[3] = {prev.data(), cur.data(), next.data()};
            ASSERT_EQ(fk::ippiDeinterlaceBlend_8u_C1.entry[level](planes, w, dst.data(), w, IppiSize{w, h}, 1, keepOdd, 1, s), ippStsNoErr);
            EXPECT_EQ(dst, expected) << w << "x" << h << " keepOdd " << keepOdd << " level " << level;
          }
        }
      }
}

// Rows 0..2 of a plane w bytes wide with one rebuilt row; the current frame
// everywhere, the motion set through the reference byte of row 1.
struct OneRow {
  Frames f;
  // All three frames start equal, so the kept rows show no motion until a test edits them.
  explicit OneRow(int w, std::vector<int> rows) : f(w, 3) {
    f.cur.SetRows(rows);
    f.prev.SetRows(rows);
    f.next.SetRows(rows);
  }
  // Refers to the next frame, since refParity 1 differs from keepOdd 0. With the kept rows still,
  // m is the difference between the current and the next byte of row 1: 0 against 32 gives 32. The
  // middle third of the samples is that row.
  std::vector<uint8_t> Rebuilt(const State& s, int level) {
    TestPlane dst(f.cur.width(), 3, 0, 0);
    EXPECT_EQ(RunBlend(fk::ippiDeinterlaceBlend_8u_C1.entry[level], f, dst, 1, 0, 1, &s), ippStsNoErr);
    const auto all = dst.Samples();
    return std::vector<uint8_t>(all.begin() + f.cur.width(), all.begin() + 2 * f.cur.width());
  }
};

TEST(Blend, StatedFixtures) {
  for (const int level : RunnableCpuLevels()) {
    SCOPED_TRACE(level);
    // Identical frames: m = 0, so with lowerBound above 0 every byte is the
    // median of a, c and b (the first and last byte too, w[0] being 0).
    {
      const StatePtr s = MakeState(8, 24, 0.0, 1.0);
      OneRow r(40, {200, 0, 100});
      EXPECT_EQ(r.Rebuilt(*s, level), std::vector<uint8_t>(40, 100));
      OneRow between(40, {200, 150, 100});
      EXPECT_EQ(between.Rebuilt(*s, level), std::vector<uint8_t>(40, 150));
    }
    // Constants {0.5, 0.5}: every inner byte is half median, half spatial.
    {
      // The result is 32000 >> 8 = 125 at every motion. Byte 3 has motion 18, above the second
      // threshold, and still has to be blended, so equal constants must keep the blend zone open
      // past the thresholds.
      const StatePtr s = MakeState(4, 12, 0.5, 0.5);
      OneRow r(40, {200, 0, 100});
      for (int x = 0; x < 40; ++x) r.f.next.at(x, 1) = uint8_t(x * 6);  // motion 0..234
      const auto out = r.Rebuilt(*s, level);
      // Bytes 0 and 39 are left out because they blend with the 200 above them instead of the
      // estimate 150.
      for (int x = 1; x < 39; ++x) EXPECT_EQ(out[x], (100 * 128 + 150 * 128) >> 8) << x;
    }
    // Spatial estimates with full motion ({0, 0}: every byte spatial).
    {
      const StatePtr s = MakeState(0, 0, 0.0, 1.0);
      // A vertical edge (a = b) between strong diagonals: the vertical pair.
      OneRow edge(24, {0, 0, 0});
      // Columns alternate, so both diagonals join equal bytes too and all three differences are 0.
      // Only the strict comparison keeps the vertical pair: an odd byte gives 250, where a
      // diagonal would give 10.
      for (int x = 0; x < 24; ++x) edge.f.cur.at(x, 0) = edge.f.cur.at(x, 2) = x % 2 ? 250 : 10;
      auto out = edge.Rebuilt(*s, level);
      for (int x = 1; x < 23; ++x) EXPECT_EQ(out[x], x % 2 ? 250 : 10) << x;
      // d1 = d2 < dV: the upper-right / lower-left pair.
      OneRow tie(24, {0, 0, 0});
      // Bytes x = 1 mod 3: a 0, b 200; aL 100, bR 60 and aR 50, bL 10 differ
      // by 40 each.
      for (int x = 0; x < 24; ++x) {
        tie.f.cur.at(x, 0) = uint8_t(x % 3 == 0 ? 100 : x % 3 == 1 ? 0 : 50);
        tie.f.cur.at(x, 2) = uint8_t(x % 3 == 0 ? 10 : x % 3 == 1 ? 200 : 60);
      }
      out = tie.Rebuilt(*s, level);
      // The vertical difference is 200, so a diagonal has to win; the other one would give (100 +
      // 60 + 1) >> 1 = 80 instead of 30.
      for (int x = 1; x < 23; x += 3) EXPECT_EQ(out[x], (50 + 10 + 1) >> 1) << x;
      // Plane width 3: byte 1 is the only inner byte.
      OneRow narrow(3, {90, 7, 30});
      // The outer bytes take the 90 above them, the inner one Avg(90, 30) = 60.
      EXPECT_EQ(narrow.Rebuilt(*s, level), (std::vector<uint8_t>{90, 60, 90}));
    }
  }
}

TEST(Blend, SmallHeights) {
  const StatePtr s = MakeState(8, 24, 0.0, 1.0);
  for (const int level : RunnableCpuLevels()) {
    SCOPED_TRACE(level);
    // Height 3 keeping the odd rows: rows 0 and 2 are copies, row 1 only
    // with copyKeptRows, and nothing is rebuilt.
    for (const int copyKept : {0, 1}) {
      Frames f(20, 3);
      f.Randomize(5, 255);
      TestPlane dst(20, 3, 0, 0x44);
      ASSERT_EQ(RunBlend(fk::ippiDeinterlaceBlend_8u_C1.entry[level], f, dst, 0, 1, copyKept, s.get()), ippStsNoErr);
      for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(dst.at(x, 0), f.cur.at(x, 0));
        // 0x44 surviving here shows that a kept row is left alone without copyKept.
        EXPECT_EQ(dst.at(x, 1), copyKept ? f.cur.at(x, 1) : 0x44);
        EXPECT_EQ(dst.at(x, 2), f.cur.at(x, 2));
      }
    }
    // Height 4 keeping the even rows: row 1 rebuilt, row 3 copied.
    Frames f(20, 4);
    f.Randomize(6, 255);
    TestPlane dst(20, 4, 0, 0x44);
    // copyKept is 0, yet row 3 must still be copied, having no row below it.
    ASSERT_EQ(RunBlend(fk::ippiDeinterlaceBlend_8u_C1.entry[level], f, dst, 1, 0, 0, s.get()), ippStsNoErr);
    for (int x = 0; x < 20; ++x) {
      EXPECT_EQ(dst.at(x, 0), 0x44);
      EXPECT_EQ(dst.at(x, 1), ModelByte(f, 1, x, false, false, *s));
      EXPECT_EQ(dst.at(x, 2), 0x44);
      EXPECT_EQ(dst.at(x, 3), f.cur.at(x, 3));
    }
  }
}

// With constants outside 0..1 the vector variants' 16-bit weight can leave
// the table: slope 51200 wraps to weight 0 at motion 32, where the table says
// 256. A byte of motion 32 then takes the median (100) when its group of 16
// holds a byte of the blend zone (motion 0) and the spatial estimate (150)
// otherwise; the groups follow the destination's 16-byte alignment.
TEST(Blend, VectorGroupsFollowTheDestinationAlignment) {
  const StatePtr s = MakeState(0, 1, 0.0, 200.0);
  // These checks pin the fixture: 51200 * 32 = 1638400 is 25 * 65536, so its low 16 bits are 0.
  // With another slope or other bounds the values expected below would lose their basis.
  ASSERT_EQ(s->slope, 51200);
  ASSERT_EQ(s->offset, 0);
  ASSERT_EQ(s->lowerBound, 0);
  ASSERT_EQ(s->upperBound, 0);
  const int w = 60;
  OneRow r(w, {200, 0, 100});
  for (int x = 5; x < w; ++x) r.f.next.at(x, 1) = 32;  // bytes 1..4 in the blend zone
  // 32 spare bytes cover up to 15 for the alignment and up to 15 for the offset k.
  GuardedBuffer buffer(size_t(3 * w + 32));
  // The outer remainder turns a shift of 16 into 0 when the buffer is already aligned.
  uint8_t* const aligned = buffer.data() + (16 - reinterpret_cast<uintptr_t>(buffer.data()) % 16) % 16;
  bool someDiffer = false;
  for (int k = 0; k < 16; ++k) {
    uint8_t* dst = aligned + k;
    // Group starts in the rebuilt row 1: byte 1, then (when byte 1 is not aligned) the first
    // aligned byte, then every 16 bytes; the last group ends at byte w-2.
    std::vector<int> starts{1};
    // If dst is aligned, byte 1 of row 1 lies at 61, 13 past a boundary, so the next aligned byte
    // is 4. The starts are then 1, 4, 20, 36 and 43, the last one pulled back from 52 to end at
    // byte 58.
    int x = int((16 - (reinterpret_cast<uintptr_t>(dst + w + 1) % 16)) % 16) + 1;
    if (x == 1) x = 17;
    for (; x <= w - 2; x += 16) starts.push_back(std::min(x, w - 17));
    std::vector<int> expected(size_t(w), 150);
    // Later groups overwrite earlier ones where they overlap, so the order matters. A start at 4
    // still holds a zone byte and spreads 100 up to byte 19; a start at 5 holds none and puts
    // bytes 5 to 16 back to 150.
    for (const int g : starts) {
      const bool zone = g <= 4;
      for (int i = g; i < g + 16; ++i) expected[size_t(i)] = zone ? 100 : 150;
    }
    for (const int level : RunnableCpuLevels()) {
      SCOPED_TRACE(::testing::Message() << "offset " << k << " level " << level);
      std::fill(dst, dst + 3 * w, 0);
      auto planes = r.f.Planes();
      ASSERT_EQ(fk::ippiDeinterlaceBlend_8u_C1.entry[level](planes.data(), w, dst, w, IppiSize{w, 3}, 1, 0, 1, s.get()), ippStsNoErr);
      for (int i = 1; i < w - 1; ++i) {
        // Level 0 decides byte by byte, so only bytes 1 to 4 take the median, whatever the
        // alignment.
        const int want = level == 0 ? (i <= 4 ? 100 : 150) : expected[size_t(i)];
        ASSERT_EQ(dst[w + i], want) << "byte " << i;
        // Records that some group changed a byte. Without it the test could pass on a fixture that
        // never shows the effect.
        someDiffer |= dst[w + i] != (i <= 4 ? 100 : 150);
      }
    }
  }
  EXPECT_TRUE(buffer.Intact());
  // Level 0 alone cannot differ from the byte rule, so this needs a vector level.
  if (RunnableCpuLevels().size() > 1) {
    EXPECT_TRUE(someDiffer);
  }
}

TEST(Blend, RefusedArgumentsWriteNothing) {
  const StatePtr s = MakeState(8, 24, 0.0, 1.0);
  // A plain copy outside any StatePtr: clearing its table pointer frees nothing, and s keeps
  // ownership of the table.
  State noTable = *s;
  noTable.pTable = nullptr;
  Frames f(10, 5);
  f.Randomize(9, 255);
  for (const int level : RunnableCpuLevels()) {
    SCOPED_TRACE(level);
    auto good = f.Planes();
    // Each call gets its own marked destination, and all 50 bytes are checked whatever size was
    // passed.
    const auto run = [&](const uint8_t** planes, bool nullDst, IppiSize size, const State* state) {
      TestPlane dst(10, 5, 0, 0x21);
      const IppStatus status =
          fk::ippiDeinterlaceBlend_8u_C1.entry[level](planes, 10, nullDst ? nullptr : dst.data(), 10, size, 1, 0, 1, state);
      EXPECT_TRUE(dst.PaddingIntact());
      EXPECT_EQ(dst.Samples(), std::vector<uint8_t>(50, 0x21));
      return status;
    };
    // Too small on purpose: a null pointer must be reported ahead of the size, so these calls
    // break both rules.
    const IppiSize bad{2, 2};
    EXPECT_EQ(run(nullptr, false, bad, s.get()), ippStsNullPtrErr);
    EXPECT_EQ(run(good.data(), true, bad, s.get()), ippStsNullPtrErr);
    EXPECT_EQ(run(good.data(), false, bad, nullptr), ippStsNullPtrErr);
    for (int i = 0; i < 3; ++i) {
      // Copied in each round, so that exactly one of the three planes is null.
      auto planes = good;
      planes[size_t(i)] = nullptr;
      EXPECT_EQ(run(planes.data(), false, bad, s.get()), ippStsNullPtrErr) << i;
    }
    EXPECT_EQ(run(good.data(), false, bad, &noTable), ippStsNullPtrErr);
    EXPECT_EQ(run(good.data(), false, IppiSize{2, 5}, s.get()), ippStsSizeErr);
    EXPECT_EQ(run(good.data(), false, IppiSize{10, 2}, s.get()), ippStsSizeErr);
    EXPECT_EQ(run(good.data(), false, IppiSize{10, -5}, s.get()), ippStsSizeErr);
  }
}

// The row routines of the vector variants, at every level that has them.
TEST(Blend, RowRoutines) {
  using EdgeFn = IppStatus(const uint8_t*, int32_t, uint8_t*, int32_t, IppiSize, int32_t, int32_t);
  using MedianFn = IppStatus(const uint8_t* const[3], int32_t, uint8_t*, int32_t, IppiSize);
  struct Level {
    EdgeFn* edge;
    MedianFn* median;
  };
  // Entry level - 1 belongs to a level, as level 0 has no row routines; levels 2 and 3 share one
  // pair.
  const Level all[] = {{simd::sse3::ippiDeinterlaceEdgeDetect_8u_C1R, simd::sse3::BlendMedianOfThree},
                       {simd::ssse3::ippiDeinterlaceEdgeDetect_8u_C1R, simd::ssse3::BlendMedianOfThree},
                       {simd::ssse3::ippiDeinterlaceEdgeDetect_8u_C1R, simd::ssse3::BlendMedianOfThree},
                       {simd::sse41::ippiDeinterlaceEdgeDetect_8u_C1R, simd::sse41::BlendMedianOfThree},
                       {simd::avx::ippiDeinterlaceEdgeDetect_8u_C1R, simd::avx::BlendMedianOfThree},
                       {simd::avx2::ippiDeinterlaceEdgeDetect_8u_C1R, simd::avx2::BlendMedianOfThree}};
  const int w = 45, h = 6;
  TestPlane src(w, h);
  src.Randomize(12);
  // The model's choice of direction in branch form. When d2 < d1 but d2 is not below dV, d1 cannot
  // be either, so the vertical pair is right without another test.
  const auto spatial = [&](int x, int top) {
    const int a = src.at(x, top), b = src.at(x, top + 1);
    const int aL = src.at(x - 1, top), aR = src.at(x + 1, top), bL = src.at(x - 1, top + 1), bR = src.at(x + 1, top + 1);
    const int dV = AbsDiff(a, b), d1 = AbsDiff(aR, bL), d2 = AbsDiff(aL, bR);
    if (d2 < d1) return d2 < dV ? Avg(aL, bR) : Avg(a, b);
    return d1 < dV ? Avg(aR, bL) : Avg(a, b);
  };
  for (const int level : RunnableCpuLevels()) {
    if (level == 0) continue;
    SCOPED_TRACE(level);
    const Level& fn = all[level - 1];
    // fieldNum 1 with the border copied: rows 0..3 between rows r and r+1,
    // row 4 the source's own; fieldNum 0 over rows 1..4 of the source.
    for (const int fieldNum : {0, 1}) {
      TestPlane dst(w, 5, 0, 0x55);
      // With fieldNum 0 the routine pairs each row with the one before it, so the pointer starts
      // at row 1 to leave row 0 readable above it.
      const uint8_t* from = fieldNum ? src.data() : src.row(1);
      ASSERT_EQ(fn.edge(from, w, dst.data(), w, IppiSize{w, 5}, fieldNum, fieldNum), ippStsNoErr);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < w; ++x) {
          // The source row in the output row's own position; the first and last byte and the
          // border row are copied from it.
          const int own = fieldNum ? y : y + 1;
          const bool border = fieldNum == 1 && y == 4;
          const int want = border || x == 0 || x == w - 1 ? src.at(x, own) : spatial(x, y);
          ASSERT_EQ(dst.at(x, y), want) << "fieldNum " << fieldNum << " row " << y << " byte " << x;
        }
    }
    TestPlane dst(w, 2, 0, 0x55);
    // With a step of three rows each output row takes its own triple: rows 0 to 2 for the first, 3
    // to 5 for the second.
    const uint8_t* rows[3] = {src.row(0), src.row(1), src.row(2)};
    ASSERT_EQ(fn.median(rows, 3 * w, dst.data(), w, IppiSize{w, 2}), ippStsNoErr);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < w; ++x) {
        const int a = src.at(x, 3 * y), c = src.at(x, 3 * y + 1), b = src.at(x, 3 * y + 2);
        ASSERT_EQ(dst.at(x, y), std::max(std::min(a, b), std::min(std::max(a, b), c)));
      }
    // A one-byte destination that must still be 0 after all refused calls.
    uint8_t byte = 0;
    const uint8_t* withNull[3] = {src.row(0), nullptr, src.row(2)};
    EXPECT_EQ(fn.edge(nullptr, w, &byte, w, IppiSize{0, 0}, 0, 0), ippStsNullPtrErr);
    EXPECT_EQ(fn.edge(src.data(), w, &byte, w, IppiSize{0, 1}, 0, 0), ippStsSizeErr);
    EXPECT_EQ(fn.median(rows, w, nullptr, w, IppiSize{1, 1}), ippStsNullPtrErr);
    EXPECT_EQ(fn.median(rows, w, &byte, w, IppiSize{1, 0}), ippStsSizeErr);
    EXPECT_EQ(fn.median(withNull, w, &byte, w, IppiSize{1, 1}), ippStsNullPtrErr);
    EXPECT_EQ(byte, 0);
  }
}

// ---- EffectDeinterlaceBlend -------------------------------------------------------
struct HostFrames {
  // The steps are declared ahead of f and dst because members are initialised in declaration order
  // and both planes are built from them. Widths are in pixels of three bytes.
  int width, height, srcStep, dstStep;
  Frames f;
  TestPlane dst;
  HostFrames(int w, int h, int srcPad, int dstPad)
      : width(w), height(h), srcStep(3 * w + srcPad), dstStep(3 * w + dstPad), f(3 * w, h, srcStep),
        dst(3 * w, h, dstStep, 0x3C) {}
  int32_t Call(const BlendParams* p) { return Call(p, false, false, width, height); }
  int32_t Call(const BlendParams* p, bool nullCur, bool nullDst, int w, int h) {
    // The front end takes the frames newest first, the reverse of Planes(). Swapping them would
    // change which frame supplies the reference byte.
    return EffectDeinterlaceBlend(f.next.data(), nullCur ? nullptr : f.cur.data(), f.prev.data(),
                                  nullDst ? nullptr : dst.data(), w, h, srcStep, dstStep, p);
  }
};

TEST(EffectDeinterlaceBlend, RebuildsTheOddRowsFromThreeFrames) {
  const BlendParams params[] = {{{24, 8}, {1.0, 0.0}}, {{10, 10}, {0.0, 0.0}}, {{0, 0}, {0.0, 1.0}}};
  for (const BlendParams& p : params) {
    HostFrames host(13, 9, 2, 5);
    host.f.Randomize(21, 30);
    const BlendParams copy = p;
    // Working copies for the reference state, so that p is passed to nothing but the call whose
    // effect on it is checked.
    int32_t t[2] = {p.thresholds[0], p.thresholds[1]};
    double c[2] = {p.constants[0], p.constants[1]};
    State* s = nullptr;
    ASSERT_EQ(fk::ippiDeinterlaceBlendInitAlloc_8u_C1.entry[0](IppiSize{39, 9}, t, c, &s), ippStsNoErr);
    const StatePtr state(s);
    // The front end corresponds to refParity 1, keepOdd 0 and copyKept 1. One plane serves every
    // level, so these parameters must be ones for which level 6 arrives at the same bytes.
    const auto expected = Model(host.f, host.dst, 1, 0, 1, *state);
    ForEachCpuLevel([&](int) {
      HostFrames run = host;
      EXPECT_EQ(run.Call(&p), 0);
      EXPECT_EQ(run.dst.Samples(), expected);
      EXPECT_TRUE(run.dst.PaddingIntact());
      EXPECT_EQ(std::memcmp(&copy, &p, sizeof p), 0);
    });
  }
}

TEST(EffectDeinterlaceBlend, HardSwitchAtEqualThresholds) {
  // Motion through the next frame's byte of row 1: bytes x with m = x.
  HostFrames host(8, 3, 0, 0);
  host.f.cur.SetRows({200, 0, 100});
  host.f.prev.SetRows({200, 0, 100});
  host.f.next.SetRows({200, 0, 100});
  for (int x = 0; x < 24; ++x) host.f.next.at(x, 1) = uint8_t(x);
  // Equal thresholds make the constants irrelevant: motion 9 gives the pure median and motion 10
  // the pure estimate, not a 0.3 or 0.6 mix.
  const BlendParams p{{10, 10}, {0.3, 0.6}};
  ForEachCpuLevel([&](int) {
    HostFrames run = host;
    ASSERT_EQ(run.Call(&p), 0);
    for (int x = 0; x < 24; ++x) {
      const bool edge = x == 0 || x == 23;
      // Byte 0 has motion 0 and takes the median like its neighbours, so only byte 23 shows the
      // outer rule with the 200 above it.
      EXPECT_EQ(run.dst.at(x, 1), x <= 9 ? 100 : edge ? 200 : 150) << x;
    }
  });
}

TEST(EffectDeinterlaceBlend, LevelSixUsesItsOwnWeightLine) {
  const BlendParams p{{99, 123}, {0.421875, 0.875}};
  HostFrames host(40, 12, 0, 0);
  host.f.Randomize(33, 255);
  // Indexed by level; the planes of levels that cannot run stay empty and are not compared.
  std::vector<uint8_t> byLevel[7];
  for (const int level : RunnableCpuLevels()) {
    ScopedCpuLevel scoped(level);
    HostFrames run = host;
    ASSERT_EQ(run.Call(&p), 0);
    byLevel[level] = run.dst.Samples();
  }
  const StatePtr plain = MakeState(99, 123, 0.421875, 0.875, 0);
  EXPECT_EQ(byLevel[0], Model(host.f, host.dst, 1, 0, 1, *plain));
  for (const int level : RunnableCpuLevels()) {
    if (level < 6) {
      EXPECT_EQ(byLevel[level], byLevel[0]) << level;
    }
  }
  // The skip ends the test, so it comes after the checks that the lower levels allow.
  if (RunnableCpuLevels().back() < 6) GTEST_SKIP() << "this processor cannot run level 6";
  const StatePtr fused = MakeState(99, 123, 0.421875, 0.875, 6);
  EXPECT_EQ(byLevel[6], Model(host.f, host.dst, 1, 0, 1, *fused));
  // Guards the fixture: if both states gave the same bytes, the check before this one could not
  // tell them apart.
  EXPECT_NE(byLevel[6], byLevel[0]);
}

TEST(EffectDeinterlaceBlend, RefusedCallsReportTheirStatusAndWriteNothing) {
  const BlendParams p{{8, 24}, {0.0, 1.0}};
  // Sizes are passed separately from the real 4x5 buffers. Width 0x40000000 tests the byte count:
  // three times it is 3221225472, more than a signed 32-bit integer holds, and has to be refused
  // instead of wrapping.
  const struct {
    bool nullCur, nullDst, nullParams;
    int width, height;
    int32_t status;
  } cases[] = {
      {true, false, false, 4, 5, ippStsNullPtrErr},   // Blend's status, not Free's 0
      {false, true, false, 4, 5, ippStsNullPtrErr},
      {false, false, true, 4, 5, ippStsNullPtrErr},
      {false, false, false, 0, 5, ippStsSizeErr},     // InitAlloc's status
      {false, false, false, 4, 2, ippStsSizeErr},
      {false, false, false, -1, 5, ippStsSizeErr},
      {false, false, false, 0x40000000, 5, ippStsSizeErr},
      {true, false, false, 0, 5, ippStsSizeErr},      // InitAlloc runs first
  };
  for (const auto& c : cases)
    ForEachCpuLevel([&](int) {
      HostFrames host(4, 5, 1, 1);
      host.f.Randomize(2, 255);
      EXPECT_EQ(host.Call(c.nullParams ? nullptr : &p, c.nullCur, c.nullDst, c.width, c.height), c.status)
          << c.width << "x" << c.height;
      EXPECT_EQ(host.dst.Samples(), std::vector<uint8_t>(size_t(12 * 5), 0x3C));
      EXPECT_TRUE(host.dst.PaddingIntact());
    });
}

}  // namespace
}  // namespace fk::test
