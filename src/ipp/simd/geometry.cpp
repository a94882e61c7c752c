// Geometry kernels, compiled once per target: the separable resampler
// (horizontal pass into int16 rows kept in a ring, vertical pass into the
// destination), nearest-neighbour copies, the 4:2:2 resize and rotation.
// Every level computes the same integer arithmetic, so all give one result.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "dispatch/dispatch.h"
#include "common/checks.h"
#include "ipp/ipp.h"
#include "ipp/geometry_plan.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;
using namespace fk::ipp::geometry;

namespace {

constexpr int32_t kHRound = 1 << (kHorizontalShift - 1);
constexpr int32_t kVRound = 1 << (kVerticalShift - 1);

inline int32_t PairWeight(const int16_t* w) {
  int32_t v;
  std::memcpy(&v, w, 4);
  return v;
}

// Scalar horizontal filter of outputs [from, to) of one source row.
void HorizontalScalar(const Ipp8u* row, int16_t* out, const Axis& x, int32_t channels,
                      int32_t from, int32_t to) {
  const int32_t taps = x.taps;
  for (int32_t i = from; i < to; ++i) {
    const Ipp8u* s = row + int64_t(x.index[i]) * channels;
    const int16_t* w = x.weight + int64_t(i) * x.stride;
    for (int32_t c = 0; c < channels; ++c) {
      int32_t acc = kHRound;
      for (int32_t k = 0; k < taps; ++k) acc += int32_t(s[k * channels + c]) * w[k];
      out[int64_t(i) * channels + c] = int16_t(acc >> kHorizontalShift);
    }
  }
}

#if defined(__SSE2__)
// One output pixel of C (3 or 4) channels and T taps: each pair of
// neighbouring source pixels is interleaved channel by channel into int16
// lanes (a0 b0 a1 b1 ...) and multiplied with the weight pair. The last
// lane of a 3-channel pixel is junk. Returns the int32 sums shifted to the
// intermediate scale.
template <int32_t C, int32_t T>
inline __m128i HorizontalPixel(const Ipp8u* s, const int16_t* w) {
  __m128i acc = _mm_set1_epi32(kHRound);
#if defined(__SSSE3__)
  const __m128i mask = C == 4 ? _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1)
                              : _mm_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
#endif
  for (int32_t k = 0; k < T; k += 2) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k * C));
#if defined(__SSSE3__)
    const __m128i wide = _mm_shuffle_epi8(v, mask);
#else
    const __m128i wide = _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_si128(v, C)), _mm_setzero_si128());
#endif
    acc = _mm_add_epi32(acc, _mm_madd_epi16(wide, _mm_set1_epi32(PairWeight(w + k))));
  }
  return _mm_srai_epi32(acc, kHorizontalShift);
}

#if defined(__AVX2__)
// Two output pixels, one per 128-bit lane.
template <int32_t C, int32_t T>
inline __m256i HorizontalPixels(const Ipp8u* sa, const Ipp8u* sb, const int16_t* wa, const int16_t* wb) {
  const __m256i mask =
      C == 4 ? _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,
                                0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1)
             : _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,
                                0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
  __m256i acc = _mm256_set1_epi32(kHRound);
  for (int32_t k = 0; k < T; k += 2) {
    int64_t qa, qb;
    std::memcpy(&qa, sa + k * C, 8);
    std::memcpy(&qb, sb + k * C, 8);
    const __m256i v = _mm256_blend_epi32(_mm256_set1_epi64x(qa), _mm256_set1_epi64x(qb), 0xF0);
    const __m256i w = _mm256_blend_epi32(_mm256_set1_epi32(PairWeight(wa + k)),
                                         _mm256_set1_epi32(PairWeight(wb + k)), 0xF0);
    acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_shuffle_epi8(v, mask), w));
  }
  return _mm256_srai_epi32(acc, kHorizontalShift);
}
#endif

