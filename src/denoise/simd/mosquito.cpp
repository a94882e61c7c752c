// The mosquito-noise filter, compiled once per target: the state's InitAlloc,
// the block filter with its kernels, and the plane filter.
//
// The portable filter works block by block through the state's 12x12
// windows, as the base build does for every call. The vector builds give
// its bytes by another road when the destination lies apart from both
// sources and a block row holds at least one register of blocks:
//  - pass 1 holds the windows of a register of blocks at once, one block per
//    16-bit lane, so that the in-place smoothing (whose every sample reads
//    the samples smoothed before it), the gradients and the counts run for
//    all of them together; the edge map gets 2 or 0 per core sample, and a
//    sweep then gives each core sample its class (1 beside an edge);
//  - pass 2 copies the region once, since every window copy and remainder
//    copy takes the current frame's samples; of a filtered block only the
//    first six rows and columns of its core survive the copies of the
//    blocks after it, so those are smoothed row by row over the whole plane
//    for the blocks that are not flat (whose samples are all of class 0),
//    and the flat blocks go through the block filter.
#include <algorithm>
#include <cstring>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "denoise/denoise.h"
#include "denoise/overlap.h"
#include "denoise/scratch.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

namespace {

using fk::IppiDenoiseMosquitoState_8u_C1;
using fk::MosquitoBlockRecord;
using fk::MosquitoBuffers;
using fk::Row;

constexpr int32_t kWindow = fk::kMosquitoWindow;

// ---- kernels -----------------------------------------------------------------------

// The k-th smallest (from 1) of the values, by insertion sort.
template <int N>
inline uint8_t KthSmallest(uint8_t (&v)[N], int k) {
  for (int i = 1; i < N; ++i) {
    const uint8_t x = v[i];
    int j = i;
    for (; j > 0 && v[j - 1] > x; --j) v[j] = v[j - 1];
    v[j] = x;
  }
  return v[k - 1];
}

// The median of the 3x3 neighbourhood centred at p.
inline uint8_t Median3x3(const uint8_t* p, int32_t step) {
  uint8_t v[9];
  int n = 0;
  for (int r = -1; r <= 1; ++r)
    for (int c = -1; c <= 1; ++c) v[n++] = p[r * step + c];
  return KthSmallest(v, 5);
}

// The 3x3 neighbourhood centred at p without its lower-right sample, over 8.
inline uint8_t Mean8(const uint8_t* p, int32_t step) {
  int sum = -p[step + 1];
  for (int r = -1; r <= 1; ++r)
    for (int c = -1; c <= 1; ++c) sum += p[r * step + c];
  return uint8_t(sum >> 3);
}

// ---- the plane -------------------------------------------------------------------

// The images of one call, addressed in region coordinates.
struct Planes {
  const uint8_t* ref;
  const uint8_t* cur;
  int32_t srcStep;
  uint8_t* dst;
  int32_t dstStep;
  IppiRect roi;

