// Mirror operations, compiled once per target.
#include <cstdint>
#include <cstring>

#include <emmintrin.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "dispatch/dispatch.h"
#include "common/checks.h"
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

// Four-byte pixels whose bytes 0..2 move and byte 3 stays: handled as
// 32-bit words, merged under this mask, which the compiler vectorises.
constexpr uint32_t kColour = 0x00FFFFFFu;

inline uint32_t LoadWord(const Ipp8u* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void StoreWord(Ipp8u* p, uint32_t v) { std::memcpy(p, &v, 4); }
// The colour bytes of `from` with the alpha byte of `into`.
inline uint32_t Merge(uint32_t from, uint32_t into) { return (from & kColour) | (into & ~kColour); }

// Reversing a row walks one of its streams backwards, which the hardware
// does not fetch ahead well; the vector loops fetch those bytes of the next
// row in forward order instead, while the current row is being done (and,
// in place, the other half of the next row too, whose start the hardware
// does not foresee either).
inline void FetchAhead(const Ipp8u* p) {
#if defined(__SSE3__)
  _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
#else
  (void)p;
#endif
}

#if defined(__SSSE3__)
// Reverses the order of 16 three-byte pixels held in three vectors: output
// byte 3k + c is input byte 3(15 - k) + c. Output vector j takes bytes of
// the input vectors named by kSources.
struct Rgb24Reverse {
  __m128i mask[3][3];
  Rgb24Reverse() {
    alignas(16) int8_t m[3][3][16];
    for (int j = 0; j < 3; ++j)
      for (int b = 0; b < 16; ++b) {
        const int out = 16 * j + b, in = 3 * (15 - out / 3) + out % 3;
        for (int v = 0; v < 3; ++v) m[j][v][b] = int8_t(in / 16 == v ? in % 16 : -1);
      }
    for (int j = 0; j < 3; ++j)
      for (int v = 0; v < 3; ++v) mask[j][v] = _mm_load_si128(reinterpret_cast<const __m128i*>(m[j][v]));
  }
  // Output 0 takes input vectors 1 and 2, output 1 all three, output 2
  // vectors 0 and 1.
  void Apply(const Ipp8u* src, __m128i out[3]) const {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    out[0] = _mm_or_si128(_mm_shuffle_epi8(v1, mask[0][1]), _mm_shuffle_epi8(v2, mask[0][2]));
    out[1] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v0, mask[1][0]), _mm_shuffle_epi8(v1, mask[1][1])),
                          _mm_shuffle_epi8(v2, mask[1][2]));
    out[2] = _mm_or_si128(_mm_shuffle_epi8(v0, mask[2][0]), _mm_shuffle_epi8(v1, mask[2][1]));
  }
};

inline void Store3(Ipp8u* p, const __m128i v[3]) {
  for (int j = 0; j < 3; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * j), v[j]);
}

#if defined(__AVX2__)
// Reverses the order of 32 three-byte pixels (96 bytes). Each 16-byte lane
// of the output draws on 18 consecutive input bytes, which two 16-byte
// windows cover: one starting at the lowest of them, one ending at the
// highest; each output register ORs one in-lane shuffle of each pair of
// windows.
struct Rgb24Reverse32Table {
  alignas(32) int8_t first[3][32], second[3][32];
  int32_t firstAt[6], secondAt[6];
};
constexpr int Rgb24Source32(int out) { return 3 * (31 - out / 3) + out % 3; }
constexpr Rgb24Reverse32Table MakeRgb24Reverse32() {
  Rgb24Reverse32Table t{};
  for (int lane = 0; lane < 6; ++lane) {
    int lo = 96, hi = -1;
    for (int b = 0; b < 16; ++b) {
      const int in = Rgb24Source32(16 * lane + b);
      lo = in < lo ? in : lo;
      hi = in > hi ? in : hi;
    }
    t.firstAt[lane] = lo;
    t.secondAt[lane] = hi - 15;
    for (int b = 0; b < 16; ++b) {
      const int in = Rgb24Source32(16 * lane + b);
      const bool inFirst = in < lo + 16;
      t.first[lane / 2][16 * (lane % 2) + b] = int8_t(inFirst ? in - lo : -1);
      t.second[lane / 2][16 * (lane % 2) + b] = int8_t(inFirst ? -1 : in - (hi - 15));
    }
  }
  return t;
}
constexpr Rgb24Reverse32Table kRgb24Reverse32 = MakeRgb24Reverse32();

inline __m256i LoadWindows(const Ipp8u* low, const Ipp8u* high) {
  return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high), reinterpret_cast<const __m128i*>(low));
}

