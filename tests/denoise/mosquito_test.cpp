// The mosquito-noise filter: its state, the block filter's kernels, the
// plane filter against a model of its rules at every level, and the
// exported front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "denoise/denoise.h"
#include "denoise/scratch.h"
#include "framekit.h"
#include "support/frames.h"

namespace {

using fk::IppiDenoiseMosquitoState_8u_C1;
using fk::MosquitoBlockRecord;
using fk::test::ForEachCpuLevel;
using fk::test::GuardedBuffer;

constexpr uint8_t kUntouched = 0x77;

// A state made at the current level, released at the end of the scope.
struct State {
  explicit State(IppiSize roi) { status = fk::ippiFilterDenoiseMosquitoInitAlloc_8u_C1(&p, roi); }
  ~State() {
    if (p != nullptr) {
      EXPECT_EQ(fk::ippiFilterDenoiseMosquitoFree_8u_C1(p), 0);
    }
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  const fk::MosquitoBuffers& b() const { return *p->pBuffers; }
  uint8_t Map(int32_t x, int32_t y) const { return b().pEdgeMap[size_t(y + 2) * b().edgeMapStep + x + 2]; }
  IppiDenoiseMosquitoState_8u_C1* p = nullptr;
  IppStatus status;
};

// ---- state -----------------------------------------------------------------------

TEST(DenoiseMosquitoState, LayoutOfOneClearedBlock) {
  struct Case {
    IppiSize roi;
    int32_t records, recordBytes, mapBytes;
  } cases[] = {{{1, 1}, 1, 32, 96}, {{16, 16}, 9, 192, 576}, {{5, 9}, 2, 48, 224}, {{100, 20}, 39, 784, 3024}};
  ForEachCpuLevel([&](int) {
    for (const Case& c : cases) {
      State s(c.roi);
      ASSERT_EQ(s.status, 0);
      const IppiDenoiseMosquitoState_8u_C1& st = *s.p;
      EXPECT_EQ(st.roiSize.width, c.roi.width);
      EXPECT_EQ(st.roiSize.height, c.roi.height);
      const int32_t params[] = {st.blockWidth,         st.blockHeight,        st.edgeBlockThreshold,
                                st.edgeThreshold,      st.textureThreshold,   st.flatThreshold,
                                st.flatRatio,          st.flatCountThreshold, st.strongTemporalThreshold,
                                st.motionCountThreshold, st.motionThreshold,  st.weakTemporalThreshold};
      EXPECT_EQ(std::vector<int32_t>(params, params + 12),
                (std::vector<int32_t>{8, 8, 4, 12, 16, 4, 1, 32, 20, 2, 16, 6}));
      const uintptr_t at = reinterpret_cast<uintptr_t>(s.p), alloc = reinterpret_cast<uintptr_t>(st.pAlloc);
      EXPECT_EQ(at % 16, 0u);
      EXPECT_TRUE(at >= alloc && at < alloc + 16);
      const fk::MosquitoBuffers& b = s.b();
      const auto* base = reinterpret_cast<const uint8_t*>(s.p);
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(st.pBuffers), base + sizeof(IppiDenoiseMosquitoState_8u_C1));
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(b.pRecords),
                reinterpret_cast<const uint8_t*>(st.pBuffers) + sizeof(fk::MosquitoBuffers));
      EXPECT_EQ(b.pEdgeMap - reinterpret_cast<const uint8_t*>(b.pRecords), c.recordBytes);
      EXPECT_EQ(b.pRefWindow - b.pEdgeMap, c.mapBytes);
      EXPECT_EQ(b.pCurWindow - b.pRefWindow, 144);
      EXPECT_EQ(b.pPixelClass - b.pCurWindow, 144);
      EXPECT_EQ(b.edgeMapStep, c.roi.width + 8);
      EXPECT_EQ(b.windowStep, 12);
      EXPECT_EQ(fk::MosquitoStateBytes(c.roi), int64_t(sizeof(IppiDenoiseMosquitoState_8u_C1) + sizeof(fk::MosquitoBuffers) + c.recordBytes + c.mapBytes + 352 + 15));
      // Everything after the descriptor is cleared.
      const uint8_t* first = reinterpret_cast<const uint8_t*>(b.pRecords);
      EXPECT_TRUE(std::all_of(first, static_cast<const uint8_t*>(b.pPixelClass + 64), [](uint8_t v) { return v == 0; }));
      EXPECT_EQ(c.records * 20 <= c.recordBytes, true);
    }
  });
}

TEST(DenoiseMosquitoState, RefusedSizesAndFailedAllocations) {
  auto* const marker = reinterpret_cast<IppiDenoiseMosquitoState_8u_C1*>(uintptr_t(0x4321));
  ForEachCpuLevel([&](int) {
    struct Case {
      IppiSize roi;
      IppStatus expected;
    } cases[] = {{{0, 5}, ippStsSizeErr},
                 {{5, -1}, ippStsSizeErr},
                 {{INT32_MIN, 5}, ippStsSizeErr},
                 {{INT32_MAX, 1}, ippStsMemAllocErr},   // (width + 8) * 9 bytes of map
                 {{46341, 46341}, ippStsMemAllocErr}};  // a map above INT32_MAX bytes
    for (const Case& c : cases) {
      IppiDenoiseMosquitoState_8u_C1* p = marker;
      EXPECT_EQ(fk::ippiFilterDenoiseMosquitoInitAlloc_8u_C1(&p, c.roi), c.expected);
      EXPECT_EQ(p, marker);
      EXPECT_EQ(fk::ippiFilterDenoiseMosquitoInitAlloc_8u_C1(nullptr, c.roi), ippStsNullPtrErr);
    }
    IppiDenoiseMosquitoState_8u_C1* p = marker;
    fk::FailScratchAllocationForTesting(1);
    EXPECT_EQ(fk::ippiFilterDenoiseMosquitoInitAlloc_8u_C1(&p, IppiSize{30, 30}), ippStsMemAllocErr);
    fk::FailScratchAllocationForTesting(0);
    EXPECT_EQ(p, marker);
    EXPECT_EQ(fk::ippiFilterDenoiseMosquitoFree_8u_C1(nullptr), ippStsNullPtrErr);
    IppiDenoiseMosquitoState_8u_C1 empty{};
    EXPECT_EQ(fk::ippiFilterDenoiseMosquitoFree_8u_C1(&empty), ippStsNullPtrErr);
  });
}

