// Copy, set, channel and arithmetic operations, compiled once per target.
#include <cstring>

#include "dispatch/dispatch.h"
#include "ipp/checks.h"
#include "ipp/ipp.h"

#include "dispatch/simd/vec.h"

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
    for (int32_t x = 0; x < size.width; ++x) {
      d[3 * x + 0] = s[4 * x + 0];
      d[3 * x + 1] = s[4 * x + 1];
      d[3 * x + 2] = s[4 * x + 2];
    }
  }
  return ippStsNoErr;
}

IppStatus ippiCopy_8u_C3AC4R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                             IppiSize size) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (EmptySize(size)) return ippStsSizeErr;
  for (int32_t y = 0; y < size.height; ++y) {
    const Ipp8u* __restrict s = Row(src, srcStep, y);
    Ipp8u* __restrict d = Row(dst, dstStep, y);
    int32_t x = 0;
#if defined(__SSSE3__)
    // 4 pixels a lane per step from 16-byte loads that stay in the row.
    using V = VWide;
    constexpr int kLanes = kWideLanes;
    static constexpr int8_t kSpread[16] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};
    const V spread = Pattern(V{}, kSpread), alpha = Splat32(V{}, int32_t(0xFF000000u));
    constexpr int32_t kPixels = 4 * kLanes;
    for (; x + kPixels + 2 <= size.width; x += kPixels) {
      const V px = Shuffle8(LoadLanes(s + 3 * x, s + 3 * x + 12, V{}), spread);
      Ipp8u* out = d + 4 * x;
      Store(out, Or(px, And(Load(out, V{}), alpha)));
    }
#endif
    for (; x < size.width; ++x) {
      d[4 * x + 0] = s[3 * x + 0];
      d[4 * x + 1] = s[3 * x + 1];
      d[4 * x + 2] = s[3 * x + 2];
    }
  }
  return ippStsNoErr;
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
    Ipp8u pattern[16];
    for (int k = 0; k < 16; ++k) pattern[k] = value[k & 3];
    const int64_t n = int64_t(size.width) * 4;
    for (int32_t y = 0; y < size.height; ++y) {
      Ipp8u* __restrict p = Row(buf, step, y);
      int64_t x = 0;
      for (; x + 16 <= n; x += 16)
        for (int k = 0; k < 16; ++k) {
          const int32_t v = p[x + k] + pattern[k];
          p[x + k] = Ipp8u(v > 255 ? 255 : v);
        }
      for (; x < n; ++x) {
        const int32_t v = p[x] + pattern[x & 15];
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
  for (int32_t y = 0; y < size.height; ++y) {
    const Ipp8u* s = Row(src, srcStep, y);
    Ipp8u* d = Row(dst, dstStep, y);
    int32_t x = 0;
#if defined(__SSSE3__)
    // 4 pixels per step through a 16-byte load and store that stay in the
    // row; bytes 12..15 are stored as they were read and redone next step,
    // so src may equal dst.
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
