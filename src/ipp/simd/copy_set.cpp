// Copy, set, channel and arithmetic operations, compiled once per target.
//
// Every row kernel has a portable form, which defines the bytes, and vector
// blocks written once over the register type. The copies between three- and
// four-byte pixels and the channel swap move bytes within registers, which
// takes SSSE3: the builds below it run their portable rows.
#include <cstring>

#include "common/checks.h"
#include "common/rows.h"
#include "common/vec.h"
#include "ipp/ipp.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

// ---- row copies -------------------------------------------------------------

// Bytes [x0, x1) of a row, four registers a step while they last: each line
// of `next` (the row copied next) is fetched ahead, which the hardware does
// not foresee at the end of each row.
template <typename V>
inline void CopyBlocks(const Ipp8u* src, Ipp8u* dst, int32_t x0, int32_t x1, const Ipp8u* next) {
  constexpr int32_t k = int32_t(sizeof(V));
  int32_t i = x0;
  for (; i + 4 * k <= x1; i += 4 * k) {
    for (int32_t line = 0; line < 4 * k; line += 64) Prefetch(next + i + line);
    const V a = Load(src + i, V{}), b = Load(src + i + k, V{}), c = Load(src + i + 2 * k, V{}),
            e = Load(src + i + 3 * k, V{});
    Store(dst + i, a);
    Store(dst + i + k, b);
    Store(dst + i + 2 * k, c);
    Store(dst + i + 3 * k, e);
  }
  for (; i < x1; i += k) Store(dst + i, Load(src + i, V{}));
}

// One row of n bytes. The library copy picks its method by size, and for
// the row sizes of common frames some of its methods run far below memory
// speed; rows that do not overlap go through registers here instead.
void CopyRow(const Ipp8u* src, Ipp8u* dst, int64_t n, const Ipp8u* next) {
  const uintptr_t s = reinterpret_cast<uintptr_t>(src), d = reinterpret_cast<uintptr_t>(dst);
  const bool apart = d + uint64_t(n) <= s || s + uint64_t(n) <= d;
  if (!apart || n > INT32_MAX) {
    std::memmove(dst, src, size_t(n));
    return;
  }
  fk::RowWithOverlappingTail<kWideBytes>(
      int32_t(n), [&](int32_t x0, int32_t x1) { CopyBlocks<VWide>(src, dst, x0, x1, next); },
      [&](int32_t x0, int32_t x1) { std::memcpy(dst + x0, src + x0, size_t(x1 - x0)); });
}

IppStatus CopyRows(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                   int32_t bytesPerPixel) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  const int64_t n = int64_t(size.width) * bytesPerPixel;
  const Ipp8u* last = Row(src, srcStep, size.height - 1);
  fk::ForEachRow(
      size.height, [&](const Ipp8u* s, Ipp8u* d) { CopyRow(s, d, n, fk::NextRowOrLast(s, srcStep, last)); },
      fk::Rows{src, srcStep}, fk::Rows{dst, dstStep});
  return ippStsNoErr;
}

// ---- three- and four-byte pixels -------------------------------------------

// Bytes 0..2 of four-byte pixels [x0, x1) as three-byte pixels.
void PackPixelsPortable(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t x0, int32_t x1) {
  for (int32_t x = x0; x < x1; ++x) {
    d[3 * x + 0] = s[4 * x + 0];
    d[3 * x + 1] = s[4 * x + 1];
    d[3 * x + 2] = s[4 * x + 2];
  }
}

// Three-byte pixels [x0, x1) into bytes 0..2 of four-byte ones, byte 3 as it
// was plus addAlpha, saturated (0: byte 3 kept).
void SpreadPixelsPortable(const Ipp8u* __restrict s, Ipp8u* __restrict d, int32_t x0, int32_t x1,
                          Ipp8u addAlpha) {
  for (int32_t x = x0; x < x1; ++x) {
    d[4 * x + 0] = s[3 * x + 0];
    d[4 * x + 1] = s[3 * x + 1];
    d[4 * x + 2] = s[3 * x + 2];
    const int32_t a = d[4 * x + 3] + addAlpha;
    d[4 * x + 3] = Ipp8u(a > 255 ? 255 : a);
  }
}