  const uint8_t* Cur(int32_t x, int32_t y) const { return Row(cur, srcStep, roi.y + y) + roi.x + x; }
  const uint8_t* Ref(int32_t x, int32_t y) const { return Row(ref, srcStep, roi.y + y) + roi.x + x; }
  uint8_t* Dst(int32_t x, int32_t y) const { return Row(dst, dstStep, roi.y + y) + roi.x + x; }
};

// The window origins: from x0 (0, -1 or -2, as far left of the region as the
// image allows, up to two) in steps of 8 while at most lastX, which keeps
// every window inside the image; the same downwards.
struct Grid {
  int32_t x0, y0, lastX, lastY;
  int32_t cols, rows;  // block columns and rows
  int32_t stride;      // records per row of the record array
};

int32_t Origin(int32_t start) { return start == 0 ? 0 : start == 1 ? -1 : -2; }

// The largest origin: the last whole window inside the region, or one step
// further where the image has room for it past the region's end.
int32_t LastOrigin(int32_t start, int32_t length, int32_t extent) {
  const int32_t d = (length - kWindow) % 8;
  return d != 0 && int64_t(start) + length + (8 - d) <= extent ? length - kWindow + 8 - d : length - kWindow;
}

Grid GridOf(IppiSize size, IppiRect roi) {
  Grid g;
  g.x0 = Origin(roi.x);
  g.y0 = Origin(roi.y);
  g.lastX = LastOrigin(roi.x, roi.width, size.width);
  g.lastY = LastOrigin(roi.y, roi.height, size.height);
  g.cols = g.lastX >= g.x0 ? (g.lastX - g.x0) / 8 + 1 : 0;
  g.rows = g.lastY >= g.y0 ? (g.lastY - g.y0) / 8 + 1 : 0;
  g.stride = fk::MosquitoRecordColumns(roi.width);
  return g;
}

// The edge map's byte of region position (x, y).
inline uint8_t* MapAt(const MosquitoBuffers& b, int32_t x, int32_t y) {
  return b.pEdgeMap + int64_t(y + 2) * b.edgeMapStep + (x + 2);
}

// A block's flags from its counts, as a record keeps them.
void SetFlags(MosquitoBlockRecord& rec, const IppiDenoiseMosquitoState_8u_C1& s, int32_t moved, int32_t edges,
              int32_t flats, int32_t largest) {
  rec.moving = moved > s.motionCountThreshold;
  rec.edgeBlock = edges > s.edgeBlockThreshold;
  rec.textured = largest > s.textureThreshold;
  rec.flat = flats > int64_t(s.flatRatio) * (64 - edges - flats) && flats > s.flatCountThreshold;
}

// ---- pass 1, block by block ----------------------------------------------------------

void CopyWindows(const Planes& f, const MosquitoBuffers& b, int32_t x, int32_t y) {
  const IppiSize window{kWindow, kWindow};
  ippiCopy_8u_C1R(f.Cur(x, y), f.srcStep, b.pCurWindow, b.windowStep, window);
  ippiCopy_8u_C1R(f.Ref(x, y), f.srcStep, b.pRefWindow, b.windowStep, window);
}

// The 1 2 1 / 2 4 2 / 1 2 1 smoothing in place, column by column and down
// each column, every sum reading the samples already replaced.
void SmoothWindowInPlace(uint8_t* w, int32_t s) {
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r) {
      const uint8_t* a = w + r * s + c;
      const int sum = a[0] + 2 * a[1] + a[2] + 2 * a[s] + 4 * a[s + 1] + 2 * a[s + 2] + a[2 * s] +
                      2 * a[2 * s + 1] + a[2 * s + 2];
      w[(r + 1) * s + c + 1] = uint8_t(sum >> 4);
    }
}

// The Sobel magnitude |Gy| + |Gx| at q.
inline int Gradient(const uint8_t* q, int32_t s) {
  const int gy = (q[s - 1] + 2 * q[s] + q[s + 1]) - (q[-s - 1] + 2 * q[-s] + q[-s + 1]);
  const int gx = (q[-s + 1] + 2 * q[1] + q[s + 1]) - (q[-s - 1] + 2 * q[-1] + q[s - 1]);
  return (gy < 0 ? -gy : gy) + (gx < 0 ? -gx : gx);
}

void PassOneBlock(const Planes& f, IppiDenoiseMosquitoState_8u_C1& s, int32_t x, int32_t y) {
  const MosquitoBuffers& b = *s.pBuffers;
  const int32_t ws = b.windowStep;
  MosquitoBlockRecord& rec = b.pRecords[fk::MosquitoRecordIndex(x + 2, y + 2, s.roiSize)];
  CopyWindows(f, b, x, y);
  int32_t moved = 0;
  for (int i = 2; i < 10; ++i)
    for (int j = 2; j < 10; ++j) {
      const int d = b.pCurWindow[i * ws + j] - b.pRefWindow[i * ws + j];
      moved += (d < 0 ? -d : d) > s.motionThreshold;
    }
  SmoothWindowInPlace(b.pCurWindow, ws);
  int32_t edges = 0, flats = 0, largest = 0;
  bool edge[8][8];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const int g = Gradient(b.pCurWindow + (i + 2) * ws + j + 2, ws);
      edge[i][j] = g > s.edgeThreshold;
      edges += edge[i][j];
      flats += g < s.flatThreshold;
      largest = std::max(largest, g);
    }
  // Column by column, each from the top: an edge sample marks the samples
  // above it and left of it, which no later visit clears.
  const int32_t step = b.edgeMapStep;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) {
      uint8_t* m = MapAt(b, x + 2 + j, y + 2 + i);
      if (!edge[i][j]) {
        *m = 0;
        continue;
      }
      *m = 2;
      if (m[-step] == 0) m[-step] = 1;
      if (m[-1] == 0) m[-1] = 1;
    }
  SetFlags(rec, s, moved, edges, flats, largest);
}

// ---- pass 2 ---------------------------------------------------------------------------