template <int J>
inline __m256i ReverseRgb24Part(const Ipp8u* src, __m256i first, __m256i second) {
  constexpr const Rgb24Reverse32Table& t = kRgb24Reverse32;
  const __m256i a = LoadWindows(src + t.firstAt[2 * J], src + t.firstAt[2 * J + 1]);
  const __m256i b = LoadWindows(src + t.secondAt[2 * J], src + t.secondAt[2 * J + 1]);
  return _mm256_or_si256(_mm256_shuffle_epi8(a, first), _mm256_shuffle_epi8(b, second));
}

// As ReverseRgb24Blocks below, 32 pixels a block.
int32_t ReverseRgb24Blocks32(Ipp8u* row, int32_t width, const Ipp8u* next, const Ipp8u* ahead) {
  const auto mask = [](const int8_t* m) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(m)); };
  const Rgb24Reverse32Table& t = kRgb24Reverse32;
  const __m256i f0 = mask(t.first[0]), f1 = mask(t.first[1]), f2 = mask(t.first[2]);
  const __m256i s0 = mask(t.second[0]), s1 = mask(t.second[1]), s2 = mask(t.second[2]);
  int32_t i = 0;
  for (; 2 * i + 64 <= width; i += 32) {
    Ipp8u* left = row + int64_t(i) * 3;
    Ipp8u* right = row + int64_t(width - 32 - i) * 3;
    FetchAhead(next + int64_t(i) * 3);
    FetchAhead(next + int64_t(i) * 3 + 64);
    FetchAhead(ahead + int64_t(i) * 3);
    FetchAhead(ahead + int64_t(i) * 3 + 64);
    const __m256i a0 = ReverseRgb24Part<0>(left, f0, s0), a1 = ReverseRgb24Part<1>(left, f1, s1),
                  a2 = ReverseRgb24Part<2>(left, f2, s2);
    const __m256i b0 = ReverseRgb24Part<0>(right, f0, s0), b1 = ReverseRgb24Part<1>(right, f1, s1),
                  b2 = ReverseRgb24Part<2>(right, f2, s2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(left), b0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + 32), b1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + 64), b2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(right), a0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(right + 32), a1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(right + 64), a2);
  }
  return i;
}
#endif

// Swaps 16-pixel blocks from both ends of the row, each reversed, from
// pixel `i` of each end on; returns the number of pixels done at each end.
int32_t ReverseRgb24Blocks(Ipp8u* row, int32_t width, const Rgb24Reverse& r, int32_t i, const Ipp8u* next,
                           const Ipp8u* ahead) {
  for (; 2 * i + 32 <= width; i += 16) {
    Ipp8u* left = row + int64_t(i) * 3;
    Ipp8u* right = row + int64_t(width - 16 - i) * 3;
    FetchAhead(next + int64_t(i) * 3);
    FetchAhead(ahead + int64_t(i) * 3);
    __m128i a[3], b[3];
    r.Apply(left, a);
    r.Apply(right, b);
    Store3(left, b);
    Store3(right, a);
  }
  return i;
}
#endif

// Registers of four-byte pixels: loads, stores, the pixels in reverse
// order, and the colour bytes of `from` with the alpha bytes of `into`.
inline __m128i LoadPixels(const Ipp8u* p, __m128i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StorePixels(Ipp8u* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Reverse(__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)); }
inline __m128i ColourMask(__m128i) { return _mm_set1_epi32(int32_t(kColour)); }
inline __m128i Merged(__m128i from, __m128i into, __m128i colour) {
  return _mm_or_si128(_mm_and_si128(from, colour), _mm_andnot_si128(colour, into));
}
#if defined(__AVX2__)
inline __m256i LoadPixels(const Ipp8u* p, __m256i) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void StorePixels(Ipp8u* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline __m256i Reverse(__m256i v) { return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)); }
inline __m256i ColourMask(__m256i) { return _mm256_set1_epi32(int32_t(kColour)); }
inline __m256i Merged(__m256i from, __m256i into, __m256i colour) {
  return _mm256_or_si256(_mm256_and_si256(from, colour), _mm256_andnot_si256(colour, into));
}
#endif

// The widest register of this build.
#if defined(__AVX2__)
using VWide4 = __m256i;
#else
using VWide4 = __m128i;
#endif

