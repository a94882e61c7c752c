// Copy, set, channel and arithmetic operations, compiled once per target.
#include <cstring>

#include "dispatch/dispatch.h"
#include "common/checks.h"
#include "ipp/ipp.h"

#include "common/vec.h"

namespace FK_SIMD_NS {

using namespace fk::ipp;

namespace {

// One row of n bytes. The library copy picks its method by size, and for
// the row sizes of common frames some of its methods run far below memory
// speed; rows that do not overlap go through registers here instead, and
// fetch the row copied next (`next`) ahead, which the hardware does not
// foresee at the end of each row.
void CopyRow(const Ipp8u* src, Ipp8u* dst, size_t n, const Ipp8u* next) {
#if defined(__SSE3__)
  using V = VWide;
  constexpr size_t k = sizeof(V);
  const uintptr_t s = reinterpret_cast<uintptr_t>(src), d = reinterpret_cast<uintptr_t>(dst);
  if (n >= k && (d + n <= s || s + n <= d)) {
    size_t i = 0;
    for (; i + 4 * k <= n; i += 4 * k) {
      for (size_t line = 0; line < 4 * k; line += 64)
        _mm_prefetch(reinterpret_cast<const char*>(next + i + line), _MM_HINT_T0);
      const V a = Load(src + i, V{}), b = Load(src + i + k, V{}), c = Load(src + i + 2 * k, V{}),
              e = Load(src + i + 3 * k, V{});
      Store(dst + i, a);
      Store(dst + i + k, b);
      Store(dst + i + 2 * k, c);
      Store(dst + i + 3 * k, e);
    }
    for (; i + k <= n; i += k) Store(dst + i, Load(src + i, V{}));
    if (i < n) Store(dst + n - k, Load(src + n - k, V{}));
    return;
  }
#endif
  (void)next;
  std::memmove(dst, src, n);
}

IppStatus CopyRows(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                   int32_t bytesPerPixel) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  const size_t n = size_t(size.width) * size_t(bytesPerPixel);
  for (int32_t y = 0; y < size.height; ++y)
    CopyRow(Row(src, srcStep, y), Row(dst, dstStep, y), n, Row(src, srcStep, y + (y + 1 < size.height)));
  return ippStsNoErr;
}

#if defined(__SSSE3__)
// Blocks of 16 pixels a 128-bit lane; each returns the first pixel it left.

// Three-byte pixels into bytes 0..2 of four-byte ones, byte 3 as it was
// plus alpha, saturated (alpha 0: byte 3 kept).
template <typename V>
int32_t SpreadBlocks(const Ipp8u* s, Ipp8u* d, int32_t x, int32_t width, Ipp8u addAlpha) {
  constexpr int32_t kPixels = 16 * int32_t(sizeof(V) / 16);
  static constexpr int8_t kSpread[16] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};
  const V spread = Pattern(V{}, kSpread), alpha = Splat32(V{}, int32_t(0xFF000000u));
  const V add = Splat32(V{}, int32_t(uint32_t(addAlpha) << 24));
#if defined(__AVX2__)
  if constexpr (sizeof(V) == 32) {
    // 8 pixels a register: 4 in each lane's first 12 bytes, by a dword
    // permute of a 32-byte load. The last load of a step starts 8 bytes
    // early so that it ends with the step's source bytes.
    static constexpr int32_t kFirst[8] = {0, 1, 2, 3, 3, 4, 5, 6}, kLast[8] = {2, 3, 4, 5, 5, 6, 7, 7};
    for (; x + kPixels <= width; x += kPixels) {
      const Ipp8u* in = s + 3 * x;
      const V px[4] = {PermuteDwords(Load(in, V{}), kFirst), PermuteDwords(Load(in + 24, V{}), kFirst),
                       PermuteDwords(Load(in + 48, V{}), kFirst), PermuteDwords(Load(in + 64, V{}), kLast)};
      Ipp8u* out = d + 4 * x;
      for (int k = 0; k < 4; ++k) {
        Ipp8u* o = out + 32 * k;
        Store(o, Or(Shuffle8(px[k], spread), AddsU8(And(Load(o, V{}), alpha), add)));
      }
    }
    return x;
  }
#endif
  for (; x + kPixels <= width; x += kPixels) {
    V in[3];
    LoadGroups3(s + 3 * x, in);
    V px[4] = {Shuffle8(in[0], spread), Shuffle8(AlignBytes<12>(in[1], in[0]), spread),
               Shuffle8(AlignBytes<8>(in[2], in[1]), spread), Shuffle8(ShiftBytesRight<4>(in[2]), spread)};
    GroupsToMemory4(px);
    Ipp8u* out = d + 4 * x;
    for (int k = 0; k < 4; ++k) {
      Ipp8u* o = out + k * int32_t(sizeof(V));
      Store(o, Or(px[k], AddsU8(And(Load(o, V{}), alpha), add)));
    }
  }
  return x;
}