// The textured flags of the blocks left, right, above-left, above and
// above-right, for a block without edges.
void CountTexturedNeighbours(const Grid& g, MosquitoBlockRecord* records, int32_t r, int32_t k) {
  MosquitoBlockRecord& rec = records[r * g.stride + k];
  rec.texturedNeighbours = 0;
  if (rec.edgeBlock) return;
  const auto textured = [&](int32_t rr, int32_t kk) { return records[rr * g.stride + kk].textured; };
  const bool hasLeft = k > 0, hasRight = k + 1 < g.cols;
  if (hasLeft) rec.texturedNeighbours += textured(r, k - 1);
  if (hasRight) rec.texturedNeighbours += textured(r, k + 1);
  if (r > 0) {
    if (hasLeft) rec.texturedNeighbours += textured(r - 1, k - 1);
    if (hasRight) rec.texturedNeighbours += textured(r - 1, k + 1);
    rec.texturedNeighbours += textured(r - 1, k);
  }
}

inline bool Filtered(const MosquitoBlockRecord& rec) { return rec.edgeBlock != 0 || rec.texturedNeighbours != 0; }

// Columns x0..x1-1 of rows y0..y1-1 of the current frame into the destination.
void CopyArea(const Planes& f, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  if (x1 > x0 && y1 > y0)
    ippiCopy_8u_C1R(f.Cur(x0, y0), f.srcStep, f.Dst(x0, y0), f.dstStep, IppiSize{x1 - x0, y1 - y0});
}

void FilterPortable(const Planes& f, const Grid& g, IppiDenoiseMosquitoState_8u_C1& s) {
  const MosquitoBuffers& b = *s.pBuffers;
  const int32_t rw = f.roi.width, rh = f.roi.height;
  for (int32_t r = 0; r < g.rows; ++r)
    for (int32_t k = 0; k < g.cols; ++k) PassOneBlock(f, s, g.x0 + 8 * k, g.y0 + 8 * r);
  for (int32_t r = 0; r < g.rows; ++r)
    for (int32_t k = 0; k < g.cols; ++k) {
      const int32_t x = g.x0 + 8 * k, y = g.y0 + 8 * r;
      CopyWindows(f, b, x, y);
      CountTexturedNeighbours(g, b.pRecords, r, k);
      CopyArea(f, std::max(x, 0), std::min(x + kWindow, rw), std::max(y, 0), std::min(y + kWindow, rh));
      if (Filtered(b.pRecords[r * g.stride + k])) MosquitoFilterBlocks(f.Dst(x, y), f.dstStep, x + 2, y + 2, &s, s.roiSize);
    }
  const int32_t yEnd = g.y0 + 8 * g.rows, xEnd = g.x0 + 8 * g.cols;
  CopyArea(f, 0, rw, yEnd, rh);
  if (yEnd > 0) CopyArea(f, xEnd, rw, 0, yEnd);
}

#if FK_SIMD_LEVEL != FK_TARGET_BASE
// ---- pass 1, a register of blocks at a time ------------------------------------------------

// The low 8 bytes of eight registers (in each 128-bit lane) as the rows of
// an 8x8 matrix, transposed: out[k] holds its rows 2k and 2k + 1.
template <typename V>
inline void Transpose8x8(const V (&rows)[8], V (&out)[4]) {
  const V a0 = UnpackLo8(rows[0], rows[1]), a1 = UnpackLo8(rows[2], rows[3]);
  const V a2 = UnpackLo8(rows[4], rows[5]), a3 = UnpackLo8(rows[6], rows[7]);
  const V b0 = UnpackLo16(a0, a1), b1 = UnpackHi16(a0, a1), b2 = UnpackLo16(a2, a3), b3 = UnpackHi16(a2, a3);
  out[0] = UnpackLo32(b0, b2);
  out[1] = UnpackHi32(b0, b2);
  out[2] = UnpackLo32(b1, b3);
  out[3] = UnpackHi32(b1, b3);
}

// Blocks per register: one per 16-bit lane, eight in each 128-bit lane.
template <typename V>
inline constexpr int32_t kLanes = int32_t(sizeof(V) / 2);

// Samples p[8l + c], c = 0..7, of the register's blocks l (8 bytes apart),
// as eight registers of 16-bit lanes.
template <typename V>
inline void BlockColumns(const uint8_t* p, V (&out)[8]) {
  constexpr int32_t half = kLanes<V> > 8 ? 64 : 0;  // the upper 128-bit lane's blocks
  V rows[8], t[4];
  for (int l = 0; l < 8; ++l) rows[l] = LoadLanes64(p + 8 * l, p + half + 8 * l, V{});
  Transpose8x8(rows, t);
  for (int k = 0; k < 4; ++k) {
    out[2 * k] = WidenLo(t[k]);
    out[2 * k + 1] = WidenHi(t[k]);
  }
}