#if defined(__SSSE3__)
// Blocks of 16 pixels a 128-bit lane.
template <typename V>
constexpr int32_t kPixelBlock = 16 * int32_t(sizeof(V) / 16);

// Byte 3 of every pixel from the destination as it was, with addAlpha
// added when Add; bytes 0..2 from the source.
template <bool Add, typename V>
void SpreadBlocks(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1, Ipp8u addAlpha) {
  static constexpr int8_t kSpread[16] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};
  const V spread = Pattern(V{}, kSpread), alpha = Splat32(V{}, int32_t(0xFF000000u));
  const V add = Splat32(V{}, int32_t(uint32_t(addAlpha) << 24));
  const auto put = [&](Ipp8u* o, V px) {
    const V old = Load(o, V{});
    Store(o, Select(alpha, Add ? AddsU8(old, add) : old, px));
  };
#if defined(__AVX2__)
  if constexpr (sizeof(V) == 32) {
    // 8 pixels a register: 4 in each lane's first 12 bytes, by a dword
    // permute of a 32-byte load. The last load of a step starts 8 bytes
    // early so that it ends with the step's source bytes.
    static constexpr int32_t kFirst[8] = {0, 1, 2, 3, 3, 4, 5, 6}, kLast[8] = {2, 3, 4, 5, 5, 6, 7, 7};
    for (int32_t x = x0; x < x1; x += kPixelBlock<V>) {
      const Ipp8u* in = s + 3 * x;
      const V px[4] = {PermuteDwords(Load(in, V{}), kFirst), PermuteDwords(Load(in + 24, V{}), kFirst),
                       PermuteDwords(Load(in + 48, V{}), kFirst), PermuteDwords(Load(in + 64, V{}), kLast)};
      Ipp8u* out = d + 4 * x;
      for (int k = 0; k < 4; ++k) put(out + 32 * k, Shuffle8(px[k], spread));
    }
    return;
  }
#endif
  for (int32_t x = x0; x < x1; x += kPixelBlock<V>) {
    V in[3];
    LoadGroups3(s + 3 * x, in);
    V px[4] = {Shuffle8(in[0], spread), Shuffle8(AlignBytes<12>(in[1], in[0]), spread),
               Shuffle8(AlignBytes<8>(in[2], in[1]), spread), Shuffle8(ShiftBytesRight<4>(in[2]), spread)};
    GroupsToMemory4(px);
    Ipp8u* out = d + 4 * x;
    for (int k = 0; k < 4; ++k) put(out + k * int32_t(sizeof(V)), px[k]);
  }
}

template <typename V>
void PackBlocks(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1) {
  static constexpr int8_t kPack[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1};
  const V pack = Pattern(V{}, kPack);
#if defined(__AVX2__)
  if constexpr (sizeof(V) == 32) {
    // Each 32-byte load packed to 12 bytes a lane (dwords 0..2 and 4..6),
    // then each 32-byte output gathered from two of them by dword permutes.
    static constexpr int32_t k0[8] = {0, 1, 2, 4, 5, 6, 0, 0}, k1a[8] = {0, 0, 0, 0, 0, 0, 0, 1},
                             k1b[8] = {2, 4, 5, 6, 0, 0, 0, 0}, k2a[8] = {0, 0, 0, 0, 0, 1, 2, 4},
                             k2b[8] = {5, 6, 0, 0, 0, 0, 0, 0}, k3[8] = {0, 0, 0, 1, 2, 4, 5, 6};
    for (int32_t x = x0; x < x1; x += kPixelBlock<V>) {
      const Ipp8u* in = s + 4 * x;
      const V q0 = Shuffle8(Load(in, V{}), pack), q1 = Shuffle8(Load(in + 32, V{}), pack),
              q2 = Shuffle8(Load(in + 64, V{}), pack), q3 = Shuffle8(Load(in + 96, V{}), pack);
      Ipp8u* out = d + 3 * x;
      Store(out, BlendDwords<0xC0>(PermuteDwords(q0, k0), PermuteDwords(q1, k1a)));
      Store(out + 32, BlendDwords<0xF0>(PermuteDwords(q1, k1b), PermuteDwords(q2, k2a)));
      Store(out + 64, BlendDwords<0xFC>(PermuteDwords(q2, k2b), PermuteDwords(q3, k3)));
    }
    return;
  }
#endif
  for (int32_t x = x0; x < x1; x += kPixelBlock<V>) {
    V in[4];
    LoadGroups4(s + 4 * x, in);
    const V p0 = Shuffle8(in[0], pack), p1 = Shuffle8(in[1], pack), p2 = Shuffle8(in[2], pack),
            p3 = Shuffle8(in[3], pack);
    const V out[3] = {Or(p0, ShiftBytesLeft<12>(p1)), Or(ShiftBytesRight<4>(p1), ShiftBytesLeft<8>(p2)),
                      Or(ShiftBytesRight<8>(p2), ShiftBytesLeft<4>(p3))};
    StoreGroups3(d + 3 * x, out);
  }
}