// Outputs [0, end) of one row, several at a time; returns where it stopped.
template <int32_t C, int32_t T>
int32_t HorizontalRun(const Ipp8u* row, int16_t* out, const int32_t* index, const int16_t* weight,
                      int32_t end) {
  int32_t i = 0;
#if defined(__AVX2__)
  for (; i + 3 < end; i += 4) {
    const int16_t* w = weight + int64_t(i) * T;
    const __m256i ab = HorizontalPixels<C, T>(row + int64_t(index[i]) * C, row + int64_t(index[i + 1]) * C,
                                              w, w + T);
    const __m256i cd = HorizontalPixels<C, T>(row + int64_t(index[i + 2]) * C,
                                              row + int64_t(index[i + 3]) * C, w + 2 * T, w + 3 * T);
    // Lanes hold (a, c | b, d) after the pack: back into pixel order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(ab, cd), 0xD8);
    if constexpr (C == 4) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + int64_t(i) * 4), packed);
    } else {
      const __m128i lo = _mm256_castsi256_si128(packed), hi = _mm256_extracti128_si256(packed, 1);
      int16_t* o = out + int64_t(i) * 3;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o), lo);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 3), _mm_unpackhi_epi64(lo, lo));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 6), hi);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 9), _mm_unpackhi_epi64(hi, hi));
    }
  }
#endif
  for (; i + 1 < end; i += 2) {
    const __m128i a = HorizontalPixel<C, T>(row + int64_t(index[i]) * C, weight + int64_t(i) * T);
    const __m128i b = HorizontalPixel<C, T>(row + int64_t(index[i + 1]) * C, weight + int64_t(i + 1) * T);
    const __m128i packed = _mm_packs_epi32(a, b);
    if constexpr (C == 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + int64_t(i) * 4), packed);
    } else {
      // Four values per pixel; the junk fourth is overwritten by the next.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + int64_t(i) * 3), packed);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + int64_t(i) * 3 + 3), _mm_unpackhi_epi64(packed, packed));
    }
  }
  return i;
}

template <int32_t C>
int32_t HorizontalVector(const Ipp8u* row, int16_t* out, const Axis& x, int32_t end) {
  switch (x.stride) {
    case 2: return HorizontalRun<C, 2>(row, out, x.index, x.weight, end);
    case 4: return HorizontalRun<C, 4>(row, out, x.index, x.weight, end);
    case 6: return HorizontalRun<C, 6>(row, out, x.index, x.weight, end);
    default: return 0;
  }
}
#endif

void Horizontal(const Ipp8u* row, int16_t* out, const Plan& p, int32_t vectorEnd) {
  int32_t i = 0;
#if defined(__SSE2__)
  if (p.channels == 4)
    i = HorizontalVector<4>(row, out, p.x, vectorEnd);
  else if (p.channels == 3)
    i = HorizontalVector<3>(row, out, p.x, vectorEnd);
#endif
  HorizontalScalar(row, out, p.x, p.channels, i, p.x.end - p.x.begin);
}

// The outputs the vector horizontal pass may take: all of them for four
// channels; for three, the 8-byte loads reach two bytes past the last tap,
// so it stops before the outputs that read the region's last pixel.
int32_t VectorEnd(const Plan& p) {
  const Axis& x = p.x;
  const int32_t n = x.end - x.begin;
  if (x.taps != x.stride || (x.taps & 1) != 0 || (p.channels != 3 && p.channels != 4)) return 0;
  if (p.channels == 4) return n;
  const int32_t limit = p.src.x + p.src.width - x.taps;
  int32_t i = n;
  while (i > 0 && x.index[i - 1] >= limit) --i;
  return i;
}

void VerticalScalar(const int16_t* const* rows, const int16_t* w, int32_t taps, int32_t from,
                    int32_t to, Ipp8u* out) {
  for (int32_t j = from; j < to; ++j) {
    int32_t acc = kVRound;
    for (int32_t k = 0; k < taps; ++k) acc += int32_t(rows[k][j]) * w[k];
    acc >>= kVerticalShift;
    out[j] = Ipp8u(acc < 0 ? 0 : acc > 255 ? 255 : acc);
  }
}