template <typename V>
inline V Splat16Saturated(int32_t v) {
  return Splat16(V{}, std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// The blocks of a register whose windows start at region position (x, y),
// 8 samples apart: their records and the edge map's 2 or 0 for their core
// samples.
template <typename V>
void PassOneRegister(const Planes& f, IppiDenoiseMosquitoState_8u_C1& s, int32_t x, int32_t y) {
  const MosquitoBuffers& b = *s.pBuffers;
  V w[kWindow][kWindow];
  V ref[8][8];
  for (int r = 0; r < kWindow; ++r) {
    V c[8];
    BlockColumns(f.Cur(x, y + r), c);
    for (int j = 0; j < 8; ++j) w[r][j] = c[j];
    BlockColumns(f.Cur(x + 4, y + r), c);
    for (int j = 8; j < kWindow; ++j) w[r][j] = c[j - 4];
  }
  for (int i = 0; i < 8; ++i) BlockColumns(f.Ref(x + 2, y + 2 + i), ref[i]);

  const V zero = Zero(V{});
  V moved = zero;
  const V motion = Splat16Saturated<V>(s.motionThreshold);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) moved = Sub16(moved, CmpGt16(Abs16(Sub16(w[i + 2][j + 2], ref[i][j])), motion));

  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r) {
      const V corners = Add16(Add16(w[r][c], w[r][c + 2]), Add16(w[r + 2][c], w[r + 2][c + 2]));
      const V sides = Add16(Add16(w[r][c + 1], w[r + 1][c]), Add16(w[r + 1][c + 2], w[r + 2][c + 1]));
      w[r + 1][c + 1] = Srli16<4>(Add16(Add16(corners, Slli16<1>(sides)), Slli16<2>(w[r + 1][c + 1])));
    }

  // Row sums (1 2 1 across) of rows 1..10 and column sums (1 2 1 down) of
  // columns 1..10 around the core.
  V across[10][8], down[8][10];
  for (int r = 0; r < 10; ++r)
    for (int j = 0; j < 8; ++j)
      across[r][j] = Add16(Add16(w[r + 1][j + 1], w[r + 1][j + 3]), Slli16<1>(w[r + 1][j + 2]));
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 10; ++c)
      down[i][c] = Add16(Add16(w[i + 1][c + 1], w[i + 3][c + 1]), Slli16<1>(w[i + 2][c + 1]));
  const V edgeT = Splat16Saturated<V>(s.edgeThreshold), flatT = Splat16Saturated<V>(s.flatThreshold);
  V edges = zero, flats = zero, largest = zero;
  V edge[8][8];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const V g = Add16(Abs16(Sub16(across[i + 2][j], across[i][j])), Abs16(Sub16(down[i][j + 2], down[i][j])));
      edge[i][j] = CmpGt16(g, edgeT);
      edges = Sub16(edges, edge[i][j]);
      flats = Sub16(flats, CmpGt16(flatT, g));
      largest = Max16(largest, g);
    }

  int16_t counts[4][kLanes<V>];
  Store(reinterpret_cast<uint8_t*>(counts[0]), moved);
  Store(reinterpret_cast<uint8_t*>(counts[1]), edges);
  Store(reinterpret_cast<uint8_t*>(counts[2]), flats);
  Store(reinterpret_cast<uint8_t*>(counts[3]), largest);
  for (int32_t l = 0; l < kLanes<V>; ++l)
    SetFlags(b.pRecords[fk::MosquitoRecordIndex(x + 8 * l + 2, y + 2, s.roiSize)], s, counts[0][l], counts[1][l],
             counts[2][l], counts[3][l]);

  // Each core row back in memory order: 8 bytes per block, the blocks' cores
  // following each other.
  const V two = Splat16(V{}, 2);
  for (int i = 0; i < 8; ++i) {
    V rows[8], out[4];
    for (int j = 0; j < 8; j += 2) {
      rows[j] = PackUs16(And(edge[i][j], two), And(edge[i][j + 1], two));
      rows[j + 1] = ShiftBytesRight<8>(rows[j]);
    }
    Transpose8x8(rows, out);
    GroupsToMemory4(out);
    uint8_t* m = MapAt(b, x + 2, y + 2 + i);
    for (int k = 0; k < 4; ++k) Store(m + k * int32_t(sizeof(V)), out[k]);
  }
}