// A conversion in place (dst == src) works block after block; the tail
// follows the blocks by the scalar rule, never overlapping them, so that it
// reads no byte already written.
void PackRow(const Ipp8u* s, Ipp8u* d, int32_t width) {
  fk::RowWithScalarTail<kPixelBlock<VWide>>(
      width, [&](int32_t x0, int32_t x1) { PackBlocks<VWide>(s, d, x0, x1); },
      [&](int32_t x0, int32_t x1) { PackPixelsPortable(s, d, x0, x1); });
}

// Byte 3 grows by addAlpha once per call: the tail may not be done twice.
void SpreadRow(const Ipp8u* s, Ipp8u* d, int32_t width, Ipp8u addAlpha) {
  fk::RowWithScalarTail<kPixelBlock<VWide>>(
      width,
      [&](int32_t x0, int32_t x1) {
        if (addAlpha)
          SpreadBlocks<true, VWide>(s, d, x0, x1, addAlpha);
        else
          SpreadBlocks<false, VWide>(s, d, x0, x1, addAlpha);
      },
      [&](int32_t x0, int32_t x1) { SpreadPixelsPortable(s, d, x0, x1, addAlpha); });
}
#else
void PackRow(const Ipp8u* s, Ipp8u* d, int32_t width) { PackPixelsPortable(s, d, 0, width); }
void SpreadRow(const Ipp8u* s, Ipp8u* d, int32_t width, Ipp8u addAlpha) {
  SpreadPixelsPortable(s, d, 0, width, addAlpha);
}
#endif

IppStatus SpreadRows(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                     Ipp8u addAlpha) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  fk::ForEachRow(
      size.height, [&](const Ipp8u* s, Ipp8u* d) { SpreadRow(s, d, size.width, addAlpha); },
      fk::Rows{src, srcStep}, fk::Rows{dst, dstStep});
  return ippStsNoErr;
}

// ---- channel swap -------------------------------------------------------------

// Pixels [x0, x1); s may equal d: each pixel is read whole before it is
// written.
void SwapPixelsPortable(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1, const int32_t order[3]) {
  const int32_t o0 = order[0], o1 = order[1], o2 = order[2];
  for (int32_t x = x0; x < x1; ++x) {
    const Ipp8u p0 = s[3 * x + o0], p1 = s[3 * x + o1], p2 = s[3 * x + o2];
    d[3 * x + 0] = p0;
    d[3 * x + 1] = p1;
    d[3 * x + 2] = p2;
  }
}

#if defined(__SSSE3__)
// Byte shuffles of a three-channel swap over one 48-byte group: output
// block k takes from input blocks k-1..k+1; a pair (k, j) pattern picks the
// bytes of input block j, -128 elsewhere.
struct SwapPatterns {
  static constexpr int kPairs = 7;
  static constexpr int kOut[kPairs] = {0, 0, 1, 1, 1, 2, 2};
  static constexpr int kIn[kPairs] = {0, 1, 0, 1, 2, 1, 2};
  int8_t p[kPairs][16];

  explicit SwapPatterns(const int32_t order[3]) {
    for (int m = 0; m < kPairs; ++m)
      for (int i = 0; i < 16; ++i) {
        const int b = 16 * kOut[m] + i, from = b - b % 3 + order[b % 3];
        p[m][i] = from / 16 == kIn[m] ? int8_t(from % 16) : int8_t(-128);
      }
  }
};