#if defined(__SSE2__)
// The integer operations of the vertical pass on 128-bit vectors.
struct Ops128 {
  using V = __m128i;
  static constexpr int32_t kValues = 8;  // int16 values per vector
  static V Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
  static V Set1(int32_t v) { return _mm_set1_epi32(v); }
  static V Add(V a, V b) { return _mm_add_epi32(a, b); }
  static V Madd(V a, V b) { return _mm_madd_epi16(a, b); }
  static V UnpackLo(V a, V b) { return _mm_unpacklo_epi16(a, b); }
  static V UnpackHi(V a, V b) { return _mm_unpackhi_epi16(a, b); }
  static V Pack(V lo, V hi) {
    return _mm_packs_epi32(_mm_srai_epi32(lo, kVerticalShift), _mm_srai_epi32(hi, kVerticalShift));
  }
  static void StoreBytes(Ipp8u* out, V r0, V r1) {
    _mm_storeu_si128(reinterpret_cast<V*>(out), _mm_packus_epi16(r0, r1));
  }
};
#endif
#if defined(__AVX2__)
// The same on 256-bit vectors; the packs work per 128-bit lane.
struct Ops256 {
  using V = __m256i;
  static constexpr int32_t kValues = 16;
  static V Load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  static V Set1(int32_t v) { return _mm256_set1_epi32(v); }
  static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
  static V Madd(V a, V b) { return _mm256_madd_epi16(a, b); }
  static V UnpackLo(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
  static V UnpackHi(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
  static V Pack(V lo, V hi) {
    return _mm256_packs_epi32(_mm256_srai_epi32(lo, kVerticalShift), _mm256_srai_epi32(hi, kVerticalShift));
  }
  static void StoreBytes(Ipp8u* out, V r0, V r1) {
    _mm256_storeu_si256(reinterpret_cast<V*>(out),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1), 0xD8));
  }
};
#endif

// Values [j, n) of the vertical pass, two vectors at a time, with an even
// tap count: rows k and k + 1 are interleaved and multiplied with their
// weight pair. Returns where it stopped.
template <class O>
int32_t VerticalRun(const int16_t* const* rows, const int16_t* w, int32_t taps, int32_t j, int32_t n,
                    Ipp8u* out) {
  using V = typename O::V;
  constexpr int32_t step = 2 * O::kValues;
  const V round = O::Set1(kVRound);
  for (; j + step <= n; j += step) {
    V lo0 = round, hi0 = round, lo1 = round, hi1 = round;
    for (int32_t k = 0; k < taps; k += 2) {
      const V wk = O::Set1(PairWeight(w + k));
      const V a0 = O::Load(rows[k] + j), b0 = O::Load(rows[k + 1] + j);
      const V a1 = O::Load(rows[k] + j + O::kValues), b1 = O::Load(rows[k + 1] + j + O::kValues);
      lo0 = O::Add(lo0, O::Madd(O::UnpackLo(a0, b0), wk));
      hi0 = O::Add(hi0, O::Madd(O::UnpackHi(a0, b0), wk));
      lo1 = O::Add(lo1, O::Madd(O::UnpackLo(a1, b1), wk));
      hi1 = O::Add(hi1, O::Madd(O::UnpackHi(a1, b1), wk));
    }
    O::StoreBytes(out + j, O::Pack(lo0, hi0), O::Pack(lo1, hi1));
  }
  return j;
}

void Vertical(const int16_t* const* rows, const int16_t* w, int32_t taps, int32_t n, Ipp8u* out) {
  int32_t j = 0;
  if ((taps & 1) == 0) {
#if defined(__AVX2__)
    j = VerticalRun<Ops256>(rows, w, taps, j, n, out);
#endif
#if defined(__SSE2__)
    j = VerticalRun<Ops128>(rows, w, taps, j, n, out);
#endif
  }
  VerticalScalar(rows, w, taps, j, n, out);
}