// The blocks of block row r, registers of V, the last one overlapping the
// one before (a block's record and core are a function of its windows).
template <typename V>
void PassOneRowV(const Planes& f, const Grid& g, IppiDenoiseMosquitoState_8u_C1& s, int32_t r) {
  const int32_t y = g.y0 + 8 * r;
  for (int32_t k = 0;; k += kLanes<V>) {
    const int32_t first = std::min(k, g.cols - kLanes<V>);
    PassOneRegister<V>(f, s, g.x0 + 8 * first, y);
    if (first + kLanes<V> >= g.cols) break;
  }
}

// The classes of the core samples from their edges: 2 at an edge, 1 just
// above or just left of an edge sample of the core, 0 elsewhere; the
// samples above and left of the core turn from 0 to 1 above or left of an
// edge, as the portable filter marks them.
inline uint8_t ClassOf(uint8_t m, bool edgeRight, bool edgeBelow) {
  return m == 2 ? 2 : (edgeRight || edgeBelow) ? 1 : 0;
}

template <typename V>
void ClassRowBlocks(uint8_t* m, const uint8_t* below, int32_t x0, int32_t x1) {
  const V two = Splat8(V{}, 2), one = Splat8(V{}, 1);
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    const V centre = Load(m + x, V{});
    const V edge = CmpEq8(centre, two);
    V beside = CmpEq8(Load(m + x + 1, V{}), two);
    if (below != nullptr) beside = Or(beside, CmpEq8(Load(below + x, V{}), two));
    Store(m + x, Or(And(edge, two), AndNot(edge, And(beside, one))));
  }
}

void ClassSweep(const MosquitoBuffers& b, const Grid& g) {
  const int32_t cx0 = g.x0 + 2, cy0 = g.y0 + 2, n = 8 * g.cols, rows = 8 * g.rows;
  const int32_t step = b.edgeMapStep;
  uint8_t* top = MapAt(b, cx0, cy0);
  for (int32_t x = 0; x < n; ++x)
    if (top[x] == 2 && top[x - step] == 0) top[x - step] = 1;
  for (int32_t i = 0; i < rows; ++i) {
    uint8_t* m = MapAt(b, cx0, cy0 + i);
    if (m[0] == 2 && m[-1] == 0) m[-1] = 1;
    // Every row is swept before the one below it changes, and each byte
    // before the one right of it.
    const uint8_t* below = i + 1 < rows ? m + step : nullptr;
    fk::RowWithScalarTail<kWideBytes>(
        n - 1, [&](int32_t x0, int32_t x1) { ClassRowBlocks<VWide>(m, below, x0, x1); },
        [&](int32_t x0, int32_t x1) {
          for (int32_t x = x0; x < x1; ++x) m[x] = ClassOf(m[x], m[x + 1] == 2, below != nullptr && below[x] == 2);
        });
    m[n - 1] = ClassOf(m[n - 1], false, below != nullptr && below[n - 1] == 2);
  }
}

// ---- pass 2, row by row ---------------------------------------------------------------------

// (8 * centre + its eight neighbours) >> 4 where the mask is set, the
// current sample elsewhere.
template <typename V>
void SmoothRowBlocks(const uint8_t* const cur[3], const uint8_t* map, const uint8_t* mask, uint8_t* dst, int32_t x0,
                     int32_t x1) {
  const V zero = Zero(V{});
  for (int32_t x = x0; x < x1; x += int32_t(sizeof(V))) {
    const V take = AndNot(CmpEq8(Load(mask + x, V{}), zero), CmpEq8(Load(map + x, V{}), zero));
    const V centre = Load(cur[1] + x, V{});
    if (AllZero(take)) {
      Store(dst + x, centre);
      continue;
    }
    V lo = Sub16(Slli16<3>(WidenLo(centre)), WidenLo(centre)), hi = Sub16(Slli16<3>(WidenHi(centre)), WidenHi(centre));
    for (int j = 0; j < 3; ++j)
      for (int i = -1; i <= 1; ++i) {
        const V v = Load(cur[j] + x + i, V{});
        lo = Add16(lo, WidenLo(v));
        hi = Add16(hi, WidenHi(v));
      }
    Store(dst + x, Select(take, PackUs16(Srli16<4>(lo), Srli16<4>(hi)), centre));
  }
}