// Bytes 0..2 of four-byte pixels as three-byte pixels.
template <typename V>
int32_t PackBlocks(const Ipp8u* s, Ipp8u* d, int32_t x, int32_t width) {
  constexpr int32_t kPixels = 16 * int32_t(sizeof(V) / 16);
  static constexpr int8_t kPack[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1};
  const V pack = Pattern(V{}, kPack);
#if defined(__AVX2__)
  if constexpr (sizeof(V) == 32) {
    // Each 32-byte load packed to 12 bytes a lane (dwords 0..2 and 4..6),
    // then each 32-byte output gathered from two of them by dword permutes.
    static constexpr int32_t k0[8] = {0, 1, 2, 4, 5, 6, 0, 0}, k1a[8] = {0, 0, 0, 0, 0, 0, 0, 1},
                             k1b[8] = {2, 4, 5, 6, 0, 0, 0, 0}, k2a[8] = {0, 0, 0, 0, 0, 1, 2, 4},
                             k2b[8] = {5, 6, 0, 0, 0, 0, 0, 0}, k3[8] = {0, 0, 0, 1, 2, 4, 5, 6};
    for (; x + kPixels <= width; x += kPixels) {
      const Ipp8u* in = s + 4 * x;
      const V q0 = Shuffle8(Load(in, V{}), pack), q1 = Shuffle8(Load(in + 32, V{}), pack),
              q2 = Shuffle8(Load(in + 64, V{}), pack), q3 = Shuffle8(Load(in + 96, V{}), pack);
      Ipp8u* out = d + 3 * x;
      Store(out, BlendDwords<0xC0>(PermuteDwords(q0, k0), PermuteDwords(q1, k1a)));
      Store(out + 32, BlendDwords<0xF0>(PermuteDwords(q1, k1b), PermuteDwords(q2, k2a)));
      Store(out + 64, BlendDwords<0xFC>(PermuteDwords(q2, k2b), PermuteDwords(q3, k3)));
    }
    return x;
  }
#endif
  for (; x + kPixels <= width; x += kPixels) {
    V in[4];
    LoadGroups4(s + 4 * x, in);
    const V p0 = Shuffle8(in[0], pack), p1 = Shuffle8(in[1], pack), p2 = Shuffle8(in[2], pack),
            p3 = Shuffle8(in[3], pack);
    const V out[3] = {Or(p0, ShiftBytesLeft<12>(p1)), Or(ShiftBytesRight<4>(p1), ShiftBytesLeft<8>(p2)),
                      Or(ShiftBytesRight<8>(p2), ShiftBytesLeft<4>(p3))};
    StoreGroups3(d + 3 * x, out);
  }
  return x;
}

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

// The whole group is read before any of it is written, so s may equal d.
template <typename V>
int32_t SwapBlocks(const Ipp8u* s, Ipp8u* d, int32_t x, int32_t width, const SwapPatterns& sp) {
  constexpr int32_t kPixels = 16 * int32_t(sizeof(V) / 16);
  const V m00 = Pattern(V{}, sp.p[0]), m01 = Pattern(V{}, sp.p[1]), m10 = Pattern(V{}, sp.p[2]),
          m11 = Pattern(V{}, sp.p[3]), m12 = Pattern(V{}, sp.p[4]), m21 = Pattern(V{}, sp.p[5]),
          m22 = Pattern(V{}, sp.p[6]);
  for (; x + kPixels <= width; x += kPixels) {
    V in[3];
    LoadGroups3(s + 3 * x, in);
    const V out[3] = {Or(Shuffle8(in[0], m00), Shuffle8(in[1], m01)),
                      Or(Or(Shuffle8(in[0], m10), Shuffle8(in[1], m11)), Shuffle8(in[2], m12)),
                      Or(Shuffle8(in[1], m21), Shuffle8(in[2], m22))};
    StoreGroups3(d + 3 * x, out);
  }
  return x;
}