// ---- kernels ---------------------------------------------------------------------

// A 12x12 window pair, reference and current, addressed from the centre.
struct Windows {
  uint8_t ref[144], cur[144];
  const uint8_t* Cur(int r, int c) const { return cur + r * 12 + c; }
  const uint8_t* Ref(int r, int c) const { return ref + r * 12 + c; }
};

uint8_t Kth(std::vector<int> v, int k) {
  std::nth_element(v.begin(), v.begin() + (k - 1), v.end());
  return uint8_t(v[size_t(k - 1)]);
}
int At(const uint8_t* p, int r, int c) { return p[r * 12 + c]; }
int Median9(const uint8_t* p, int r, int c) {
  std::vector<int> v;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) v.push_back(At(p, r + i, c + j));
  return Kth(v, 5);
}
int Mean8(const uint8_t* p, int r, int c) {
  int s = 0;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      if (i != 1 || j != 1) s += At(p, r + i, c + j);
  return s >> 3;
}

// The four kernels written out, at a window position (r, c).
uint8_t Smooth(const uint8_t* cur, int r, int c) {
  int s = 8 * At(cur, r, c);
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      if (i != 0 || j != 0) s += At(cur, r + i, c + j);
  return uint8_t(s >> 4);
}
uint8_t SpatialMedian(const uint8_t* cur, int r, int c) {
  std::vector<int> m;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) m.push_back(Median9(cur, r + i, c + j));
  return Kth(m, 5);
}
uint8_t SpatioTemporalMedian(const uint8_t* ref, const uint8_t* cur, int r, int c) {
  std::vector<int> m;
  for (auto [i, j] : {std::pair{-1, -1}, {-1, 1}, {0, 0}, {1, -1}, {1, 1}}) m.push_back(Median9(cur, r + i, c + j));
  for (auto [i, j] : {std::pair{-1, -1}, {-1, 1}, {0, -1}, {0, 0}}) m.push_back(Median9(ref, r + i, c + j));
  return Kth(m, 5);
}
uint8_t MeanMedian(const uint8_t* ref, const uint8_t* cur, int r, int c) {
  std::vector<int> m;
  for (auto [i, j] : {std::pair{-1, -1}, {-1, 1}, {0, 0}, {1, -1}, {1, 1}}) m.push_back(Mean8(cur, r + i, c + j));
  for (auto [i, j] : {std::pair{0, -1}, {0, 0}}) m.push_back(Mean8(ref, r + i, c + j));
  return Kth(m, 4);
}

TEST(DenoiseMosquitoKernels, EqualSamplesGiveThemselves) {
  State s({24, 24});
  ForEachCpuLevel([&](int) {
    for (uint8_t v : {0, 1, 77, 255}) {
      Windows w;
      std::memset(w.ref, v, 144);
      std::memset(w.cur, v, 144);
      const uint8_t* pair[2] = {w.Ref(5, 6), w.Cur(5, 6)};
      EXPECT_EQ(fk::MosquitoSmoothPixel(w.Cur(5, 6), s.p), v);
      EXPECT_EQ(fk::MosquitoSpatialMedian(w.Cur(5, 6), s.p), v);
      EXPECT_EQ(fk::MosquitoSpatioTemporalMedian(pair, s.p), v);
      EXPECT_EQ(fk::MosquitoMeanMedian(pair, s.p), v);
    }
  });
}

TEST(DenoiseMosquitoKernels, RandomWindowsAtEveryCorePosition) {
  State s({24, 24});
  ForEachCpuLevel([&](int level) {
    for (uint32_t seed = 0; seed < 20; ++seed) {
      Windows w;
      fk::test::FillRandom(w.ref, 144, seed * 2 + uint32_t(level) * 100);
      fk::test::FillRandom(w.cur, 144, seed * 2 + 1 + uint32_t(level) * 100);
      if (seed % 2) {  // narrow ranges, where ties are many
        for (auto& v : w.ref) v = uint8_t(100 + v % 4);
        for (auto& v : w.cur) v = uint8_t(100 + v % 5);
      }
      for (int r = 2; r < 10; ++r)
        for (int c = 2; c < 10; ++c) {
          const uint8_t* pair[2] = {w.Ref(r, c), w.Cur(r, c)};
          ASSERT_EQ(fk::MosquitoSmoothPixel(w.Cur(r, c), s.p), Smooth(w.cur, r, c));
          ASSERT_EQ(fk::MosquitoSpatialMedian(w.Cur(r, c), s.p), SpatialMedian(w.cur, r, c));
          ASSERT_EQ(fk::MosquitoSpatioTemporalMedian(pair, s.p), SpatioTemporalMedian(w.ref, w.cur, r, c));
          ASSERT_EQ(fk::MosquitoMeanMedian(pair, s.p), MeanMedian(w.ref, w.cur, r, c));
        }
    }
  });
}