void SmoothRowPortable(const uint8_t* const cur[3], const uint8_t* map, const uint8_t* mask, uint8_t* dst,
                       int32_t x0, int32_t x1) {
  for (int32_t x = x0; x < x1; ++x) {
    if (mask[x] == 0 || map[x] != 0) {
      dst[x] = cur[1][x];
      continue;
    }
    int sum = 7 * cur[1][x];
    for (int j = 0; j < 3; ++j)
      for (int i = -1; i <= 1; ++i) sum += cur[j][x + i];
    dst[x] = uint8_t(sum >> 4);
  }
}

// Blocks per strip of the column mask, a constant amount of stack.
constexpr int32_t kStripBlocks = 256;

// The first six rows and columns of the cores of block row r's filtered
// blocks that are not flat: every sample of class 0 there is smoothed.
void SmoothBlockRow(const Planes& f, const Grid& g, const IppiDenoiseMosquitoState_8u_C1& s, int32_t r) {
  const MosquitoBuffers& b = *s.pBuffers;
  const int32_t cx0 = g.x0 + 2, cy = g.y0 + 8 * r + 2;
  // The last two columns and rows of the region are never filtered.
  const int32_t xLimit = f.roi.width - 2, yLimit = std::min(cy + 6, f.roi.height - 2);
  uint8_t mask[8 * kStripBlocks];
  for (int32_t k0 = 0; k0 < g.cols; k0 += kStripBlocks) {
    const int32_t k1 = std::min(k0 + kStripBlocks, g.cols);
    const int32_t x0 = cx0 + 8 * k0, x1 = std::min(cx0 + 8 * k1, xLimit);
    if (x1 <= x0) break;
    bool any = false;
    for (int32_t k = k0; k < k1; ++k) {
      const MosquitoBlockRecord& rec = b.pRecords[r * g.stride + k];
      const bool take = Filtered(rec) && !rec.flat;
      any |= take;
      for (int j = 0; j < 8; ++j) mask[8 * (k - k0) + j] = take && j < 6 ? 0xFF : 0;
    }
    if (!any) continue;
    for (int32_t y = cy; y < yLimit; ++y) {
      const uint8_t* cur[3] = {f.Cur(x0, y - 1), f.Cur(x0, y), f.Cur(x0, y + 1)};
      const uint8_t* map = MapAt(b, x0, y);
      uint8_t* dst = f.Dst(x0, y);
      const auto portable = [&](int32_t u0, int32_t u1) { SmoothRowPortable(cur, map, mask, dst, u0, u1); };
      if (x1 - x0 >= kWideBytes)
        fk::RowWithOverlappingTail<kWideBytes>(
            x1 - x0, [&](int32_t u0, int32_t u1) { SmoothRowBlocks<VWide>(cur, map, mask, dst, u0, u1); }, portable);
      else
        portable(0, x1 - x0);
    }
  }
}

// A flat filtered block through the block filter, into a copy of its
// window; its first six rows and columns then go into the destination.
void FilterFlatBlock(const Planes& f, IppiDenoiseMosquitoState_8u_C1& s, int32_t x, int32_t y) {
  const MosquitoBuffers& b = *s.pBuffers;
  CopyWindows(f, b, x, y);
  uint8_t window[kWindow * kWindow];
  ippiCopy_8u_C1R(b.pCurWindow, b.windowStep, window, kWindow, IppiSize{kWindow, kWindow});
  MosquitoFilterBlocks(window, kWindow, x + 2, y + 2, &s, s.roiSize);
  const int32_t cols = std::min(6, f.roi.width - 2 - (x + 2)), rows = std::min(6, f.roi.height - 2 - (y + 2));
  if (cols > 0 && rows > 0)
    ippiCopy_8u_C1R(window + 2 * kWindow + 2, kWindow, f.Dst(x + 2, y + 2), f.dstStep, IppiSize{cols, rows});
}

template <typename V>
void FilterRows(const Planes& f, const Grid& g, IppiDenoiseMosquitoState_8u_C1& s) {
  const MosquitoBuffers& b = *s.pBuffers;
  for (int32_t r = 0; r < g.rows; ++r) PassOneRowV<V>(f, g, s, r);
  ClassSweep(b, g);
  for (int32_t r = 0; r < g.rows; ++r)
    for (int32_t k = 0; k < g.cols; ++k) CountTexturedNeighbours(g, b.pRecords, r, k);
  CopyArea(f, 0, f.roi.width, 0, f.roi.height);
  for (int32_t r = 0; r < g.rows; ++r) {
    SmoothBlockRow(f, g, s, r);
    for (int32_t k = 0; k < g.cols; ++k) {
      const MosquitoBlockRecord& rec = b.pRecords[r * g.stride + k];
      if (Filtered(rec) && rec.flat) FilterFlatBlock(f, s, g.x0 + 8 * k, g.y0 + 8 * r);
    }
  }
}
#endif  // FK_SIMD_LEVEL != FK_TARGET_BASE

}  // namespace