// Each group is read whole before any of it is written, so s may equal d.
template <typename V>
void SwapBlocks(const Ipp8u* s, Ipp8u* d, int32_t x0, int32_t x1, const SwapPatterns& sp) {
  const V m00 = Pattern(V{}, sp.p[0]), m01 = Pattern(V{}, sp.p[1]), m10 = Pattern(V{}, sp.p[2]),
          m11 = Pattern(V{}, sp.p[3]), m12 = Pattern(V{}, sp.p[4]), m21 = Pattern(V{}, sp.p[5]),
          m22 = Pattern(V{}, sp.p[6]);
  for (int32_t x = x0; x < x1; x += kPixelBlock<V>) {
    V in[3];
    LoadGroups3(s + 3 * x, in);
    const V out[3] = {Or(Shuffle8(in[0], m00), Shuffle8(in[1], m01)),
                      Or(Or(Shuffle8(in[0], m10), Shuffle8(in[1], m11)), Shuffle8(in[2], m12)),
                      Or(Shuffle8(in[1], m21), Shuffle8(in[2], m22))};
    StoreGroups3(d + 3 * x, out);
  }
}

// In place the tail may not be done twice.
void SwapRow(const Ipp8u* s, Ipp8u* d, int32_t width, const int32_t order[3], const SwapPatterns& patterns) {
  fk::RowWithScalarTail<kPixelBlock<VWide>>(
      width, [&](int32_t x0, int32_t x1) { SwapBlocks<VWide>(s, d, x0, x1, patterns); },
      [&](int32_t x0, int32_t x1) { SwapPixelsPortable(s, d, x0, x1, order); });
}
#else
// No shuffles below SSSE3.
struct SwapPatterns {
  explicit SwapPatterns(const int32_t*) {}
};
void SwapRow(const Ipp8u* s, Ipp8u* d, int32_t width, const int32_t order[3], const SwapPatterns&) {
  SwapPixelsPortable(s, d, 0, width, order);
}
#endif

// ---- arithmetic ---------------------------------------------------------------

// value[k] added to byte k of pixels [x0, x1), saturated.
void AddPixelsPortable(Ipp8u* p, const Ipp8u value[4], int32_t x0, int32_t x1) {
  for (int64_t i = 4 * int64_t(x0); i < 4 * int64_t(x1); ++i) {
    const int32_t v = p[i] + value[i & 3];
    p[i] = Ipp8u(v > 255 ? 255 : v);
  }
}

template <typename V>
void AddBlocks(Ipp8u* p, V add, int32_t x0, int32_t x1) {
  for (int64_t i = 4 * int64_t(x0); i < 4 * int64_t(x1); i += int64_t(sizeof(V)))
    Store(p + i, AddsU8(Load(p + i, V{}), add));
}

// One row, in place: pixels one by one up to the first address aligned to the
// register (stores that straddle cache lines cost twice), whole registers
// from there. Rows shorter than two registers, and rows whose pixels are not
// aligned to 4 bytes, are not aligned first.
void AddRow(Ipp8u* p, int32_t width, const Ipp8u value[4], VWide add) {
  constexpr int32_t kPixels = kWideBytes / 4;
  const uint32_t misaligned = uint32_t(reinterpret_cast<uintptr_t>(p) & uintptr_t(kWideBytes - 1));
  const int32_t head =
      width < 2 * kPixels || misaligned % 4 != 0 ? 0 : int32_t((kWideBytes - misaligned) % kWideBytes / 4);
  AddPixelsPortable(p, value, 0, head);
  Ipp8u* rest = p + 4 * int64_t(head);
  fk::RowWithScalarTail<kPixels>(
      width - head, [&](int32_t x0, int32_t x1) { AddBlocks(rest, add, x0, x1); },
      [&](int32_t x0, int32_t x1) { AddPixelsPortable(rest, value, x0, x1); });
}