void Filtered(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, const Plan& p) {
  int32_t tag[6] = {-1, -1, -1, -1, -1, -1};
  const int32_t n = (p.x.end - p.x.begin) * p.channels;
  const int16_t* rows[6];
  const int32_t vectorEnd = VectorEnd(p);
  for (int32_t y = p.y.begin; y < p.y.end; ++y) {
    const int32_t i = y - p.y.begin;
    const int32_t first = p.y.index[i];
    for (int32_t k = 0; k < p.y.taps; ++k) {
      const int32_t r = first + k;
      const int32_t slot = r % p.ringRows;
      int16_t* ringRow = p.ring + int64_t(slot) * p.ringStride;
      if (tag[slot] != r) {
        Horizontal(Row(src, srcStep, r), ringRow, p, vectorEnd);
        tag[slot] = r;
      }
      rows[k] = ringRow;
    }
    Vertical(rows, p.y.weight + int64_t(i) * p.y.stride, p.y.taps, n,
             Row(dst, dstStep, y) + int64_t(p.x.begin) * p.channels);
  }
}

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
    if (previous != nullptr && p.y.index[i] == p.y.index[i - 1]) {
      std::memcpy(out, previous, bytes);
    } else {
      const Ipp8u* row = Row(src, srcStep, p.y.index[i]);
      switch (p.channels) {
        case 1: NearestRow<1>(row, p.x.index, n, out, 0); break;
        case 3: NearestRow<3>(row, p.x.index, n, out, wideEnd); break;
        default: NearestRow<4>(row, p.x.index, n, out, 0); break;
      }
    }
    previous = out;
  }
}

