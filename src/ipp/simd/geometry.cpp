// Geometry kernels, compiled once per target: the separable resampler
// (horizontal pass into int16 rows kept in a ring, vertical pass into the
// destination), nearest-neighbour copies, the 4:2:2 resize and rotation.
// Every level computes the same integer arithmetic, so all give one result.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "ipp/geometry_plan.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;
using namespace fk::ipp::geometry;

namespace {

// Half of each pass's divisor, added before the right shift so that it rounds to nearest instead
// of down.
constexpr int32_t kHRound = 1 << (kHorizontalShift - 1);
constexpr int32_t kVRound = 1 << (kVerticalShift - 1);

// Reads two neighbouring int16 weights as one int32. Broadcast to every 32-bit lane, they line up
// with the (a, b) sample pairs that madd multiplies and sums. The memcpy keeps the read valid at
// any alignment.
inline int32_t PairWeight(const int16_t* w) {
  int32_t v;
  std::memcpy(&v, w, 4);
  return v;
}

// The horizontal filter of outputs [from, to) of one source row, C channels.
template <int32_t C>
void HorizontalPortable(const Ipp8u* row, int16_t* out, const Axis& x, int32_t from, int32_t to) {
  const int32_t taps = x.taps;
  for (int32_t i = from; i < to; ++i) {
    const Ipp8u* s = row + int64_t(x.index[i]) * C;
    const int16_t* w = x.weight + int64_t(i) * x.stride;
    for (int32_t c = 0; c < C; ++c) {
      int32_t acc = kHRound;
      for (int32_t k = 0; k < taps; ++k) acc += int32_t(s[k * C + c]) * w[k];
      out[int64_t(i) * C + c] = int16_t(acc >> kHorizontalShift);
    }
  }
}

// The C channels of the pixel at byte 0 of v and of the pixel at byte C,
// interleaved channel by channel into 16-bit lanes (a0 b0 a1 b1 ...) in
// every 128-bit lane. The last lane pair of a 3-channel pixel is junk.
template <int32_t C, typename V>
inline V InterleavedPair(V v) {
#if defined(__SSSE3__)
  static constexpr int8_t kPair[2][16] = {{0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1},
                                          {0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1}};
  return Shuffle8(v, Pattern(V{}, kPair[C - 3]));
#else
  return UnpackLo8(UnpackLo8(v, ShiftBytesRight<C>(v)), Zero(V{}));
#endif
}

// Output pixels 0 .. L-1 of index and weight, of C (3 or 4) channels and T
// taps, one per 128-bit lane (L lanes): each pair of neighbouring source
// pixels is interleaved and multiplied with its weight pair. Returns the
// int32 sums shifted to the intermediate scale.
template <typename V, int32_t C, int32_t T>
inline V HorizontalLanes(const Ipp8u* row, const int32_t* index, const int16_t* weight) {
  constexpr int32_t L = int32_t(sizeof(V)) / 16;
  const Ipp8u* first = row + int64_t(index[0]) * C;
  const Ipp8u* last = row + int64_t(index[L - 1]) * C;
  const int16_t* wLast = weight + (L - 1) * T;
  V acc = Splat32(V{}, kHRound);
  for (int32_t k = 0; k < T; k += 2) {
    const V pairs = InterleavedPair<C>(LoadLanes64(first + k * C, last + k * C, V{}));
    acc = Add32(acc, Madd16(pairs, Splat32Lanes(V{}, PairWeight(weight + k), PairWeight(wLast + k))));
  }
  return Srai32<kHorizontalShift>(acc);
}

// Outputs [i0, i1) of one row, 2L a step.
template <typename V, int32_t C, int32_t T>
void HorizontalBlocks(const Ipp8u* row, int16_t* out, const int32_t* index, const int16_t* weight, int32_t i0,
                      int32_t i1) {
  constexpr int32_t L = int32_t(sizeof(V)) / 16;
  const int32_t* end = index + i1;
  weight += int64_t(i0) * T;
  out += int64_t(i0) * C;
  for (index += i0; index < end; index += 2 * L, weight += 2 * L * T, out += 2 * L * C) {
    const V packed = Packs32Ordered(HorizontalLanes<V, C, T>(row, index, weight),
                                    HorizontalLanes<V, C, T>(row, index + L, weight + L * T));
    if constexpr (C == 4) {
      Store(reinterpret_cast<Ipp8u*>(out), packed);
    } else {
      // Four values a pixel; the junk fourth is overwritten by the next.
      for (int32_t l = 0; l < L; ++l) {
        Ipp8u* o = reinterpret_cast<Ipp8u*>(out + 6 * l);
        StoreLow64(o, Lane(packed, l));
        StoreLow64(o + 6, ShiftBytesRight<8>(Lane(packed, l)));
      }
    }
  }
}

template <typename V, int32_t C>
void HorizontalBlocks(const Ipp8u* row, int16_t* out, const Axis& x, int32_t i0, int32_t i1) {
  switch (x.stride) {
    case 2:
      return HorizontalBlocks<V, C, 2>(row, out, x.index, x.weight, i0, i1);
    case 4:
      return HorizontalBlocks<V, C, 4>(row, out, x.index, x.weight, i0, i1);
    default:
      return HorizontalBlocks<V, C, 6>(row, out, x.index, x.weight, i0, i1);
  }
}

// The outputs [0, vectorEnd) in vector blocks, the widest registers first
// and then, for their tail, 128-bit ones with the portable rule for theirs;
// then the rest by the portable rule. Most rows stop a few outputs short of
// the widest block.
template <int32_t C>
void Horizontal(const Ipp8u* row, int16_t* out, const Axis& x, int32_t vectorEnd) {
  const auto portable = [&](int32_t i0, int32_t i1) { HorizontalPortable<C>(row, out, x, i0, i1); };
  const auto narrow = [&](int32_t i0, int32_t i1) {
    fk::RowWithScalarTail<2>(
        i1 - i0, [&](int32_t a, int32_t b) { HorizontalBlocks<V128, C>(row, out, x, i0 + a, i0 + b); },
        [&](int32_t a, int32_t b) { portable(i0 + a, i0 + b); });
  };
  fk::RowWithScalarTail<2 * kWideLanes>(
      vectorEnd, [&](int32_t i0, int32_t i1) { HorizontalBlocks<VWide, C>(row, out, x, i0, i1); }, narrow);
  portable(vectorEnd, x.end - x.begin);
}

void Horizontal(const Ipp8u* row, int16_t* out, const Plan& p, int32_t vectorEnd) {
  if (p.channels == 4)
    Horizontal<4>(row, out, p.x, vectorEnd);
  else
    Horizontal<3>(row, out, p.x, vectorEnd);
}

// The outputs the vector horizontal pass may take: all of them for four
// channels; for three, the 8-byte loads reach two bytes past the last tap,
// so it stops before the outputs that read the region's last pixel. None for
// a filter narrowed to an odd number of taps.
int32_t VectorEnd(const Plan& p) {
  const Axis& x = p.x;
  const int32_t n = x.end - x.begin;
  // The vector code reads weights in pairs and takes the stride as the tap count, so an odd count
  // or padded weights must go through the scalar filter.
  if (x.taps != x.stride || (x.taps & 1) != 0 || (p.channels != 3 && p.channels != 4)) return 0;
  // Two 4-byte pixels fill the 8-byte load exactly, so nothing past the last tap is read.
  if (p.channels == 4) return n;
  // Example: with x = 0, width 100 and 4 taps the limit is 96. Index 96 would load bytes 294..301
  // for its last pair, past byte 299 where the region ends; index 95 ends at byte 298. Scanning
  // back from the end is enough as long as the indices do not decrease.
  const int32_t limit = p.src.x + p.src.width - x.taps;
  int32_t i = n;
  while (i > 0 && x.index[i - 1] >= limit) --i;
  return i;
}

void VerticalScalar(const int16_t* const* rows, const int16_t* w, int32_t taps, int32_t from, int32_t to,
                    Ipp8u* out) {
  for (int32_t j = from; j < to; ++j) {
    int32_t acc = kVRound;
    for (int32_t k = 0; k < taps; ++k) acc += int32_t(rows[k][j]) * w[k];
    acc >>= kVerticalShift;
    out[j] = Ipp8u(acc < 0 ? 0 : acc > 255 ? 255 : acc);
  }
}

template <typename V>
inline V LoadValues(const int16_t* p) {
  return Load(reinterpret_cast<const Ipp8u*>(p), V{});
}

// Values [j0, j1) of the vertical pass, two registers a step, with an even
// tap count: rows k and k + 1 are interleaved and multiplied with their
// weight pair.
template <typename V>
inline void VerticalBlocks(const int16_t* const* rows, const int16_t* w, int32_t taps, int32_t j0, int32_t j1,
                           Ipp8u* out) {
  constexpr int32_t kValues = int32_t(sizeof(V)) / 2;
  const V round = Splat32(V{}, kVRound);
  for (int32_t j = j0; j < j1; j += 2 * kValues) {
    V lo0 = round, hi0 = round, lo1 = round, hi1 = round;
    for (int32_t k = 0; k < taps; k += 2) {
      const V wk = Splat32(V{}, PairWeight(w + k));
      const V a0 = LoadValues<V>(rows[k] + j), b0 = LoadValues<V>(rows[k + 1] + j);
      const V a1 = LoadValues<V>(rows[k] + j + kValues), b1 = LoadValues<V>(rows[k + 1] + j + kValues);
      lo0 = Add32(lo0, Madd16(UnpackLo16(a0, b0), wk));
      hi0 = Add32(hi0, Madd16(UnpackHi16(a0, b0), wk));
      lo1 = Add32(lo1, Madd16(UnpackLo16(a1, b1), wk));
      hi1 = Add32(hi1, Madd16(UnpackHi16(a1, b1), wk));
    }
    const V r0 = Packs32(Srai32<kVerticalShift>(lo0), Srai32<kVerticalShift>(hi0));
    const V r1 = Packs32(Srai32<kVerticalShift>(lo1), Srai32<kVerticalShift>(hi1));
    Store(out + j, PackUs16Ordered(r0, r1));
  }
}

// The rule is exact integer arithmetic into a row of its own: a tail is one
// more block that overlaps the last.
void Vertical(const int16_t* const* rows, const int16_t* w, int32_t taps, int32_t n, Ipp8u* out) {
  const auto portable = [&](int32_t j0, int32_t j1) { VerticalScalar(rows, w, taps, j0, j1, out); };
  if ((taps & 1) != 0) return portable(0, n);
  fk::RowWithOverlappingTail<kWideBytes>(
      n, [&](int32_t j0, int32_t j1) { VerticalBlocks<VWide>(rows, w, taps, j0, j1, out); }, portable);
}

// Runs the two-pass resize one output row at a time. Horizontally filtered source rows stay in the
// ring and are reused while consecutive outputs need them, so a source row is filtered again only
// after another row has taken its slot.
void Filtered(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, const Plan& p) {
  // The source row each ring slot holds; -1 matches no row, so every slot is filled before its
  // first use. The plan must keep taps and ringRows within the six entries of tag and rows.
  int32_t tag[6] = {-1, -1, -1, -1, -1, -1};
  const int32_t n = (p.x.end - p.x.begin) * p.channels;
  const int16_t* rows[6];
  const int32_t vectorEnd = VectorEnd(p);
  for (int32_t y = p.y.begin; y < p.y.end; ++y) {
    const int32_t i = y - p.y.begin;
    const int32_t first = p.y.index[i];
    for (int32_t k = 0; k < p.y.taps; ++k) {
      const int32_t r = first + k;
      // Rows first to first + taps - 1 need different slots, so ringRows must be at least taps;
      // otherwise a later row would overwrite one that rows already points to. With 4 taps and 4
      // slots, rows 10..13 sit in slots 2, 3, 0 and 1; moving on to 11..14 filters only row 14,
      // which replaces row 10 in slot 2.
      const int32_t slot = r % p.ringRows;
      int16_t* ringRow = p.ring + int64_t(slot) * p.ringStride;
      if (tag[slot] != r) {
        Horizontal(Row(src, srcStep, r), ringRow, p, vectorEnd);
        tag[slot] = r;
      }
      rows[k] = ringRow;
    }
    // rows is in tap order even when the slots wrap around, so the weights apply without rotation.
    // The output starts at column x.begin, while ring rows start at 0.
    Vertical(rows, p.y.weight + int64_t(i) * p.y.stride, p.y.taps, n,
             Row(dst, dstStep, y) + int64_t(p.x.begin) * p.channels);
  }
}

// Copies one output row by looking up a source column for each pixel. wideEnd matters only for
// three channels; the final loop does whatever the wider moves left, and all of it for one
// channel.
template <int32_t C>
[[gnu::noinline]] void NearestRow(const Ipp8u* __restrict row, const int32_t* __restrict index,
                                  int32_t n, Ipp8u* __restrict out, int32_t wideEnd) {
  int32_t i = 0;
  if constexpr (C == 4) {
    for (; i + 3 < n; i += 4) {
      uint32_t v0, v1, v2, v3;
      std::memcpy(&v0, row + int64_t(index[i]) * 4, 4);
      std::memcpy(&v1, row + int64_t(index[i + 1]) * 4, 4);
      std::memcpy(&v2, row + int64_t(index[i + 2]) * 4, 4);
      std::memcpy(&v3, row + int64_t(index[i + 3]) * 4, 4);
      // The first pixel goes into the low half, which is stored first on a little-endian target,
      // so pixel order is kept.
      const uint64_t lo = v0 | uint64_t(v1) << 32, hi = v2 | uint64_t(v3) << 32;
      std::memcpy(out + int64_t(i) * 4, &lo, 8);
      std::memcpy(out + int64_t(i) * 4 + 8, &hi, 8);
    }
  }
  if constexpr (C == 3) {
    // Four-byte moves; the fourth byte is overwritten by the next pixel.
    for (; i < wideEnd; ++i) {
      uint32_t v;
      std::memcpy(&v, row + int64_t(index[i]) * 3, 4);
      std::memcpy(out + int64_t(i) * 3, &v, 4);
    }
  }
  for (; i < n; ++i) std::memcpy(out + int64_t(i) * C, row + int64_t(index[i]) * C, C);
}

// Picks one source pixel per output from the index tables, without the ring or any weights.
void Nearest(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, const Plan& p) {
  const int32_t n = p.x.end - p.x.begin;
  const size_t bytes = size_t(n) * size_t(p.channels);
  const Ipp8u* previous = nullptr;
  // The four-byte moves of three-byte pixels stop before the last output and
  // before the outputs that read the region's last pixel.
  int32_t wideEnd = n - 1;
  while (wideEnd > 0 && p.x.index[wideEnd - 1] >= p.src.x + p.src.width - 1) --wideEnd;
  for (int32_t y = p.y.begin; y < p.y.end; ++y) {
    const int32_t i = y - p.y.begin;
    Ipp8u* out = Row(dst, dstStep, y) + int64_t(p.x.begin) * p.channels;
    // When enlarging, neighbouring output rows often map to the same source row; the finished
    // output is then copied instead of looked up again. previous is null only for the first row,
    // which also keeps index[i - 1] in range.
    if (previous != nullptr && p.y.index[i] == p.y.index[i - 1]) {
      std::memcpy(out, previous, bytes);
    } else {
      const Ipp8u* row = Row(src, srcStep, p.y.index[i]);
      // Any count other than 1 or 3 is handled as four channels, so the plan must not carry
      // another one.
      switch (p.channels) {
        case 1: NearestRow<1>(row, p.x.index, n, out, 0); break;
        case 3: NearestRow<3>(row, p.x.index, n, out, wideEnd); break;
        default: NearestRow<4>(row, p.x.index, n, out, 0); break;
      }
    }
    previous = out;
  }
}

// Shared body of the resize entry points: PrepareResize fills the plan, then either the nearest or
// the filtered path carries it out.
IppStatus ResizeSqrPixel(const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                         Ipp8u* dst, int32_t dstStep, IppiRect dstRoi, double xFactor,
                         double yFactor, double xShift, double yShift, int32_t interpolation,
                         Ipp8u* buffer, int32_t channels) {
  Plan p;
  const IppStatus status = PrepareResize(src, srcSize, srcRoi, dst, dstRoi, xFactor, yFactor,
                                         xShift, yShift, interpolation, buffer, channels, &p);
  // Any status other than ippStsNoErr ends the call before a pass runs. An empty column range also
  // returns here, with the status PrepareResize gave.
  if (status != ippStsNoErr || p.x.begin == p.x.end) return status;
  if (p.nearest)
    Nearest(src, srcStep, dst, dstStep, p);
  else
    Filtered(src, srcStep, dst, dstStep, p);
  return ippStsNoErr;
}

// ---- rotation -------------------------------------------------------------

template <int32_t C>
void RotateRows(const Ipp8u* src, int32_t srcStep, IppiRect s, Ipp8u* dst, int32_t dstStep,
                IppiRect d, double sinA, double cosA, double xShift, double yShift,
                int32_t interpolation) {
  // The region's edges as doubles, half-open, decide whether a position is inside; the integer
  // limits below are the first and last readable pixels, used to clamp neighbours.
  const double x0 = s.x, x1 = double(s.x) + s.width, y0 = s.y, y1 = double(s.y) + s.height;
  const int32_t xl = s.x, xh = s.x + s.width - 1, yl = s.y, yh = s.y + s.height - 1;
  for (int32_t Y = d.y; Y < d.y + d.height; ++Y) {
    Ipp8u* out = Row(dst, dstStep, Y);
    const double dy = double(Y) + 0.5 - yShift;
    for (int32_t X = d.x; X < d.x + d.width; ++X) {
      const double dx = double(X) + 0.5 - xShift;
      // Maps backwards from output to source, so every destination pixel is visited once and no
      // holes appear. Coordinates are pixel centres: with angle 0 and xShift 10, column 10 has dx
      // = 0.5 and so u = 0.5, the centre of source column 0.
      const double u = cosA * dx - sinA * dy;
      const double v = sinA * dx + cosA * dy;
      // Destination pixels that map outside the region are left as they were, so the caller
      // decides the background. Written as a negated test, it also skips a NaN position.
      if (!(u >= x0 && u < x1 && v >= y0 && v < y1)) continue;
      Ipp8u* o = out + int64_t(X) * C;
      if (interpolation == ippNearest) {
        const int32_t ix = std::clamp(int32_t(std::floor(u)), xl, xh);
        const int32_t iy = std::clamp(int32_t(std::floor(v)), yl, yh);
        std::memcpy(o, Row(src, srcStep, iy) + int64_t(ix) * C, C);
        continue;
      }
      // Moves from edge-based to centre-based coordinates: u = 3.5 gives su = 3, exactly pixel 3
      // with no share of its neighbour. Near the border su can fall below the region, for example
      // u = 0.2 gives iu = -1, and the clamps then repeat the edge pixel.
      const double su = u - 0.5, sv = v - 0.5;
      const double fu = std::floor(su), fv = std::floor(sv);
      const int32_t iu = int32_t(fu), iv = int32_t(fv);
      if (interpolation == ippLinear) {
        // Weights are in 1/256 steps. A fraction just under 1 rounds to 256, which is valid: the
        // first neighbour then gets weight 0 and the second all of it.
        const int32_t wx = int32_t(std::lround((su - fu) * 256.0));
        const int32_t wy = int32_t(std::lround((sv - fv) * 256.0));
        const Ipp8u* r0 = Row(src, srcStep, std::clamp(iv, yl, yh));
        const Ipp8u* r1 = Row(src, srcStep, std::clamp(iv + 1, yl, yh));
        const int64_t c0 = int64_t(std::clamp(iu, xl, xh)) * C;
        const int64_t c1 = int64_t(std::clamp(iu + 1, xl, xh)) * C;
        for (int32_t c = 0; c < C; ++c) {
          const int32_t top = r0[c0 + c] * (256 - wx) + r0[c1 + c] * wx;
          const int32_t bottom = r1[c0 + c] * (256 - wx) + r1[c1 + c] * wx;
          // The two weight pairs multiply to 65536 in total, so adding 32768 and shifting by 16
          // rounds to nearest. The result cannot exceed 255, and the sum stays well within int32.
          o[c] = Ipp8u((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
        continue;
      }
      // Cubic: 4 x 4 Catmull-Rom neighbourhood.
      double wxs[4], wys[4];
      // Weights depend only on the distance to each neighbour, so they are computed once and
      // shared by all channels. Halfway between two pixels the distances 1.5, 0.5, 0.5, 1.5 give
      // -0.0625, 0.5625, 0.5625, -0.0625, which add up to 1.
      for (int32_t k = 0; k < 4; ++k) {
        const double tx = std::fabs(su - (fu - 1 + k)), ty = std::fabs(sv - (fv - 1 + k));
        wxs[k] = tx < 1 ? (1.5 * tx - 2.5) * tx * tx + 1 : tx < 2 ? ((-0.5 * tx + 2.5) * tx - 4) * tx + 2 : 0;
        wys[k] = ty < 1 ? (1.5 * ty - 2.5) * ty * ty + 1 : ty < 2 ? ((-0.5 * ty + 2.5) * ty - 4) * ty + 2 : 0;
      }
      for (int32_t c = 0; c < C; ++c) {
        double sum = 0;
        // Each of the four rows is filtered horizontally, then the four results are combined
        // vertically. Clamping each row and column on its own repeats edge pixels, so no sample
        // comes from outside the region.
        for (int32_t j = 0; j < 4; ++j) {
          const Ipp8u* r = Row(src, srcStep, std::clamp(iv - 1 + j, yl, yh));
          double line = 0;
          for (int32_t k = 0; k < 4; ++k) line += wxs[k] * r[int64_t(std::clamp(iu - 1 + k, xl, xh)) * C + c];
          sum += wys[j] * line;
        }
        // The negative outer weights can overshoot: two inner pixels of 255 between zeros give
        // 286.875 at the halfway point. Clamping has to come before the cast to a byte.
        const double rounded = std::floor(sum + 0.5);
        o[c] = Ipp8u(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
      }
    }
  }
}

// Checks the arguments, clips the source region to the image and runs RotateRows. The checks run
// in order, so the first failure decides the status, and nothing is written on an error. The
// destination's size is not passed in, so the caller must make sure dstRoi fits it.
template <int32_t C>
IppStatus Rotate(const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, Ipp8u* dst,
                 int32_t dstStep, IppiRect dstRoi, double angle, double xShift, double yShift,
                 int32_t interpolation) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(srcSize) || srcRoi.width < 1 || srcRoi.height < 1 || dstRoi.width < 1 ||
      dstRoi.height < 1 || srcRoi.x < 0 || srcRoi.y < 0 || dstRoi.x < 0 || dstRoi.y < 0)
    return ippStsSizeErr;
  // A shift that is not finite is reported with the angle status too. RotateRows relies on finite
  // values for its position arithmetic.
  if (!std::isfinite(angle) || !std::isfinite(xShift) || !std::isfinite(yShift))
    return ippStsAngleErr;
  if (interpolation != ippNearest && interpolation != ippLinear && interpolation != ippCubic)
    return ippStsInterpolationErr;
  IppiRect s;
  if (!ClipToImage(srcRoi, srcSize, &s)) return ippStsWrongIntersectROI;
  // RotateRows computes d.x + d.width and d.y + d.height in int32 as loop bounds; checking the
  // sums in 64 bits first keeps those from overflowing.
  if (int64_t(dstRoi.x) + dstRoi.width > INT32_MAX || int64_t(dstRoi.y) + dstRoi.height > INT32_MAX)
    return ippStsSizeErr;
  double sinA, cosA;
  RotationSinCos(angle, &sinA, &cosA);
  RotateRows<C>(src, srcStep, s, dst, dstStep, dstRoi, sinA, cosA, xShift, yShift, interpolation);
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiResizeSqrPixel_8u_C3R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep,
                                    IppiRect srcRoi, Ipp8u* dst, int32_t dstStep, IppiRect dstRoi,
                                    double xFactor, double yFactor, double xShift, double yShift,
                                    int32_t interpolation, Ipp8u* buffer) {
  return ResizeSqrPixel(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, xFactor, yFactor,
                        xShift, yShift, interpolation, buffer, 3);
}

// The fourth channel is resampled like the other three, with no weighting of colour by alpha.
IppStatus ippiResizeSqrPixel_8u_C4R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep,
                                    IppiRect srcRoi, Ipp8u* dst, int32_t dstStep, IppiRect dstRoi,
                                    double xFactor, double yFactor, double xShift, double yShift,
                                    int32_t interpolation, Ipp8u* buffer) {
  return ResizeSqrPixel(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, xFactor, yFactor,
                        xShift, yShift, interpolation, buffer, 4);
}

// Nearest-neighbour resize of packed pixels of two bytes: luma in the first byte, and in the
// second one of the two chroma values shared by a pair. Output is written in pairs, hence the even
// widths required below.
IppStatus ippiResizeYUV422_8u_C2R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep,
                                  IppiRect srcRoi, Ipp8u* dst, int32_t dstStep, IppiSize dstSize,
                                  double xFactor, double yFactor, int32_t interpolation) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(srcSize) || EmptySize(dstSize) || srcRoi.width < 2 || srcRoi.height < 1 ||
      srcRoi.x < 0 || srcRoi.y < 0 || (srcRoi.width & 1) != 0 || (dstSize.width & 1) != 0)
    return ippStsSizeErr;
  if (!std::isfinite(xFactor) || !std::isfinite(yFactor) || !(xFactor > 0) || !(yFactor > 0))
    return ippStsResizeFactorErr;
  if (interpolation != ippNearest) return ippStsInterpolationErr;
  IppiRect s;
  if (!ClipToImage(srcRoi, srcSize, &s)) return ippStsWrongIntersectROI;
  // Clipping can cut an even region down to a single column, which no longer holds a whole chroma
  // pair, so the width is checked again.
  if (s.width < 2) return ippStsSizeErr;
  const int32_t xl = s.x, xh = s.x + s.width - 1, yl = s.y, yh = s.y + s.height - 1;
  // Clipping can also leave an odd width. With 5 columns lastPair is 1, so a centre on column 4
  // takes its chroma from columns 2 and 3 instead of reading a partner outside the region.
  const int32_t lastPair = s.width / 2 - 1;  // pairs counted from the region's first pixel
  auto nearestIndex = [](double u, int32_t lo, int32_t hi) {
    // The upper limit is tested before the conversion, because a tiny scale factor can make u too
    // large for int32.
    return u >= double(hi) ? hi : std::clamp(int32_t(std::floor(u)), lo, hi);
  };
  for (int32_t y = 0; y < dstSize.height; ++y) {
    // Samples at the output row's centre: with yFactor 2, rows 0 and 1 map to 0.25 and 0.75, both
    // source row 0, and row 2 maps to 1.25, source row 1.
    const Ipp8u* row = Row(src, srcStep, nearestIndex(s.y + (y + 0.5) / yFactor, yl, yh));
    Ipp8u* out = Row(dst, dstStep, y);
    for (int32_t x = 0; x < dstSize.width; x += 2) {
      // Luma of each pixel, chroma of the pair nearest to the pair's centre.
      const int32_t a = nearestIndex(s.x + (x + 0.5) / xFactor, xl, xh);
      // The centres of the pair's two pixels lie at x + 0.5 and x + 1.5, and the middle of the
      // pair at x + 1. With xFactor 0.5, s.x = 0 and x = 2 this gives luma from columns 5 and 7
      // and chroma from the pair starting at column 6.
      const int32_t b = nearestIndex(s.x + (x + 1.5) / xFactor, xl, xh);
      const int32_t centre = nearestIndex(s.x + (x + 1.0) / xFactor, xl, xh);
      const int32_t pair = s.x + 2 * std::min((centre - s.x) >> 1, lastPair);
      Ipp8u* o = out + int64_t(x) * 2;
      o[0] = row[int64_t(a) * 2];
      o[1] = row[int64_t(pair) * 2 + 1];
      o[2] = row[int64_t(b) * 2];
      // The second chroma value sits in the second byte of the pair's other pixel. Both come from
      // the same source pair, so they are never mixed from two places.
      o[3] = row[int64_t(pair) * 2 + 3];
    }
  }
  return ippStsNoErr;
}

IppStatus ippiRotate_8u_C3R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                            Ipp8u* dst, int32_t dstStep, IppiRect dstRoi, double angle,
                            double xShift, double yShift, int32_t interpolation) {
  return Rotate<3>(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, angle, xShift, yShift,
                   interpolation);
}

// The fourth channel is interpolated like the rest, and pixels that map outside the source region
// keep all four of their bytes.
IppStatus ippiRotate_8u_C4R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                            Ipp8u* dst, int32_t dstStep, IppiRect dstRoi, double angle,
                            double xShift, double yShift, int32_t interpolation) {
  return Rotate<4>(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, angle, xShift, yShift,
                   interpolation);
}

}  // namespace FK_SIMD_NS