// The reference medians of the spatio-temporal median lie left of the
// sample, not right of it: with four of the five current medians bright, a
// bright reference median at (0, -1) makes the result bright, one at (0, +1)
// does not.
TEST(DenoiseMosquitoKernels, SpatioTemporalSetIsAsymmetric) {
  State s({24, 24});
  ForEachCpuLevel([&](int) {
    for (int side : {-1, 1}) {
      Windows w;
      std::memset(w.cur, 200, 144);
      std::memset(w.ref, 10, 144);
      // A dark plus around (6, 6): its own median dark, its diagonal
      // neighbours' bright.
      for (auto [r, c] : {std::pair{6, 6}, {5, 6}, {7, 6}, {6, 5}, {6, 7}}) w.cur[r * 12 + c] = 10;
      // Rows 6 and 7 bright on one side: only the median at (0, side) of
      // the reference sees six bright samples.
      for (int r = 6; r <= 7; ++r)
        for (int t = 0; t < 3; ++t) w.ref[r * 12 + 6 + side * t] = 200;
      const uint8_t* pair[2] = {w.Ref(6, 6), w.Cur(6, 6)};
      EXPECT_EQ(fk::MosquitoSpatioTemporalMedian(pair, s.p), side < 0 ? 200 : 10) << side;
      EXPECT_EQ(fk::MosquitoSpatioTemporalMedian(pair, s.p), SpatioTemporalMedian(w.ref, w.cur, 6, 6));
    }
  });
}

// ---- block filter ------------------------------------------------------------------

// The block whose core starts at region position (2, 2) of a 24x24 region:
// windows, record and edge map set by hand.
struct OneBlock {
  OneBlock() : s({24, 24}), dst(size_t(24) * 24, kUntouched) {}
  MosquitoBlockRecord& Record() { return s.b().pRecords[fk::MosquitoRecordIndex(2, 2, IppiSize{24, 24})]; }
  uint8_t& Map(int i, int j) { return s.b().pEdgeMap[size_t(i + 4) * s.b().edgeMapStep + j + 4]; }
  void Run(IppiSize roi = {24, 24}) { fk::MosquitoFilterBlocks(dst.data(), 24, 2, 2, s.p, roi); }
  uint8_t Dst(int i, int j) const { return dst[size_t(i + 2) * 24 + j + 2]; }
  const uint8_t* Cur() const { return s.b().pCurWindow; }
  const uint8_t* Ref() const { return s.b().pRefWindow; }
  State s;
  GuardedBuffer dst;
};

TEST(DenoiseMosquitoBlockFilter, BlockThatIsNotFlatIsSmoothedAwayFromEdges) {
  ForEachCpuLevel([](int level) {
    OneBlock b;
    fk::test::FillRandom(b.s.b().pCurWindow, 144, 1 + uint32_t(level));
    fk::test::FillRandom(b.s.b().pRefWindow, 144, 2);
    b.Record() = MosquitoBlockRecord{1, 0, 1, 1, 0};
    b.Map(3, 4) = 2;
    b.Map(2, 4) = 1;
    b.Map(7, 0) = 1;
    b.Run();
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) {
        const bool kept = b.Map(i, j) != 0;
        ASSERT_EQ(b.Dst(i, j), kept ? kUntouched : Smooth(b.Cur(), i + 2, j + 2)) << i << "," << j;
        ASSERT_EQ(b.s.b().pPixelClass[i * 8 + j], 0);
      }
    EXPECT_TRUE(b.dst.Intact());
  });
}

// In a flat block the five-point temporal difference picks the kernel:
// above 20 the sample is kept, 7 to 20 a median (by edgeBlock and moving),
// 6 or less the smoothing.
TEST(DenoiseMosquitoBlockFilter, FlatBlockByTemporalClass) {
  const MosquitoBlockRecord records[] = {{0, 1, 0, 0, 1}, {1, 1, 1, 0, 0}, {0, 1, 1, 0, 0}};
  ForEachCpuLevel([&](int) {
    for (const MosquitoBlockRecord& rec : records) {
      OneBlock b;
      uint8_t* cur = b.s.b().pCurWindow;
      uint8_t* ref = b.s.b().pRefWindow;
      fk::test::FillRandom(cur, 144, 5);
      std::memcpy(ref, cur, 144);
      // Differences of 0..30 at chosen samples: the class of a core sample
      // sums them over itself and its four direct neighbours.
      std::mt19937 gen(7);
      for (int k = 0; k < 40; ++k) {
        const int at = int(gen() % 144);
        ref[at] = uint8_t(std::clamp(int(cur[at]) + int(gen() % 16) - 3, 0, 255));
      }
      b.Record() = rec;
      b.Map(0, 0) = 1;
      b.Run();
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          const int r = i + 2, c = j + 2;
          int d = 0;
          for (auto [u, v] : {std::pair{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}})
            d += std::abs(At(cur, r + u, c + v) - At(ref, r + u, c + v));
          const uint8_t cls = d > 20 ? 2 : d > 6 ? 1 : 0;
          ASSERT_EQ(b.s.b().pPixelClass[i * 8 + j], cls);
          uint8_t expected = kUntouched;
          if (i == 0 && j == 0)
            expected = kUntouched;
          else if (cls == 0)
            expected = Smooth(cur, r, c);
          else if (cls == 1)
            expected = !rec.edgeBlock ? MeanMedian(ref, cur, r, c)
                       : rec.moving   ? SpatialMedian(cur, r, c)
                                      : SpatioTemporalMedian(ref, cur, r, c);
          ASSERT_EQ(b.Dst(i, j), expected) << i << "," << j << " class " << int(cls);
        }
    }
  });
}

// The last two columns and rows of the region are never written.
TEST(DenoiseMosquitoBlockFilter, LastTwoColumnsAndRowsOfTheRegionStay) {
  ForEachCpuLevel([](int) {
    OneBlock b;
    fk::test::FillRandom(b.s.b().pCurWindow, 144, 9);
    b.Record() = MosquitoBlockRecord{0, 0, 1, 0, 0};
    b.Run(IppiSize{10, 9});  // core columns 2..9 and rows 2..9 of a 10x9 region
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) {
        const bool inside = 2 + j + 2 < 10 && 2 + i + 2 < 9;
        ASSERT_EQ(b.Dst(i, j), inside ? Smooth(b.Cur(), i + 2, j + 2) : kUntouched) << i << "," << j;
      }
  });
}

// ---- plane filter ------------------------------------------------------------------