IppStatus ResizeSqrPixel(const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                         Ipp8u* dst, int32_t dstStep, IppiRect dstRoi, double xFactor,
                         double yFactor, double xShift, double yShift, int32_t interpolation,
                         Ipp8u* buffer, int32_t channels) {
  Plan p;
  const IppStatus status = PrepareResize(src, srcSize, srcRoi, dst, dstRoi, xFactor, yFactor,
                                         xShift, yShift, interpolation, buffer, channels, &p);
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
  const double x0 = s.x, x1 = double(s.x) + s.width, y0 = s.y, y1 = double(s.y) + s.height;
  const int32_t xl = s.x, xh = s.x + s.width - 1, yl = s.y, yh = s.y + s.height - 1;
  for (int32_t Y = d.y; Y < d.y + d.height; ++Y) {
    Ipp8u* out = Row(dst, dstStep, Y);
    const double dy = double(Y) + 0.5 - yShift;
    for (int32_t X = d.x; X < d.x + d.width; ++X) {
      const double dx = double(X) + 0.5 - xShift;
      const double u = cosA * dx - sinA * dy;
      const double v = sinA * dx + cosA * dy;
      if (!(u >= x0 && u < x1 && v >= y0 && v < y1)) continue;
      Ipp8u* o = out + int64_t(X) * C;
      if (interpolation == ippNearest) {
        const int32_t ix = std::clamp(int32_t(std::floor(u)), xl, xh);
        const int32_t iy = std::clamp(int32_t(std::floor(v)), yl, yh);
        std::memcpy(o, Row(src, srcStep, iy) + int64_t(ix) * C, C);
        continue;
      }
      const double su = u - 0.5, sv = v - 0.5;
      const double fu = std::floor(su), fv = std::floor(sv);
      const int32_t iu = int32_t(fu), iv = int32_t(fv);
      if (interpolation == ippLinear) {
        const int32_t wx = int32_t(std::lround((su - fu) * 256.0));
        const int32_t wy = int32_t(std::lround((sv - fv) * 256.0));
        const Ipp8u* r0 = Row(src, srcStep, std::clamp(iv, yl, yh));
        const Ipp8u* r1 = Row(src, srcStep, std::clamp(iv + 1, yl, yh));
        const int64_t c0 = int64_t(std::clamp(iu, xl, xh)) * C;
        const int64_t c1 = int64_t(std::clamp(iu + 1, xl, xh)) * C;
        for (int32_t c = 0; c < C; ++c) {
          const int32_t top = r0[c0 + c] * (256 - wx) + r0[c1 + c] * wx;
          const int32_t bottom = r1[c0 + c] * (256 - wx) + r1[c1 + c] * wx;
          o[c] = Ipp8u((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
        continue;
      }
      // Cubic: 4 x 4 Catmull-Rom neighbourhood.
      double wxs[4], wys[4];
      for (int32_t k = 0; k < 4; ++k) {
        const double tx = std::fabs(su - (fu - 1 + k)), ty = std::fabs(sv - (fv - 1 + k));
        wxs[k] = tx < 1 ? (1.5 * tx - 2.5) * tx * tx + 1 : tx < 2 ? ((-0.5 * tx + 2.5) * tx - 4) * tx + 2 : 0;
        wys[k] = ty < 1 ? (1.5 * ty - 2.5) * ty * ty + 1 : ty < 2 ? ((-0.5 * ty + 2.5) * ty - 4) * ty + 2 : 0;
      }
      for (int32_t c = 0; c < C; ++c) {
        double sum = 0;
        for (int32_t j = 0; j < 4; ++j) {
          const Ipp8u* r = Row(src, srcStep, std::clamp(iv - 1 + j, yl, yh));
          double line = 0;
          for (int32_t k = 0; k < 4; ++k) line += wxs[k] * r[int64_t(std::clamp(iu - 1 + k, xl, xh)) * C + c];
          sum += wys[j] * line;
        }
        const double rounded = std::floor(sum + 0.5);
        o[c] = Ipp8u(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
      }
    }
  }
}

template <int32_t C>
IppStatus Rotate(const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi, Ipp8u* dst,
                 int32_t dstStep, IppiRect dstRoi, double angle, double xShift, double yShift,
                 int32_t interpolation) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(srcSize) || srcRoi.width < 1 || srcRoi.height < 1 || dstRoi.width < 1 ||
      dstRoi.height < 1 || srcRoi.x < 0 || srcRoi.y < 0 || dstRoi.x < 0 || dstRoi.y < 0)
    return ippStsSizeErr;
  if (!std::isfinite(angle) || !std::isfinite(xShift) || !std::isfinite(yShift))
    return ippStsAngleErr;
  if (interpolation != ippNearest && interpolation != ippLinear && interpolation != ippCubic)
    return ippStsInterpolationErr;
  IppiRect s;
  if (!ClipToImage(srcRoi, srcSize, &s)) return ippStsWrongIntersectROI;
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

IppStatus ippiResizeSqrPixel_8u_C4R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep,
                                    IppiRect srcRoi, Ipp8u* dst, int32_t dstStep, IppiRect dstRoi,
                                    double xFactor, double yFactor, double xShift, double yShift,
                                    int32_t interpolation, Ipp8u* buffer) {
  return ResizeSqrPixel(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, xFactor, yFactor,
                        xShift, yShift, interpolation, buffer, 4);
}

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
  if (s.width < 2) return ippStsSizeErr;
  const int32_t xl = s.x, xh = s.x + s.width - 1, yl = s.y, yh = s.y + s.height - 1;
  const int32_t lastPair = s.width / 2 - 1;  // pairs counted from the region's first pixel
  auto nearestIndex = [](double u, int32_t lo, int32_t hi) {
    return u >= double(hi) ? hi : std::clamp(int32_t(std::floor(u)), lo, hi);
  };
  for (int32_t y = 0; y < dstSize.height; ++y) {
    const Ipp8u* row = Row(src, srcStep, nearestIndex(s.y + (y + 0.5) / yFactor, yl, yh));
    Ipp8u* out = Row(dst, dstStep, y);
    for (int32_t x = 0; x < dstSize.width; x += 2) {
      // Luma of each pixel, chroma of the pair nearest to the pair's centre.
      const int32_t a = nearestIndex(s.x + (x + 0.5) / xFactor, xl, xh);
      const int32_t b = nearestIndex(s.x + (x + 1.5) / xFactor, xl, xh);
      const int32_t centre = nearestIndex(s.x + (x + 1.0) / xFactor, xl, xh);
      const int32_t pair = s.x + 2 * std::min((centre - s.x) >> 1, lastPair);
      Ipp8u* o = out + int64_t(x) * 2;
      o[0] = row[int64_t(a) * 2];
      o[1] = row[int64_t(pair) * 2 + 1];
      o[2] = row[int64_t(b) * 2];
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

IppStatus ippiRotate_8u_C4R(const Ipp8u* src, IppiSize srcSize, int32_t srcStep, IppiRect srcRoi,
                            Ipp8u* dst, int32_t dstStep, IppiRect dstRoi, double angle,
                            double xShift, double yShift, int32_t interpolation) {
  return Rotate<4>(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, angle, xShift, yShift,
                   interpolation);
}

}  // namespace FK_SIMD_NS
