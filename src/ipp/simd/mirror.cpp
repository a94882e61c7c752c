// Mirror operations, compiled once per target.
//
// Four-byte pixels (AC4) move bytes 0..2 and keep byte 3. Reversing a row
// walks one of its streams backwards, which the hardware does not fetch
// ahead well: the vector blocks fetch those bytes of the next row in forward
// order instead, while the current row is being done (and, in place, the
// other half of the next row too, whose start the hardware does not foresee
// either). Reversing three-byte pixels moves bytes within registers, which
// takes SSSE3; the builds below it reverse them by the portable rule.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

IppStatus CheckMirror(IppiSize size, int32_t axis) {
  if (EmptySize(size)) return ippStsSizeErr;
  if (axis == ippAxsHorizontal) return size.height < 2 ? ippStsSizeErr : ippStsNoErr;
  if (axis == ippAxsVertical) return size.width < 2 ? ippStsSizeErr : ippStsNoErr;
  return ippStsMirrorFlipErr;
}

// ---- the portable rules -------------------------------------------------------

// Four-byte pixels as 32-bit words, merged under this mask.
constexpr uint32_t kColour = 0x00FFFFFFu;

inline uint32_t LoadWord(const Ipp8u* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void StoreWord(Ipp8u* p, uint32_t v) { std::memcpy(p, &v, 4); }
// The colour bytes of `from` with the alpha byte of `into`.
inline uint32_t Merge(uint32_t from, uint32_t into) { return (from & kColour) | (into & ~kColour); }

template <int Bytes, int Moved>
void SwapPixels(Ipp8u* a, Ipp8u* b) {
  if constexpr (Bytes == 4 && Moved == 3) {
    const uint32_t x = LoadWord(a), y = LoadWord(b);
    StoreWord(a, Merge(y, x));
    StoreWord(b, Merge(x, y));
  } else {
    for (int k = 0; k < Moved; ++k) {
      const Ipp8u t = a[k];
      a[k] = b[k];
      b[k] = t;
    }
  }
}

template <int Bytes, int Moved>
void CopyPixel(const Ipp8u* s, Ipp8u* d) {
  if constexpr (Bytes == 4 && Moved == 3)
    StoreWord(d, Merge(LoadWord(s), LoadWord(d)));
  else
    std::memcpy(d, s, Moved);
}

// Pixels i in [x0, x1) of the left half swapped with pixels width-1-i.
template <int Bytes, int Moved>
void ReverseInPlacePortable(Ipp8u* row, int32_t width, int32_t x0, int32_t x1) {
  for (int32_t i = x0; i < x1; ++i)
    SwapPixels<Bytes, Moved>(row + int64_t(i) * Bytes, row + int64_t(width - 1 - i) * Bytes);
}

// Destination pixels [x0, x1) from source pixels width-1-i.
template <int Bytes, int Moved>
void ReversePortable(const Ipp8u* src, Ipp8u* dst, int32_t width, int32_t x0, int32_t x1) {
  for (int32_t i = x0; i < x1; ++i)
    CopyPixel<Bytes, Moved>(src + int64_t(width - 1 - i) * Bytes, dst + int64_t(i) * Bytes);
}

// Pixels [x0, x1) of two rows swapped, or copied.
template <int Bytes, int Moved>
void SwapPortable(Ipp8u* a, Ipp8u* b, int32_t x0, int32_t x1) {
  for (int32_t i = x0; i < x1; ++i) SwapPixels<Bytes, Moved>(a + int64_t(i) * Bytes, b + int64_t(i) * Bytes);
}
template <int Bytes, int Moved>
void CopyPortable(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1) {
  if constexpr (Bytes == Moved)
    std::memcpy(d + int64_t(x0) * Bytes, s + int64_t(x0) * Bytes, size_t(x1 - x0) * Bytes);
  else
    for (int32_t i = x0; i < x1; ++i) CopyPixel<Bytes, Moved>(s + int64_t(i) * Bytes, d + int64_t(i) * Bytes);
}

// ---- vector blocks --------------------------------------------------------------

// Every 64-byte line of the `bytes` bytes at p fetched ahead.
inline void FetchLines(const Ipp8u* p, int32_t bytes) {
  for (int32_t line = 0; line < bytes; line += 64) Prefetch(p + line);
}

// The colour bytes of `from` with the alpha bytes of `into`, four-byte
// pixels; with every byte moved, `from`.
template <int Bytes, int Moved, typename V>
inline V MovedBytes(V from, V into) {
  if constexpr (Bytes == Moved)
    return from;
  else
    return Select(Splat32(V{}, int32_t(kColour)), from, into);
}

// Four-byte pixels of a register in reverse order.
template <typename V>
void ReverseAc4Blocks(Ipp8u* row, int32_t width, int32_t x0, int32_t x1, const Ipp8u* next,
                      const Ipp8u* ahead) {
  constexpr int32_t kPixels = int32_t(sizeof(V)) / 4;
  for (int32_t i = x0; i < x1; i += kPixels) {
    Ipp8u* left = row + 4 * int64_t(i);
    Ipp8u* right = row + 4 * int64_t(width - kPixels - i);
    FetchLines(next + 4 * int64_t(i), int32_t(sizeof(V)));
    FetchLines(ahead + 4 * int64_t(i), int32_t(sizeof(V)));
    const V a = Load(left, V{}), b = Load(right, V{});
    Store(left, MovedBytes<4, 3>(Reverse32(b), a));
    Store(right, MovedBytes<4, 3>(Reverse32(a), b));
  }
}

#if defined(__SSSE3__)
// Reversal of a block of three-byte pixels, 16 a 128-bit lane: output byte
// 3k + c is input byte 3(n - 1 - k) + c. Each 16-byte lane of the output
// draws on 18 consecutive input bytes, which two 16-byte windows cover, one
// starting at the lowest of them, one ending at the highest; each of the
// three output registers ORs one in-lane shuffle of each of its windows.
template <int Lanes>
struct Rgb24Reverse {
  alignas(32) int8_t first[3][16 * Lanes], second[3][16 * Lanes];
  int32_t firstAt[3 * Lanes], secondAt[3 * Lanes];
};
template <int Lanes>
constexpr Rgb24Reverse<Lanes> MakeRgb24Reverse() {
  constexpr int kPixels = 16 * Lanes;
  const auto source = [](int out) { return 3 * (kPixels - 1 - out / 3) + out % 3; };
  Rgb24Reverse<Lanes> t{};
  for (int lane = 0; lane < 3 * Lanes; ++lane) {
    int lo = 3 * kPixels, hi = -1;
    for (int b = 0; b < 16; ++b) {
      const int in = source(16 * lane + b);
      lo = in < lo ? in : lo;
      hi = in > hi ? in : hi;
    }
    t.firstAt[lane] = lo;
    t.secondAt[lane] = hi - 15;
    for (int b = 0; b < 16; ++b) {
      const int in = source(16 * lane + b);
      const bool inFirst = in < lo + 16;
      t.first[lane / Lanes][16 * (lane % Lanes) + b] = int8_t(inFirst ? in - lo : -1);
      t.second[lane / Lanes][16 * (lane % Lanes) + b] = int8_t(inFirst ? -1 : in - (hi - 15));
    }
  }
  return t;
}
template <typename V>
constexpr Rgb24Reverse<int(sizeof(V)) / 16> kRgb24Reverse = MakeRgb24Reverse<int(sizeof(V)) / 16>();

// Output register j of the reversed block at src.
template <typename V, int J>
inline V ReverseRgb24Part(const Ipp8u* src, V first, V second) {
  constexpr auto& t = kRgb24Reverse<V>;
  constexpr int L = int(sizeof(V)) / 16;
  const V a = LoadLanes(src + t.firstAt[L * J], src + t.firstAt[L * J + L - 1], V{});
  const V b = LoadLanes(src + t.secondAt[L * J], src + t.secondAt[L * J + L - 1], V{});
  return Or(Shuffle8(a, first), Shuffle8(b, second));
}

template <typename V>
void ReverseRgb24Blocks(Ipp8u* row, int32_t width, int32_t x0, int32_t x1, const Ipp8u* next,
                        const Ipp8u* ahead) {
  constexpr auto& t = kRgb24Reverse<V>;
  constexpr int32_t k = int32_t(sizeof(V)), kPixels = 16 * (k / 16);
  const auto mask = [](const int8_t* m) { return Load(reinterpret_cast<const uint8_t*>(m), V{}); };
  const V f0 = mask(t.first[0]), f1 = mask(t.first[1]), f2 = mask(t.first[2]);
  const V s0 = mask(t.second[0]), s1 = mask(t.second[1]), s2 = mask(t.second[2]);
  for (int32_t i = x0; i < x1; i += kPixels) {
    Ipp8u* left = row + int64_t(i) * 3;
    Ipp8u* right = row + int64_t(width - kPixels - i) * 3;
    FetchLines(next + int64_t(i) * 3, 3 * k);
    FetchLines(ahead + int64_t(i) * 3, 3 * k);
    const V a0 = ReverseRgb24Part<V, 0>(left, f0, s0), a1 = ReverseRgb24Part<V, 1>(left, f1, s1),
            a2 = ReverseRgb24Part<V, 2>(left, f2, s2);
    const V b0 = ReverseRgb24Part<V, 0>(right, f0, s0), b1 = ReverseRgb24Part<V, 1>(right, f1, s1),
            b2 = ReverseRgb24Part<V, 2>(right, f2, s2);
    Store(left, b0);
    Store(left + k, b1);
    Store(left + 2 * k, b2);
    Store(right, a0);
    Store(right + k, a1);
    Store(right + 2 * k, a2);
  }
}
#endif

// Destination pixels [x0, x1) from the source reversed, four-byte pixels.
template <typename V>
void ReverseAc4IntoBlocks(const Ipp8u* src, Ipp8u* dst, int32_t width, int32_t x0, int32_t x1,
                          const Ipp8u* nextSrc) {
  constexpr int32_t kPixels = int32_t(sizeof(V)) / 4;
  for (int32_t i = x0; i < x1; i += kPixels) {
    Ipp8u* d = dst + 4 * int64_t(i);
    FetchLines(nextSrc + 4 * int64_t(i), int32_t(sizeof(V)));
    Store(d, MovedBytes<4, 3>(Reverse32(Load(src + 4 * int64_t(width - kPixels - i), V{})), Load(d, V{})));
  }
}

// Whole lines of 64 bytes (Bytes of them a block of 64 pixels of three
// bytes) of two rows, swapped or copied.
template <int Bytes>
constexpr int32_t kLinePixels = 64 % Bytes == 0 ? 64 / Bytes : 64;

template <typename V, int Bytes, int Moved>
void SwapBlocks(Ipp8u* a, Ipp8u* b, int32_t x0, int32_t x1, const Ipp8u* nextB) {
  constexpr int32_t k = int32_t(sizeof(V)), kRegs = 64 / k;
  for (int64_t o = int64_t(x0) * Bytes; o < int64_t(x1) * Bytes; o += 64) {
    Prefetch(nextB + o);
    V x[kRegs], y[kRegs];
    for (int32_t r = 0; r < kRegs; ++r) {
      x[r] = Load(a + o + r * k, V{});
      y[r] = Load(b + o + r * k, V{});
    }
    // Each row's line is stored whole, in address order, before the other
    // row's: the stores interleaved, as the compiler would otherwise
    // schedule them, run a tenth slower.
    for (int32_t r = 0; r < kRegs; ++r) Store(a + o + r * k, MovedBytes<Bytes, Moved>(y[r], x[r]));
    std::atomic_signal_fence(std::memory_order_seq_cst);
    for (int32_t r = 0; r < kRegs; ++r) Store(b + o + r * k, MovedBytes<Bytes, Moved>(x[r], y[r]));
  }
}

template <typename V, int Bytes, int Moved>
void CopyBlocks(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1, const Ipp8u* nextDst) {
  constexpr int32_t k = int32_t(sizeof(V));
  for (int64_t o = int64_t(x0) * Bytes; o < int64_t(x1) * Bytes; o += 64) {
    Prefetch(nextDst + o);
    for (int32_t r = 0; r < 64; r += k)
      Store(d + o + r, MovedBytes<Bytes, Moved>(Load(s + o + r, V{}), Load(d + o + r, V{})));
  }
}

// ---- rows -----------------------------------------------------------------------

// Three-byte pixels reversed in place, as ReverseRowInPlace below.
#if defined(__SSSE3__)
void ReverseRgb24InPlace(Ipp8u* row, int32_t width, const Ipp8u* next, const Ipp8u* ahead) {
  fk::RowWithScalarTail<16 * kWideLanes>(
      width / 2, [&](int32_t x0, int32_t x1) { ReverseRgb24Blocks<VWide>(row, width, x0, x1, next, ahead); },
      [&](int32_t x0, int32_t x1) { ReverseInPlacePortable<3, 3>(row, width, x0, x1); });
}
#else
void ReverseRgb24InPlace(Ipp8u* row, int32_t width, const Ipp8u*, const Ipp8u*) {
  ReverseInPlacePortable<3, 3>(row, width, 0, width / 2);
}
#endif

// The pixels of a row reversed in place: pairs (i, width-1-i) for i below
// width/2, whole blocks from both ends inwards, the middle by the portable
// rule. `next` is the row done after this one (or this one), fetched ahead:
// its left half from `next` on, its right half in the order the left half is
// done here.
template <int Bytes, int Moved>
void ReverseRowInPlace(Ipp8u* row, int32_t width, const Ipp8u* next) {
  const Ipp8u* ahead = next + int64_t(width / 2) * Bytes;
  const auto portable = [&](int32_t x0, int32_t x1) {
    ReverseInPlacePortable<Bytes, Moved>(row, width, x0, x1);
  };
  if constexpr (Bytes == 4 && Moved == 3) {
    fk::RowWithScalarTail<kWideBytes / 4>(
        width / 2, [&](int32_t x0, int32_t x1) { ReverseAc4Blocks<VWide>(row, width, x0, x1, next, ahead); },
        portable);
  } else if constexpr (Bytes == 3) {
    ReverseRgb24InPlace(row, width, next, ahead);
  } else {
    portable(0, width / 2);
  }
}

// The source row reversed into the destination row. `nextSrc` is the source
// row done after this one (or this one), fetched ahead: the destination goes
// forwards, the source backwards.
template <int Bytes, int Moved>
void ReverseRow(const Ipp8u* __restrict src, Ipp8u* __restrict dst, int32_t width, const Ipp8u* nextSrc) {
  const auto portable = [&](int32_t x0, int32_t x1) {
    ReversePortable<Bytes, Moved>(src, dst, width, x0, x1);
  };
  if constexpr (Bytes == 4 && Moved == 3)
    fk::RowWithOverlappingTail<kWideBytes / 4>(
        width, [&](int32_t x0, int32_t x1) { ReverseAc4IntoBlocks<VWide>(src, dst, width, x0, x1, nextSrc); },
        portable);
  else
    portable(0, width);
}

// Two rows swapped. `nextB` is the row that takes b's place next (or b): the
// lower rows go backwards, so it is fetched ahead. A pixel done twice would
// be swapped back: the tail follows the blocks.
template <int Bytes, int Moved>
void SwapRows(Ipp8u* __restrict a, Ipp8u* __restrict b, int32_t width, const Ipp8u* nextB) {
  fk::RowWithScalarTail<kLinePixels<Bytes>>(
      width, [&](int32_t x0, int32_t x1) { SwapBlocks<VWide, Bytes, Moved>(a, b, x0, x1, nextB); },
      [&](int32_t x0, int32_t x1) { SwapPortable<Bytes, Moved>(a, b, x0, x1); });
}

// One row copied into another. `nextDst` is the destination row done after
// this one (or this one): the rows go backwards, so it is fetched ahead.
template <int Bytes, int Moved>
void CopyRow(const Ipp8u* __restrict src, Ipp8u* __restrict dst, int32_t width, const Ipp8u* nextDst) {
  if constexpr (Bytes == Moved)
    CopyPortable<Bytes, Moved>(src, dst, 0, width);
  else
    fk::RowWithOverlappingTail<kLinePixels<Bytes>>(
        width, [&](int32_t x0, int32_t x1) { CopyBlocks<VWide, Bytes, Moved>(src, dst, x0, x1, nextDst); },
        [&](int32_t x0, int32_t x1) { CopyPortable<Bytes, Moved>(src, dst, x0, x1); });
}

// Row height-1-y of a plane whose first row is `base` and last row `last`,
// for its row y.
template <typename T>
T* MirroredRow(T* row, T* base, T* last) {
  return last - (row - base);
}

template <int Bytes, int Moved>
IppStatus MirrorInPlace(Ipp8u* buf, int32_t step, IppiSize size, int32_t axis) {
  if (AnyNull(buf)) return ippStsNullPtrErr;
  if (IppStatus st = CheckMirror(size, axis)) return st;
  Ipp8u* last = Row(buf, step, size.height - 1);
  if (axis == ippAxsHorizontal) {
    const Ipp8u* lastPair = Row(buf, step, size.height / 2 - 1);
    fk::ForEachRow(
        size.height / 2,
        [&](Ipp8u* a) {
          Ipp8u* b = MirroredRow(a, buf, last);
          SwapRows<Bytes, Moved>(a, b, size.width, a == lastPair ? b : b - step);
        },
        fk::Rows{buf, step});
  } else {
    fk::ForEachRow(
        size.height,
        [&](Ipp8u* row) {
          ReverseRowInPlace<Bytes, Moved>(row, size.width, fk::NextRowOrLast(row, step, last));
        },
        fk::Rows{buf, step});
  }
  return ippStsNoErr;
}

template <int Bytes, int Moved>
IppStatus Mirror(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                 int32_t axis) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (IppStatus st = CheckMirror(size, axis)) return st;
  if (src == dst && srcStep == dstStep) return MirrorInPlace<Bytes, Moved>(dst, dstStep, size, axis);
  const Ipp8u* srcLast = Row(src, srcStep, size.height - 1);
  Ipp8u* dstLast = Row(dst, dstStep, size.height - 1);
  if (axis == ippAxsHorizontal) {
    fk::ForEachRow(
        size.height,
        [&](const Ipp8u* s, Ipp8u* forward) {
          Ipp8u* d = MirroredRow(forward, dst, dstLast);
          CopyRow<Bytes, Moved>(s, d, size.width, s == srcLast ? d : d - dstStep);
        },
        fk::Rows{src, srcStep}, fk::Rows{dst, dstStep});
  } else {
    fk::ForEachRow(
        size.height,
        [&](const Ipp8u* s, Ipp8u* d) {
          ReverseRow<Bytes, Moved>(s, d, size.width, fk::NextRowOrLast(s, srcStep, srcLast));
        },
        fk::Rows{src, srcStep}, fk::Rows{dst, dstStep});
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiMirror_8u_C1IR(Ipp8u* buf, int32_t step, IppiSize size, int32_t axis) {
  return MirrorInPlace<1, 1>(buf, step, size, axis);
}
IppStatus ippiMirror_8u_C3IR(Ipp8u* buf, int32_t step, IppiSize size, int32_t axis) {
  return MirrorInPlace<3, 3>(buf, step, size, axis);
}
IppStatus ippiMirror_8u_AC4IR(Ipp8u* buf, int32_t step, IppiSize size, int32_t axis) {
  return MirrorInPlace<4, 3>(buf, step, size, axis);
}
IppStatus ippiMirror_8u_C1R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                            int32_t axis) {
  return Mirror<1, 1>(src, srcStep, dst, dstStep, size, axis);
}
IppStatus ippiMirror_8u_AC4R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                             int32_t axis) {
  return Mirror<4, 3>(src, srcStep, dst, dstStep, size, axis);
}

}  // namespace FK_SIMD_NS