// A reference and a current image sharing one step and a destination with
// its own, in guarded buffers.
struct Images {
  Images(int32_t w, int32_t h, int32_t srcPad = 0, int32_t dstPad = 0)
      : w(w), h(h), step(w + srcPad), dstStep(w + dstPad), ref(size_t(step) * h), cur(size_t(step) * h),
        dst(size_t(dstStep) * h, kUntouched) {}
  uint8_t& Cur(int x, int y) { return cur[size_t(y) * step + x]; }
  uint8_t& Ref(int x, int y) { return ref[size_t(y) * step + x]; }
  uint8_t Dst(int x, int y) const { return dst[size_t(y) * dstStep + x]; }
  // Video-like content: blocks of shading, edges and noise, and a reference
  // that differs a little, in places much.
  void Fill(uint32_t seed) {
    std::mt19937 gen(seed);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int tile = (x / 24 + y / 20 + int(seed)) % 4;
        int v = tile == 0 ? 120 : tile == 1 ? (x % 29 < 14 ? 40 : 210) : tile == 2 ? 60 + (x + y) % 50 : int(gen() % 256);
        v += tile == 0 ? int(gen() % 3) - 1 : int(gen() % 5) - 2;  // flat tiles make flat blocks
        Cur(x, y) = uint8_t(std::clamp(v, 0, 255));
        const int change = gen() % 10 == 0 ? int(gen() % 60) - 30 : int(gen() % 7) - 3;
        Ref(x, y) = uint8_t(std::clamp(v + change, 0, 255));
      }
  }
  IppStatus Run(IppiRect roi, const State& s, bool inPlace = false) {
    const uint8_t* src[2] = {ref.data(), cur.data()};
    return fk::ippiFilterDenoiseMosquito_8u_C1R(src, step, inPlace ? cur.data() : dst.data(),
                                                inPlace ? step : dstStep, IppiSize{w, h}, roi, s.p);
  }
  bool Intact() const { return ref.Intact() && cur.Intact() && dst.Intact(); }
  int32_t w, h, step, dstStep;
  GuardedBuffer ref, cur, dst;
};

// The filter's rules for a region, written out: the records and edge map of
// pass 1, and the destination of pass 2, where of each filtered block the
// first six rows and columns of its core keep their new values.
struct Model {
  struct Block {
    int moving = 0, flat = 0, edgeBlock = 0, textured = 0, neighbours = 0;
  };
  int32_t x0, y0, cols, rows;
  std::vector<Block> blocks;
  std::vector<uint8_t> classes;  // core samples, region coordinates, step roi width + 8
  std::vector<uint8_t> dst;
  int32_t rw, rh;

  Model(Images& im, IppiRect roi) : rw(roi.width), rh(roi.height) {
    const auto origin = [](int32_t p) { return p == 0 ? 0 : p == 1 ? -1 : -2; };
    const auto last = [](int32_t start, int32_t len, int32_t extent) {
      const int32_t d = (len - 12) % 8;
      return d != 0 && start + len + (8 - d) <= extent ? len - 12 + 8 - d : len - 12;
    };
    x0 = origin(roi.x);
    y0 = origin(roi.y);
    cols = (last(roi.x, rw, im.w) - x0) / 8 + 1;
    rows = (last(roi.y, rh, im.h) - y0) / 8 + 1;
    blocks.resize(size_t(cols) * rows);
    classes.assign(size_t(rw + 8) * (rh + 8), 0);
    const auto cur = [&](int x, int y) { return int(im.Cur(roi.x + x, roi.y + y)); };
    const auto ref = [&](int x, int y) { return int(im.Ref(roi.x + x, roi.y + y)); };
    std::vector<bool> edge(classes.size(), false);
    const auto edgeAt = [&](int x, int y) { return edge[size_t(y + 2) * (rw + 8) + x + 2]; };
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < cols; ++k) {
        const int x = x0 + 8 * k, y = y0 + 8 * r;
        int w[12][12];
        int moved = 0;
        for (int i = 0; i < 12; ++i)
          for (int j = 0; j < 12; ++j) w[i][j] = cur(x + j, y + i);
        for (int i = 2; i < 10; ++i)
          for (int j = 2; j < 10; ++j) moved += std::abs(w[i][j] - ref(x + j, y + i)) > 16;
        for (int c = 1; c <= 10; ++c)
          for (int rr = 1; rr <= 10; ++rr) {
            const int sum = w[rr - 1][c - 1] + 2 * w[rr - 1][c] + w[rr - 1][c + 1] + 2 * w[rr][c - 1] + 4 * w[rr][c] +
                            2 * w[rr][c + 1] + w[rr + 1][c - 1] + 2 * w[rr + 1][c] + w[rr + 1][c + 1];
            w[rr][c] = sum >> 4;
          }
        int edges = 0, flats = 0, largest = 0;
        for (int i = 2; i < 10; ++i)
          for (int j = 2; j < 10; ++j) {
            const int gy = w[i + 1][j - 1] + 2 * w[i + 1][j] + w[i + 1][j + 1] - w[i - 1][j - 1] - 2 * w[i - 1][j] - w[i - 1][j + 1];
            const int gx = w[i - 1][j + 1] + 2 * w[i][j + 1] + w[i + 1][j + 1] - w[i - 1][j - 1] - 2 * w[i][j - 1] - w[i + 1][j - 1];
            const int g = std::abs(gy) + std::abs(gx);
            edges += g > 12;
            flats += g < 4;
            largest = std::max(largest, g);
            edge[size_t(y + i + 2) * (rw + 8) + x + j + 2] = g > 12;
          }
        Block& b = blocks[size_t(r) * cols + k];
        b.moving = moved > 2;
        b.edgeBlock = edges > 4;
        b.textured = largest > 16;
        b.flat = flats > 64 - edges - flats && flats > 32;
      }
    // Classes: 2 at an edge, 1 just above or left of an edge of the core.
    const int cx0 = x0 + 2, cy0 = y0 + 2, cx1 = cx0 + 8 * cols, cy1 = cy0 + 8 * rows;
    for (int y = cy0; y < cy1; ++y)
      for (int x = cx0; x < cx1; ++x) {
        const bool right = x + 1 < cx1 && edgeAt(x + 1, y), below = y + 1 < cy1 && edgeAt(x, y + 1);
        classes[size_t(y + 2) * (rw + 8) + x + 2] = edgeAt(x, y) ? 2 : (right || below) ? 1 : 0;
      }
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < cols; ++k) {
        Block& b = blocks[size_t(r) * cols + k];
        if (b.edgeBlock) continue;
        const auto textured = [&](int rr, int kk) { return blocks[size_t(rr) * cols + kk].textured; };
        if (k > 0) b.neighbours += textured(r, k - 1);
        if (k + 1 < cols) b.neighbours += textured(r, k + 1);
        if (r > 0) {
          if (k > 0) b.neighbours += textured(r - 1, k - 1);
          if (k + 1 < cols) b.neighbours += textured(r - 1, k + 1);
          b.neighbours += textured(r - 1, k);
        }
      }
    // Pass 2: the current frame, and new values where they survive.
    dst = im.dst.bytes();
    for (int y = 0; y < rh; ++y)
      for (int x = 0; x < rw; ++x) dst[size_t(roi.y + y) * im.dstStep + roi.x + x] = uint8_t(cur(x, y));
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < cols; ++k) {
        const Block& b = blocks[size_t(r) * cols + k];
        if (!b.edgeBlock && !b.neighbours) continue;
        const int x = x0 + 8 * k, y = y0 + 8 * r;
        uint8_t cw[144], rwin[144];
        for (int i = 0; i < 12; ++i)
          for (int j = 0; j < 12; ++j) {
            cw[i * 12 + j] = uint8_t(cur(x + j, y + i));
            rwin[i * 12 + j] = uint8_t(ref(x + j, y + i));
          }
        for (int i = 0; i < 6; ++i)
          for (int j = 0; j < 6; ++j) {
            const int px = x + 2 + j, py = y + 2 + i;
            if (px + 2 >= rw || py + 2 >= rh || classes[size_t(py + 2) * (rw + 8) + px + 2] != 0) continue;
            int d = 0;
            if (b.flat)
              for (auto [u, v] : {std::pair{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}})
                d += std::abs(At(cw, i + 2 + u, j + 2 + v) - At(rwin, i + 2 + u, j + 2 + v));
            const int cls = d > 20 ? 2 : d > 6 ? 1 : 0;
            if (cls == 2) continue;
            const uint8_t v = cls == 0        ? Smooth(cw, i + 2, j + 2)
                              : !b.edgeBlock  ? MeanMedian(rwin, cw, i + 2, j + 2)
                              : b.moving      ? SpatialMedian(cw, i + 2, j + 2)
                                              : SpatioTemporalMedian(rwin, cw, i + 2, j + 2);
            dst[size_t(roi.y + py) * im.dstStep + roi.x + px] = v;
          }
      }
  }
};