// Saturating add of a 16-byte pattern repeating from p[0]; single bytes up
// to the first address aligned to the register (stores that straddle cache
// lines cost twice), whole registers from there.
template <typename V>
int64_t AddBlocks(Ipp8u* p, int64_t x, int64_t n, const int8_t (&pattern)[16]) {
  constexpr int64_t kBytes = int64_t(sizeof(V));
  if (x + 2 * kBytes > n) return x;
  for (; (reinterpret_cast<uintptr_t>(p + x) & uintptr_t(kBytes - 1)) != 0; ++x) {
    const int32_t v = p[x] + Ipp8u(pattern[x & 15]);
    p[x] = Ipp8u(v > 255 ? 255 : v);
  }
  int8_t from[16];
  for (int k = 0; k < 16; ++k) from[k] = pattern[(x + k) & 15];
  const V add = Pattern(V{}, from);
  for (; x + kBytes <= n; x += kBytes) Store(p + x, AddsU8(Load(p + x, V{}), add));
  return x;
}
#endif

}  // namespace

IppStatus ippiCopy_8u_C1R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                          IppiSize size) {
  return CopyRows(src, srcStep, dst, dstStep, size, 1);
}

IppStatus ippiCopy_8u_C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                          IppiSize size) {
  return CopyRows(src, srcStep, dst, dstStep, size, 3);
}

IppStatus ippiCopy_8u_C4R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                          IppiSize size) {
  return CopyRows(src, srcStep, dst, dstStep, size, 4);
}

IppStatus ippiCopy_8u_AC4C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                             IppiSize size) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  for (int32_t y = 0; y < size.height; ++y) {
    const Ipp8u* __restrict s = Row(src, srcStep, y);
    Ipp8u* __restrict d = Row(dst, dstStep, y);
    int32_t x = 0;
#if defined(__SSSE3__)
    x = PackBlocks<VWide>(s, d, x, size.width);
    if (kWideLanes > 1) x = PackBlocks<V128>(s, d, x, size.width);
#endif
    for (; x < size.width; ++x) {
      d[3 * x + 0] = s[4 * x + 0];
      d[3 * x + 1] = s[4 * x + 1];
      d[3 * x + 2] = s[4 * x + 2];
    }
  }
  return ippStsNoErr;
}