// Swaps register blocks of four-byte pixels from both ends of the row, each
// reversed and with the fourth bytes kept, from pixel i of each end on;
// returns the number of pixels done at each end. Fetches the next row ahead
// as ReverseRowInPlace says.
template <typename V>
int32_t SwapReversedBlocks(Ipp8u* row, int32_t width, int32_t i, const Ipp8u* next, const Ipp8u* ahead) {
  constexpr int32_t kPixels = int32_t(sizeof(V)) / 4;
  const V colour = ColourMask(V{});
  for (; 2 * i + 2 * kPixels <= width; i += kPixels) {
    Ipp8u* left = row + 4 * int64_t(i);
    Ipp8u* right = row + 4 * int64_t(width - kPixels - i);
    FetchAhead(next + 4 * int64_t(i));
    FetchAhead(ahead + 4 * int64_t(i));
    const V a = LoadPixels(left, V{}), b = LoadPixels(right, V{});
    StorePixels(left, Merged(Reverse(b), a, colour));
    StorePixels(right, Merged(Reverse(a), b, colour));
  }
  return i;
}

// `next` is the row done after this one (or this one), fetched ahead.
template <int Bytes, int Moved>
void ReverseRowInPlace(Ipp8u* __restrict row, int32_t width, const Ipp8u* next) {
  // The right half of the next row, in the order the left half is done
  // here; the left half is fetched from `next` on.
  const Ipp8u* ahead = next + int64_t(width / 2) * Bytes;
  if constexpr (Bytes == 4 && Moved == 3) {
    // Blocks of eight and four pixels from both ends, then the middle one
    // by one.
    int32_t i = 0;
#if defined(__AVX2__)
    i = SwapReversedBlocks<__m256i>(row, width, i, next, ahead);
#endif
    i = SwapReversedBlocks<__m128i>(row, width, i, next, ahead);
    for (int32_t j = width - 1 - i; i < j; ++i, --j) {
      const uint32_t a = LoadWord(row + 4 * int64_t(i)), b = LoadWord(row + 4 * int64_t(j));
      StoreWord(row + 4 * int64_t(i), Merge(b, a));
      StoreWord(row + 4 * int64_t(j), Merge(a, b));
    }
  } else {
    int32_t first = 0;
    (void)next;
    (void)ahead;
#if defined(__SSSE3__)
    if constexpr (Bytes == 3) {
      static const Rgb24Reverse reverse;
#if defined(__AVX2__)
      first = ReverseRgb24Blocks32(row, width, next, ahead);
#endif
      first = ReverseRgb24Blocks(row, width, reverse, first, next, ahead);
    }
#endif
    Ipp8u* a = row + int64_t(first) * Bytes;
    Ipp8u* b = row + int64_t(width - 1 - first) * Bytes;
    for (int32_t i = first; i < width / 2; ++i, a += Bytes, b -= Bytes)
      for (int k = 0; k < Moved; ++k) {
        const Ipp8u t = a[k];
        a[k] = b[k];
        b[k] = t;
      }
  }
}

// `nextSrc` is the source row done after this one (or this one), fetched
// ahead: the destination goes forwards, the source backwards.
template <int Bytes, int Moved>
void ReverseRow(const Ipp8u* __restrict src, Ipp8u* __restrict dst, int32_t width, const Ipp8u* nextSrc) {
  if constexpr (Bytes == 4 && Moved == 3) {
    int32_t i = 0;
#if defined(__SSE3__)
    using V = VWide4;
    constexpr int32_t kPixels = int32_t(sizeof(V)) / 4;
    const V colour = ColourMask(V{});
    for (; i + kPixels <= width; i += kPixels) {
      Ipp8u* d = dst + 4 * int64_t(i);
      FetchAhead(nextSrc + 4 * int64_t(i));
      StorePixels(d, Merged(Reverse(LoadPixels(src + 4 * int64_t(width - kPixels - i), V{})), LoadPixels(d, V{}),
                            colour));
    }
#endif
    (void)nextSrc;
    for (; i < width; ++i) {
      Ipp8u* d = dst + 4 * int64_t(i);
      StoreWord(d, Merge(LoadWord(src + 4 * int64_t(width - 1 - i)), LoadWord(d)));
    }
  } else {
    for (int32_t i = 0; i < width; ++i)
      for (int k = 0; k < Moved; ++k) dst[int64_t(width - 1 - i) * Bytes + k] = src[int64_t(i) * Bytes + k];
  }
}