// Records as the state holds them: block (r, k) at its core's record.
MosquitoBlockRecord RecordOf(const State& s, const Model& m, int r, int k) {
  return s.b().pRecords[fk::MosquitoRecordIndex(m.x0 + 8 * k + 2, m.y0 + 8 * r + 2, s.p->roiSize)];
}

void ExpectModel(Images& im, IppiRect roi, const State& s, const char* what) {
  const Model m(im, roi);
  ASSERT_EQ(im.dst.bytes(), m.dst) << what;
  for (int r = 0; r < m.rows; ++r)
    for (int k = 0; k < m.cols; ++k) {
      const MosquitoBlockRecord rec = RecordOf(s, m, r, k);
      const Model::Block& b = m.blocks[size_t(r) * m.cols + k];
      ASSERT_EQ((std::array{rec.moving, rec.flat, rec.edgeBlock, rec.textured, rec.texturedNeighbours}),
                (std::array{b.moving, b.flat, b.edgeBlock, b.textured, b.neighbours}))
          << what << " block " << r << "," << k;
    }
  for (int y = m.y0 + 2; y < m.y0 + 2 + 8 * m.rows; ++y)
    for (int x = m.x0 + 2; x < m.x0 + 2 + 8 * m.cols; ++x)
      ASSERT_EQ(s.Map(x, y), m.classes[size_t(y + 2) * (roi.width + 8) + x + 2]) << what << " map " << x << "," << y;
}