namespace {

IppStatus SpreadRows(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                     Ipp8u addAlpha) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  for (int32_t y = 0; y < size.height; ++y) {
    const Ipp8u* __restrict s = Row(src, srcStep, y);
    Ipp8u* __restrict d = Row(dst, dstStep, y);
    int32_t x = 0;
#if defined(__SSSE3__)
    x = SpreadBlocks<VWide>(s, d, x, size.width, addAlpha);
    if (kWideLanes > 1) x = SpreadBlocks<V128>(s, d, x, size.width, addAlpha);
#endif
    for (; x < size.width; ++x) {
      d[4 * x + 0] = s[3 * x + 0];
      d[4 * x + 1] = s[3 * x + 1];
      d[4 * x + 2] = s[3 * x + 2];
      const int32_t a = d[4 * x + 3] + addAlpha;
      d[4 * x + 3] = Ipp8u(a > 255 ? 255 : a);
    }
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiCopy_8u_C3AC4R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                             IppiSize size) {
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
  for (int32_t y = 0; y < size.height; ++y) std::memset(Row(dst, step, y), value, size_t(size.width));
  return ippStsNoErr;
}

IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* dst, int32_t step, IppiSize size) {
  if (AnyNull(value, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  const Ipp8u v0 = value[0], v1 = value[1], v2 = value[2];
  for (int32_t y = 0; y < size.height; ++y) {
    Ipp8u* __restrict d = Row(dst, step, y);
    for (int32_t x = 0; x < size.width; ++x) {
      d[3 * x + 0] = v0;
      d[3 * x + 1] = v1;
      d[3 * x + 2] = v2;
    }
  }
  return ippStsNoErr;
}

IppStatus ippsSet_8u(Ipp8u value, Ipp8u* dst, int32_t len) {
  if (AnyNull(dst)) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  std::memset(dst, value, size_t(len));
  return ippStsNoErr;
}

IppStatus ippsZero_8u(Ipp8u* dst, int32_t len) { return ippsSet_8u(0, dst, len); }

IppStatus ippiAddC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* buf, int32_t step, IppiSize size,
                              int32_t scale) {
  if (AnyNull(value, buf)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  if (scale == 0) {
    // Saturating add of a repeating 4-byte pattern: 16 bytes at a time.
    int8_t pattern[16];
    for (int k = 0; k < 16; ++k) pattern[k] = int8_t(value[k & 3]);
    const int64_t n = int64_t(size.width) * 4;
    for (int32_t y = 0; y < size.height; ++y) {
      Ipp8u* __restrict p = Row(buf, step, y);
      int64_t x = 0;
#if defined(__SSSE3__)
      x = AddBlocks<VWide>(p, x, n, pattern);
      if (kWideLanes > 1) x = AddBlocks<V128>(p, x, n, pattern);
#endif
      for (; x + 16 <= n; x += 16)
        for (int k = 0; k < 16; ++k) {
          const int32_t v = p[x + k] + Ipp8u(pattern[(x + k) & 15]);
          p[x + k] = Ipp8u(v > 255 ? 255 : v);
        }
      for (; x < n; ++x) {
        const int32_t v = p[x] + Ipp8u(pattern[x & 15]);
        p[x] = Ipp8u(v > 255 ? 255 : v);
      }
    }
    return ippStsNoErr;
  }
  for (int32_t y = 0; y < size.height; ++y) {
    Ipp8u* __restrict p = Row(buf, step, y);
    for (int64_t x = 0; x < int64_t(size.width) * 4; ++x) {
      int32_t v = int32_t(p[x]) + value[x & 3];
      if (scale > 0) {
        // Divide by 2^scale, rounding half to even.
        const int32_t half = 1 << (scale - 1);
        const int32_t q = v >> scale, r = v & ((1 << scale) - 1);
        v = q + ((r > half || (r == half && (q & 1))) ? 1 : 0);
      } else {
        v = scale <= -8 ? (v ? 255 : 0) : v << -scale;
      }
      p[x] = Ipp8u(v > 255 ? 255 : v);
    }
  }
  return ippStsNoErr;
}

IppStatus ippiSwapChannels_8u_C3R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst,
                                  int32_t dstStep, IppiSize size, const int32_t order[3]) {
  if (AnyNull(src, dst, order)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  if (srcStep == 0 || dstStep == 0) return ippStsStepErr;
  for (int k = 0; k < 3; ++k)
    if (order[k] < 0 || order[k] > 2) return ippStsChannelOrderErr;
  const int32_t o0 = order[0], o1 = order[1], o2 = order[2];
#if defined(__SSSE3__)
  const SwapPatterns patterns(order);
#endif
  for (int32_t y = 0; y < size.height; ++y) {
    const Ipp8u* s = Row(src, srcStep, y);
    Ipp8u* d = Row(dst, dstStep, y);
    int32_t x = 0;
#if defined(__SSSE3__)
    x = SwapBlocks<VWide>(s, d, x, size.width, patterns);
    if (kWideLanes > 1) x = SwapBlocks<V128>(s, d, x, size.width, patterns);
    // The last few pixels 4 per step through a 16-byte load and store that
    // stay in the row; bytes 12..15 are stored as they were read and redone
    // next step, so src may equal dst.
    const __m128i shuffle = _mm_setr_epi8(int8_t(o0), int8_t(o1), int8_t(o2), int8_t(3 + o0), int8_t(3 + o1),
                                          int8_t(3 + o2), int8_t(6 + o0), int8_t(6 + o1), int8_t(6 + o2),
                                          int8_t(9 + o0), int8_t(9 + o1), int8_t(9 + o2), 12, 13, 14, 15);
    for (; x + 6 <= size.width; x += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * x),
                       _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * x)), shuffle));
#endif
    // s may equal d: read the whole pixel before writing it.
    for (; x < size.width; ++x) {
      const Ipp8u p0 = s[3 * x + o0], p1 = s[3 * x + o1], p2 = s[3 * x + o2];
      d[3 * x + 0] = p0;
      d[3 * x + 1] = p1;
      d[3 * x + 2] = p2;
    }
  }
  return ippStsNoErr;
}

}  // namespace FK_SIMD_NS