uint8_t MosquitoSmoothPixel(const uint8_t* p, const IppiDenoiseMosquitoState_8u_C1* pState) {
  const int32_t s = pState->pBuffers->windowStep;
  int sum = 7 * p[0];
  for (int r = -1; r <= 1; ++r)
    for (int c = -1; c <= 1; ++c) sum += p[r * s + c];
  return uint8_t(sum >> 4);
}

uint8_t MosquitoSpatialMedian(const uint8_t* p, const IppiDenoiseMosquitoState_8u_C1* pState) {
  const int32_t s = pState->pBuffers->windowStep;
  uint8_t m[9];
  int n = 0;
  for (int r = -1; r <= 1; ++r)
    for (int c = -1; c <= 1; ++c) m[n++] = Median3x3(p + r * s + c, s);
  return KthSmallest(m, 5);
}

uint8_t MosquitoSpatioTemporalMedian(const uint8_t* const pair[2], const IppiDenoiseMosquitoState_8u_C1* pState) {
  const int32_t s = pState->pBuffers->windowStep;
  const uint8_t *ref = pair[0], *cur = pair[1];
  uint8_t m[9] = {Median3x3(cur - s - 1, s), Median3x3(cur - s + 1, s), Median3x3(cur, s),
                  Median3x3(cur + s - 1, s), Median3x3(cur + s + 1, s), Median3x3(ref - s - 1, s),
                  Median3x3(ref - s + 1, s), Median3x3(ref - 1, s),     Median3x3(ref, s)};
  return KthSmallest(m, 5);
}

uint8_t MosquitoMeanMedian(const uint8_t* const pair[2], const IppiDenoiseMosquitoState_8u_C1* pState) {
  const int32_t s = pState->pBuffers->windowStep;
  const uint8_t *ref = pair[0], *cur = pair[1];
  uint8_t m[7] = {Mean8(cur - s - 1, s), Mean8(cur - s + 1, s), Mean8(cur, s), Mean8(cur + s - 1, s),
                  Mean8(cur + s + 1, s), Mean8(ref - 1, s),     Mean8(ref, s)};
  return KthSmallest(m, 4);
}

void MosquitoFilterBlocks(uint8_t* pDstWindow, int32_t dstStep, int32_t coreX, int32_t coreY,
                          IppiDenoiseMosquitoState_8u_C1* pState, IppiSize roiSize) {
  const MosquitoBuffers& b = *pState->pBuffers;
  const MosquitoBlockRecord& rec = b.pRecords[fk::MosquitoRecordIndex(coreX, coreY, roiSize)];
  const int32_t s = b.windowStep;
  const uint8_t *cur = b.pCurWindow, *ref = b.pRefWindow;
  // Temporal classes: the five-point difference against the reference frame
  // in flat blocks, 0 elsewhere.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      uint8_t cls = 0;
      if (rec.flat) {
        const int o = (i + 2) * s + j + 2;
        int d = 0;
        for (int at : {o, o - 1, o + 1, o - s, o + s}) d += cur[at] > ref[at] ? cur[at] - ref[at] : ref[at] - cur[at];
        cls = d > pState->strongTemporalThreshold ? 2 : d > pState->weakTemporalThreshold ? 1 : 0;
      }
      b.pPixelClass[i * 8 + j] = cls;
    }
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      if (coreX + j + 2 >= roiSize.width || coreY + i + 2 >= roiSize.height) continue;
      if (*MapAt(b, coreX + j, coreY + i) != 0) continue;
      const int o = (i + 2) * s + j + 2;
      const uint8_t* const pair[2] = {ref + o, cur + o};
      uint8_t v;
      switch (b.pPixelClass[i * 8 + j]) {
        case 0:
          v = MosquitoSmoothPixel(cur + o, pState);
          break;
        case 1:
          v = !rec.edgeBlock ? MosquitoMeanMedian(pair, pState)
              : rec.moving   ? MosquitoSpatialMedian(cur + o, pState)
                             : MosquitoSpatioTemporalMedian(pair, pState);
          break;
        default:
          continue;
      }
      Row(pDstWindow, dstStep, i + 2)[j + 2] = v;
    }
}