TEST(DenoiseMosquitoFilter, RefusedCallsWriteNothing) {
  ForEachCpuLevel([](int) {
    Images im(30, 30);
    im.Fill(1);
    State s({24, 24}), narrow({19, 24}), low({24, 19}), eleven({11, 24}), five({5, 24}), low11({24, 11});
    const uint8_t* src[2] = {im.ref.data(), im.cur.data()};
    const uint8_t* noRef[2] = {nullptr, im.cur.data()};
    const uint8_t* noCur[2] = {im.ref.data(), nullptr};
    IppiDenoiseMosquitoState_8u_C1 noBuffers = *s.p;
    noBuffers.pBuffers = nullptr;
    IppiDenoiseMosquitoState_8u_C1 emptyState = *s.p;
    emptyState.roiSize = IppiSize{0, 24};
    const IppiSize size{30, 30};
    struct Case {
      const char* what;
      IppStatus expected;
      const uint8_t* const* src;
      uint8_t* dst;
      IppiSize size;
      IppiRect roi;
      IppiDenoiseMosquitoState_8u_C1* state;
    } cases[] = {
        {"null state", ippStsNullPtrErr, src, im.dst.data(), size, {0, 0, 24, 24}, nullptr},
        {"no buffers", ippStsNullPtrErr, src, im.dst.data(), size, {0, 0, 24, 24}, &noBuffers},
        {"null sources", ippStsNullPtrErr, nullptr, im.dst.data(), size, {0, 0, 24, 24}, s.p},
        {"null reference", ippStsNullPtrErr, noRef, im.dst.data(), size, {0, 0, 24, 24}, s.p},
        {"null current", ippStsNullPtrErr, noCur, im.dst.data(), size, {0, 0, 24, 24}, s.p},
        {"null destination", ippStsNullPtrErr, src, nullptr, size, {0, 0, 24, 24}, s.p},
        {"empty state", ippStsSizeErr, src, im.dst.data(), size, {0, 0, 0, 24}, &emptyState},
        {"past the right edge", ippStsSizeErr, src, im.dst.data(), size, {7, 0, 24, 24}, s.p},
        {"past the bottom edge", ippStsSizeErr, src, im.dst.data(), size, {0, 7, 24, 24}, s.p},
        {"left of the image", ippStsSizeErr, src, im.dst.data(), size, {-1, 0, 24, 24}, s.p},
        {"above the image", ippStsSizeErr, src, im.dst.data(), size, {0, -2, 24, 24}, s.p},
        {"far past the edge", ippStsSizeErr, src, im.dst.data(), size, {INT32_MAX, 0, 24, 24}, s.p},
        {"another size", ippStsSizeErr, src, im.dst.data(), size, {0, 0, 24, 23}, s.p},
        {"19 wide at the right edge", ippStsErr, src, im.dst.data(), IppiSize{19, 30}, {0, 0, 19, 24}, narrow.p},
        {"19 high at the bottom edge", ippStsErr, src, im.dst.data(), IppiSize{30, 19}, {0, 0, 24, 19}, low.p},
        {"11 wide with room", ippStsErr, src, im.dst.data(), size, {0, 0, 11, 24}, eleven.p},
        {"5 wide with room", ippStsErr, src, im.dst.data(), size, {2, 0, 5, 24}, five.p},
        {"11 high with room", ippStsErr, src, im.dst.data(), size, {0, 3, 24, 11}, low11.p},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(fk::ippiFilterDenoiseMosquito_8u_C1R(c.src, im.step, c.dst, im.dstStep, c.size, c.roi, c.state),
                c.expected)
          << c.what;
      EXPECT_EQ(im.dst.bytes(), std::vector<uint8_t>(im.dst.size(), kUntouched)) << c.what;
    }
    // A region that starts further in needs fewer samples: 18 from column 2.
    State inner({18, 24});
    EXPECT_EQ(fk::ippiFilterDenoiseMosquito_8u_C1R(src, im.step, im.dst.data(), im.dstStep, IppiSize{20, 30},
                                                   IppiRect{2, 0, 18, 24}, inner.p),
              0);
    State inner17({17, 24});
    EXPECT_EQ(fk::ippiFilterDenoiseMosquito_8u_C1R(src, im.step, im.dst.data(), im.dstStep, IppiSize{19, 30},
                                                   IppiRect{2, 0, 17, 24}, inner17.p),
              ippStsErr);
  });
}

// A 20x20 image: two block columns and rows with cores at 2..9 and 10..17;
// the outer two columns and rows are copies.
TEST(DenoiseMosquitoFilter, TwentyByTwenty) {
  ForEachCpuLevel([](int) {
    for (uint32_t seed = 0; seed < 6; ++seed) {
      Images im(20, 20, 3, 1);
      im.Fill(seed);
      State s({20, 20});
      ASSERT_EQ(im.Run({0, 0, 20, 20}, s), 0);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
          if (x < 2 || y < 2 || x > 17 || y > 17) {
            ASSERT_EQ(im.Dst(x, y), im.Cur(x, y));
          }
      ExpectModel(im, {0, 0, 20, 20}, s, "20x20");
      ASSERT_TRUE(im.Intact());
    }
  });
}

TEST(DenoiseMosquitoFilter, EqualUniformFramesStay) {
  ForEachCpuLevel([](int) {
    Images im(45, 33, 2, 0);
    std::memset(im.cur.data(), 90, im.cur.size());
    std::memset(im.ref.data(), 90, im.ref.size());
    State s({45, 33});
    ASSERT_EQ(im.Run({0, 0, 45, 33}, s), 0);
    for (int y = 0; y < 33; ++y)
      for (int x = 0; x < 45; ++x) ASSERT_EQ(im.Dst(x, y), 90);
    const int blocks = 5 * 3;  // (45 - 12) / 8 + 1, (33 - 12) / 8 + 1
    for (int i = 0; i < blocks; ++i) {
      const MosquitoBlockRecord& rec = s.b().pRecords[i / 5 * fk::MosquitoRecordColumns(45) + i % 5];
      EXPECT_EQ((std::array{rec.moving, rec.flat, rec.edgeBlock, rec.textured, rec.texturedNeighbours}),
                (std::array{0, 1, 0, 0, 0}));
    }
  });
}