// value[k] added to byte k of every pixel, then divided by 2^scale with
// rounding half to even (scale < 0: multiplied), saturated.
void AddScaledRow(Ipp8u* p, int32_t width, const Ipp8u value[4], int32_t scale) {
  for (int64_t x = 0; x < int64_t(width) * 4; ++x) {
    int32_t v = int32_t(p[x]) + value[x & 3];
    if (scale > 0) {
      const int32_t half = 1 << (scale - 1);
      const int32_t q = v >> scale, r = v & ((1 << scale) - 1);
      v = q + ((r > half || (r == half && (q & 1))) ? 1 : 0);
    } else {
      v = scale <= -8 ? (v ? 255 : 0) : v << -scale;
    }
    p[x] = Ipp8u(v > 255 ? 255 : v);
  }
}

}  // namespace

IppStatus ippiCopy_8u_C1R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size) {
  return CopyRows(src, srcStep, dst, dstStep, size, 1);
}

IppStatus ippiCopy_8u_C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size) {
  return CopyRows(src, srcStep, dst, dstStep, size, 3);
}

IppStatus ippiCopy_8u_C4R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size) {
  return CopyRows(src, srcStep, dst, dstStep, size, 4);
}

IppStatus ippiCopy_8u_AC4C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  fk::ForEachRow(
      size.height, [&](const Ipp8u* s, Ipp8u* d) { PackRow(s, d, size.width); }, fk::Rows{src, srcStep},
      fk::Rows{dst, dstStep});
  return ippStsNoErr;
}

IppStatus ippiCopy_8u_C3AC4R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size) {
  return SpreadRows(src, srcStep, dst, dstStep, size, 0);
}

IppStatus CopyC3AC4AddAlpha(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                            Ipp8u alpha) {
  return SpreadRows(src, srcStep, dst, dstStep, size, alpha);
}

IppStatus ippsCopy_8u(const Ipp8u* src, Ipp8u* dst, int32_t len) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  std::memmove(dst, src, size_t(len));
  return ippStsNoErr;
}

IppStatus ippiSet_8u_C1R(Ipp8u value, Ipp8u* dst, int32_t step, IppiSize size) {
  if (AnyNull(dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  fk::ForEachRow(
      size.height, [&](Ipp8u* d) { std::memset(d, value, size_t(size.width)); }, fk::Rows{dst, step});
  return ippStsNoErr;
}

IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* dst, int32_t step, IppiSize size) {
  if (AnyNull(value, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  const Ipp8u v0 = value[0], v1 = value[1], v2 = value[2];
  fk::ForEachRow(
      size.height,
      [&](Ipp8u* __restrict d) {
        for (int32_t x = 0; x < size.width; ++x) {
          d[3 * x + 0] = v0;
          d[3 * x + 1] = v1;
          d[3 * x + 2] = v2;
        }
      },
      fk::Rows{dst, step});
  return ippStsNoErr;
}

IppStatus ippsSet_8u(Ipp8u value, Ipp8u* dst, int32_t len) {
  if (AnyNull(dst)) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  std::memset(dst, value, size_t(len));
  return ippStsNoErr;
}

IppStatus ippsZero_8u(Ipp8u* dst, int32_t len) { return ippsSet_8u(0, dst, len); }

IppStatus ippiAddC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* buf, int32_t step, IppiSize size, int32_t scale) {
  if (AnyNull(value, buf)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  uint32_t word;
  std::memcpy(&word, value, 4);
  const VWide add = Splat32(VWide{}, int32_t(word));
  fk::ForEachRow(
      size.height,
      [&](Ipp8u* p) {
        if (scale == 0)
          AddRow(p, size.width, value, add);
        else
          AddScaledRow(p, size.width, value, scale);
      },
      fk::Rows{buf, step});
  return ippStsNoErr;
}

IppStatus ippiSwapChannels_8u_C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                                  IppiSize size, const int32_t order[3]) {
  if (AnyNull(src, dst, order)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  if (srcStep == 0 || dstStep == 0) return ippStsStepErr;
  for (int k = 0; k < 3; ++k)
    if (order[k] < 0 || order[k] > 2) return ippStsChannelOrderErr;
  const SwapPatterns patterns(order);
  fk::ForEachRow(
      size.height, [&](const Ipp8u* s, Ipp8u* d) { SwapRow(s, d, size.width, order, patterns); },
      fk::Rows{src, srcStep}, fk::Rows{dst, dstStep});
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