IppStatus ippiFilterDenoiseMosquitoInitAlloc_8u_C1(IppiDenoiseMosquitoState_8u_C1** ppState, IppiSize roiSize) {
  if (ppState == nullptr) return ippStsNullPtrErr;
  if (fk::EmptySize(roiSize)) return ippStsSizeErr;
  // A block the allocator's signed 32-bit count cannot take is refused, not
  // allocated short.
  const int64_t total = fk::MosquitoStateBytes(roiSize);
  if (total > INT32_MAX) return ippStsMemAllocErr;
  uint8_t* block = fk::denoise::ScratchVector8u(int32_t(total));
  if (block == nullptr) return ippStsMemAllocErr;
  ippsZero_8u(block, int32_t(total));
  uint8_t* at = block + (-reinterpret_cast<uintptr_t>(block) & 15);
  auto* state = reinterpret_cast<IppiDenoiseMosquitoState_8u_C1*>(at);
  auto* buffers = reinterpret_cast<MosquitoBuffers*>(at + sizeof(IppiDenoiseMosquitoState_8u_C1));
  at += sizeof(IppiDenoiseMosquitoState_8u_C1) + sizeof(MosquitoBuffers);
  const int64_t records =
      int64_t(fk::MosquitoRecordColumns(roiSize.width)) * fk::MosquitoRecordColumns(roiSize.height);
  const int64_t mapBytes = (int64_t(roiSize.width) + 8) * (int64_t(roiSize.height) + 8);
  buffers->pRecords = reinterpret_cast<MosquitoBlockRecord*>(at);
  at += (records * int64_t(sizeof(MosquitoBlockRecord)) + 15) / 16 * 16;
  buffers->pEdgeMap = at;
  at += (mapBytes + 15) / 16 * 16;
  buffers->pRefWindow = at;
  buffers->pCurWindow = at + 144;
  buffers->pPixelClass = at + 288;
  buffers->edgeMapStep = roiSize.width + 8;
  buffers->windowStep = kWindow;
  *state = IppiDenoiseMosquitoState_8u_C1{roiSize, 8, 8, 4, 12, 16, 4, 1, 32, 20, 2, 16, 6, buffers, block};
  *ppState = state;
  return ippStsNoErr;
}

IppStatus ippiFilterDenoiseMosquito_8u_C1R(const uint8_t* const pSrc[2], int32_t srcStep, uint8_t* pDst,
                                           int32_t dstStep, IppiSize srcSize, IppiRect roi,
                                           IppiDenoiseMosquitoState_8u_C1* pState) {
  if (pState == nullptr || pState->pBuffers == nullptr) return ippStsNullPtrErr;
  if (fk::AnyNull(pSrc, pDst) || fk::AnyNull(pSrc[0], pSrc[1])) return ippStsNullPtrErr;
  if (fk::EmptySize(pState->roiSize)) return ippStsSizeErr;
  if (roi.x < 0 || roi.y < 0 || int64_t(roi.x) + roi.width > srcSize.width ||
      int64_t(roi.y) + roi.height > srcSize.height)
    return ippStsSizeErr;
  if (roi.height != pState->roiSize.height || roi.width != pState->roiSize.width) return ippStsSizeErr;
  // A region narrower or lower than a window can have windows past the
  // image's room for it beside the region, whose cores the state's edge map
  // and records do not cover.
  const Grid g = GridOf(srcSize, roi);
  if (g.lastX - g.x0 < 8 || g.lastY - g.y0 < 8 || roi.width < kWindow || roi.height < kWindow) return ippStsErr;

  const Planes f{pSrc[0], pSrc[1], srcStep, pDst, dstStep, roi};
#if FK_SIMD_LEVEL != FK_TARGET_BASE
  // The rows go another way than the blocks; a destination on a source must
  // see the blocks' order.
  const fk::denoise::Span out = fk::denoise::SpanOf(pDst, dstStep, srcSize.width, srcSize.height);
  const bool apart = !fk::denoise::Meet(out, fk::denoise::SpanOf(pSrc[0], srcStep, srcSize.width, srcSize.height)) &&
                     !fk::denoise::Meet(out, fk::denoise::SpanOf(pSrc[1], srcStep, srcSize.width, srcSize.height));
  if (apart && g.cols >= kLanes<VWide>) {
    FilterRows<VWide>(f, g, *pState);
    return ippStsNoErr;
  }
  if (apart && g.cols >= kLanes<V128>) {
    FilterRows<V128>(f, g, *pState);
    return ippStsNoErr;
  }
#endif
  FilterPortable(f, g, *pState);
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