// `nextB` is the row that takes b's place next (or b): the lower rows go
// backwards, so it is fetched ahead.
template <int Bytes, int Moved>
void SwapRows(Ipp8u* __restrict a, Ipp8u* __restrict b, int32_t width, const Ipp8u* nextB) {
  if constexpr (Bytes == Moved) {
    const size_t n = size_t(width) * Bytes;
    size_t i = 0;
#if defined(__SSE3__)
    // Whole cache lines, which the compiler turns into register swaps.
    for (; i + 64 <= n; i += 64) {
      FetchAhead(nextB + i);
      for (size_t k = i; k < i + 64; ++k) {
        const Ipp8u t = a[k];
        a[k] = b[k];
        b[k] = t;
      }
    }
#endif
    (void)nextB;
    for (; i < n; ++i) {
      const Ipp8u t = a[i];
      a[i] = b[i];
      b[i] = t;
    }
  } else {
    int32_t i = 0;
#if defined(__AVX2__)
    const __m256i colour = ColourMask(__m256i{});
    for (; i + 16 <= width; i += 16) {
      FetchAhead(nextB + 4 * int64_t(i));
      for (int64_t k = 4 * int64_t(i); k < 4 * int64_t(i) + 64; k += 32) {
        const __m256i x = LoadPixels(a + k, colour), y = LoadPixels(b + k, colour);
        StorePixels(a + k, Merged(y, x, colour));
        StorePixels(b + k, Merged(x, y, colour));
      }
    }
#endif
    (void)nextB;
    for (; i < width; ++i) {
      const uint32_t x = LoadWord(a + 4 * int64_t(i)), y = LoadWord(b + 4 * int64_t(i));
      StoreWord(a + 4 * int64_t(i), Merge(y, x));
      StoreWord(b + 4 * int64_t(i), Merge(x, y));
    }
  }
}

// `nextDst` is the destination row done after this one (or this one): the
// rows go backwards, so it is fetched ahead.
template <int Bytes, int Moved>
void CopyPixels(const Ipp8u* __restrict src, Ipp8u* __restrict dst, int32_t width, const Ipp8u* nextDst) {
  if constexpr (Bytes == Moved) {
    (void)nextDst;
    std::memcpy(dst, src, size_t(width) * Bytes);
  } else {
    int32_t i = 0;
#if defined(__AVX2__)
    const __m256i colour = ColourMask(__m256i{});
    for (; i + 16 <= width; i += 16) {
      FetchAhead(nextDst + 4 * int64_t(i));
      for (int64_t k = 4 * int64_t(i); k < 4 * int64_t(i) + 64; k += 32)
        StorePixels(dst + k, Merged(LoadPixels(src + k, colour), LoadPixels(dst + k, colour), colour));
    }
#endif
    (void)nextDst;
    for (; i < width; ++i)
      StoreWord(dst + 4 * int64_t(i), Merge(LoadWord(src + 4 * int64_t(i)), LoadWord(dst + 4 * int64_t(i))));
  }
}

template <int Bytes, int Moved>
IppStatus MirrorInPlace(Ipp8u* buf, int32_t step, IppiSize size, int32_t axis) {
  if (AnyNull(buf)) return ippStsNullPtrErr;
  if (IppStatus st = CheckMirror(size, axis)) return st;
  if (axis == ippAxsHorizontal) {
    for (int32_t y = 0; y < size.height / 2; ++y)
      SwapRows<Bytes, Moved>(Row(buf, step, y), Row(buf, step, size.height - 1 - y), size.width,
                             Row(buf, step, size.height - 1 - y - (y + 1 < size.height / 2)));
  } else {
    for (int32_t y = 0; y < size.height; ++y)
      ReverseRowInPlace<Bytes, Moved>(Row(buf, step, y), size.width, Row(buf, step, y + (y + 1 < size.height)));
  }
  return ippStsNoErr;
}

template <int Bytes, int Moved>
IppStatus Mirror(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size,
                 int32_t axis) {
  if (AnyNull(src, dst)) return ippStsNullPtrErr;
  if (IppStatus st = CheckMirror(size, axis)) return st;
  if (src == dst && srcStep == dstStep) return MirrorInPlace<Bytes, Moved>(dst, dstStep, size, axis);
  for (int32_t y = 0; y < size.height; ++y) {
    if (axis == ippAxsHorizontal)
      CopyPixels<Bytes, Moved>(Row(src, srcStep, y), Row(dst, dstStep, size.height - 1 - y), size.width,
                               Row(dst, dstStep, size.height - 1 - y - (y + 1 < size.height)));
    else
      ReverseRow<Bytes, Moved>(Row(src, srcStep, y), Row(dst, dstStep, y), size.width,
                               Row(src, srcStep, y + (y + 1 < size.height)));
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
IppStatus ippiMirror_8u_C1R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                            IppiSize size, int32_t axis) {
  return Mirror<1, 1>(src, srcStep, dst, dstStep, size, axis);
}
IppStatus ippiMirror_8u_AC4R(const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep,
                             IppiSize size, int32_t axis) {
  return Mirror<4, 3>(src, srcStep, dst, dstStep, size, axis);
}

}  // namespace FK_SIMD_NS