// Flat, edge and textured blocks: a uniform block is flat; a sharp step
// makes an edge block; a block of noise is textured and not flat, and three
// changed samples make a block moving where two do not.
TEST(DenoiseMosquitoFilter, BlockClassification) {
  ForEachCpuLevel([](int) {
    Images im(36, 20);
    std::mt19937 gen(3);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 36; ++x) {
        // Cores at columns 2, 10, 18 and 26; the first window (0..11) uniform,
        // a step in the second, noise in the third.
        im.Cur(x, y) = uint8_t(x < 14 ? 100 : x < 16 ? 220 : x < 28 ? gen() % 256 : 100);
        im.Ref(x, y) = im.Cur(x, y);
      }
    for (int i = 0; i < 3; ++i) im.Ref(28 + i, 4) = 160;  // block 3 of row 0: three samples changed
    for (int i = 0; i < 2; ++i) im.Ref(3 + i, 12) = 160;  // block 0 of row 1: two
    State s({36, 20});
    ASSERT_EQ(im.Run({0, 0, 36, 20}, s), 0);
    ExpectModel(im, {0, 0, 36, 20}, s, "classification");
    const auto rec = [&](int r, int k) { return s.b().pRecords[r * fk::MosquitoRecordColumns(36) + k]; };
    EXPECT_EQ(rec(0, 0).flat, 1);
    EXPECT_EQ(rec(0, 0).edgeBlock, 0);
    EXPECT_EQ(rec(0, 1).edgeBlock, 1);
    EXPECT_EQ(rec(0, 1).textured, 1);
    EXPECT_EQ(rec(0, 2).textured, 1);
    EXPECT_EQ(rec(0, 2).flat, 0);
    EXPECT_EQ(rec(0, 3).moving, 1);
    EXPECT_EQ(rec(1, 0).moving, 0);
    // A flat block beside a textured one is filtered; the uniform one at the
    // left keeps its samples since its smoothing gives them back.
    EXPECT_GT(rec(0, 0).texturedNeighbours, 0);
  });
}

// Regions at the image's edges and inside it, with and without room for a
// last window past the region, and the records of grids wider than
// width div 8 blocks: every level against the model.
TEST(DenoiseMosquitoFilter, RegionsAgainstTheModel) {
  struct Case {
    int32_t w, h;
    IppiRect roi;
  } cases[] = {{20, 20, {0, 0, 20, 20}},  {24, 20, {0, 0, 24, 20}},   {29, 31, {0, 0, 29, 31}},
               {40, 30, {1, 1, 30, 25}},  {60, 40, {2, 3, 45, 30}},   {50, 40, {0, 0, 37, 29}},
               {64, 36, {0, 0, 61, 36}},  {30, 30, {2, 2, 13, 13}},   {40, 40, {0, 0, 13, 14}},
               {150, 44, {0, 0, 150, 44}}, {200, 30, {3, 2, 190, 27}}, {301, 60, {0, 0, 301, 60}}};
  int flatFiltered = 0;
  ForEachCpuLevel([&](int) {
    uint32_t seed = 0;
    for (const Case& c : cases) {
      Images im(c.w, c.h, int32_t(seed % 3), int32_t(seed % 4));
      im.Fill(++seed);
      State s({c.roi.width, c.roi.height});
      const IppStatus status = im.Run(c.roi, s);
      ASSERT_EQ(status, 0) << c.w << "x" << c.h;
      ExpectModel(im, c.roi, s, "region");
      ASSERT_TRUE(im.Intact());
      const Model m(im, c.roi);
      for (const Model::Block& b : m.blocks) flatFiltered += b.flat && (b.edgeBlock || b.neighbours);
    }
  });
  EXPECT_GT(flatFiltered, 0);  // the medians were reached
}

// Random sequences: every level gives the base level's bytes, also in
// place, where the blocks read the samples earlier blocks wrote.
TEST(DenoiseMosquitoFilter, EveryLevelGivesTheBaselineBytes) {
  const IppiSize sizes[] = {{20, 20}, {21, 27}, {27, 21}, {52, 36}, {133, 20}, {260, 45}, {1000, 24}};
  for (IppiSize size : sizes)
    for (bool inPlace : {false, true})
      for (uint32_t seed : {1u, 2u}) {
        std::vector<uint8_t> baseDst, baseCur, baseMap;
        ForEachCpuLevel([&](int level) {
          Images im(size.width + 3, size.height + 2, 1, 2);
          im.Fill(seed + uint32_t(size.width));
          State s(size);
          ASSERT_EQ(im.Run({1, 2, size.width, size.height}, s, inPlace), 0);
          const std::vector<uint8_t> map(s.b().pEdgeMap, s.b().pEdgeMap + size_t(size.width + 8) * (size.height + 8));
          if (level == 0) {
            baseDst = im.dst.bytes();
            baseCur = im.cur.bytes();
            baseMap = map;
            return;
          }
          ASSERT_EQ(im.dst.bytes(), baseDst) << size.width << "x" << size.height << (inPlace ? " in place" : "");
          ASSERT_EQ(im.cur.bytes(), baseCur);
          ASSERT_EQ(map, baseMap);
        });
      }
}

// Images in buffers of exactly their size, so that the sanitizer build sees
// any read past them: windows that reach left of, above, right of and below
// the region wherever the image has room.
TEST(DenoiseMosquitoFilter, RegionsInExactBuffers) {
  struct Case {
    int32_t w, h;
    IppiRect roi;
  } cases[] = {{20, 20, {0, 0, 20, 20}}, {22, 22, {2, 2, 13, 13}}, {21, 21, {1, 1, 13, 13}}, {44, 30, {3, 2, 37, 21}},
               {45, 29, {0, 0, 37, 21}}, {300, 40, {1, 2, 293, 37}}, {200, 24, {0, 0, 200, 24}}};
  ForEachCpuLevel([&](int) {
    for (const Case& c : cases)
      for (bool inPlace : {false, true}) {
        const size_t n = size_t(c.w) * c.h;
        const std::vector<uint8_t> ref = fk::test::RandomBytes(n, uint32_t(c.w));
        std::vector<uint8_t> cur = fk::test::RandomBytes(n, uint32_t(c.h)), dst(n);
        const uint8_t* src[2] = {ref.data(), cur.data()};
        State s({c.roi.width, c.roi.height});
        ASSERT_EQ(fk::ippiFilterDenoiseMosquito_8u_C1R(src, c.w, inPlace ? cur.data() : dst.data(), c.w,
                                                       IppiSize{c.w, c.h}, c.roi, s.p),
                  0)
            << c.w << "x" << c.h;
      }
  });
}

// One state serves many calls; what a call leaves in it does not change the
// next call's results.
TEST(DenoiseMosquitoFilter, StateCarriesNothingBetweenCalls) {
  ForEachCpuLevel([](int) {
    State s({40, 30});
    Images a(48, 34), b(48, 34);
    a.Fill(4);
    b.Fill(5);
    ASSERT_EQ(a.Run({0, 0, 40, 30}, s), 0);
    ASSERT_EQ(b.Run({2, 2, 40, 30}, s), 0);  // another grid
    ASSERT_EQ(b.Run({0, 0, 40, 30}, s), 0);
    ExpectModel(b, {0, 0, 40, 30}, s, "second call");
  });
}

// ---- front end ---------------------------------------------------------------------

struct RgbImages {
  RgbImages(int32_t w, int32_t h, int32_t srcPad = 0, int32_t dstPad = 0) : im(3 * w, h, srcPad, dstPad), w(w), h(h) {}
  IppStatus Run() {
    return EffectDenoiseMosquito(im.cur.data(), im.ref.data(), nullptr, im.dst.data(), w, h, im.step, im.dstStep);
  }
  Images im;
  int32_t w, h;
};

// The front end filters the whole plane of 3*width samples with the
// caller's steps into the destination; the sources stay.
TEST(DenoiseMosquitoFrontEnd, FiltersTheWholePlane) {
  struct Size {
    int32_t w, h, srcPad, dstPad;
  } sizes[] = {{7, 20, 0, 0}, {8, 20, 1, 0}, {9, 21, 0, 3}, {11, 33, 2, 2}, {13, 25, 0, 0}, {40, 24, 5, 1}};
  ForEachCpuLevel([&](int) {
    for (const Size& s : sizes) {
      RgbImages f(s.w, s.h, s.srcPad, s.dstPad);
      f.im.Fill(uint32_t(s.w + s.h));
      const std::vector<uint8_t> cur = f.im.cur.bytes(), ref = f.im.ref.bytes();
      ASSERT_EQ(f.Run(), 0);
      EXPECT_EQ(f.im.cur.bytes(), cur);
      EXPECT_EQ(f.im.ref.bytes(), ref);
      State st({3 * s.w, s.h});
      const Model m(f.im, {0, 0, 3 * s.w, s.h});
      ASSERT_EQ(f.im.dst.bytes(), m.dst) << s.w << "x" << s.h;
      ASSERT_TRUE(f.im.Intact());
    }
  });
}

// Width 8, height 20: a 24x20 plane with two block columns, the right one
// without a block right of it.
TEST(DenoiseMosquitoFrontEnd, TwoBlockColumnsOfAWidth8Frame) {
  ForEachCpuLevel([](int) {
    RgbImages f(8, 20);
    f.im.Fill(7);
    ASSERT_EQ(f.Run(), 0);
    const Model m(f.im, {0, 0, 24, 20});
    EXPECT_EQ(m.cols, 2);
    EXPECT_EQ(f.im.dst.bytes(), m.dst);
  });
}

TEST(DenoiseMosquitoFrontEnd, RefusedCallsLeaveTheDestination) {
  RgbImages f(8, 20);
  f.im.Fill(2);
  const std::vector<uint8_t> untouched(f.im.dst.size(), kUntouched);
  const auto check = [&](IppStatus got, IppStatus expected, const char* what) {
    EXPECT_EQ(got, expected) << what;
    EXPECT_EQ(f.im.dst.bytes(), untouched) << what;
  };
  const uint8_t *c = f.im.cur.data(), *p = f.im.ref.data();
  uint8_t* d = f.im.dst.data();
  check(EffectDenoiseMosquito(c, p, nullptr, d, 6, 20, 24, 24), ippStsErr, "width 6");
  check(EffectDenoiseMosquito(c, p, nullptr, d, 8, 19, 24, 24), ippStsErr, "height 19");
  check(EffectDenoiseMosquito(nullptr, p, nullptr, d, 8, 20, 24, 24), ippStsNullPtrErr, "null current");
  check(EffectDenoiseMosquito(c, nullptr, nullptr, d, 0, 20, 24, 24), ippStsNullPtrErr, "null previous, width 0");
  check(EffectDenoiseMosquito(c, p, nullptr, nullptr, 8, 20, 24, 24), ippStsNullPtrErr, "null destination");
  for (int32_t w : {0, -1, INT32_MIN, INT32_MAX}) check(EffectDenoiseMosquito(c, p, nullptr, d, w, 20, 24, 24), ippStsSizeErr, "width");
  for (int32_t h : {0, -1, INT32_MIN}) check(EffectDenoiseMosquito(c, p, nullptr, d, 8, h, 24, 24), ippStsSizeErr, "height");
  check(EffectDenoiseMosquito(c, p, nullptr, d, 8, INT32_MAX, 24, 24), ippStsMemAllocErr, "a state above INT32_MAX bytes");
  fk::FailScratchAllocationForTesting(1);
  check(f.Run(), ippStsMemAllocErr, "refused allocation");
  fk::FailScratchAllocationForTesting(0);
}

// Frames in buffers of exactly their size, for the sanitizer build; the
// level's results agree with the base level's.
TEST(DenoiseMosquitoFrontEnd, FramesInExactBuffersAtEveryLevel) {
  for (int32_t w : {6, 7, 8, 11, 16, 23})
    for (int32_t h : {19, 20, 21, 28, 37}) {
      const size_t n = size_t(3) * w * h;
      const std::vector<uint8_t> cur = fk::test::RandomBytes(n, uint32_t(w * h)), prev = fk::test::RandomBytes(n, 1);
      std::vector<uint8_t> baseline;
      ForEachCpuLevel([&](int level) {
        std::vector<uint8_t> dst(n, kUntouched);
        const IppStatus status = EffectDenoiseMosquito(cur.data(), prev.data(), nullptr, dst.data(), w, h, 3 * w, 3 * w);
        ASSERT_EQ(status, w < 7 || h < 20 ? ippStsErr : 0);
        if (level == 0)
          baseline = dst;
        else
          ASSERT_EQ(dst, baseline) << w << "x" << h;
      });
    }
}

}  // namespace
