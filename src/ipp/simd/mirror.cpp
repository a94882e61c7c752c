// Mirror operations, compiled once per target.
#include <cstring>

#include "dispatch/dispatch.h"
#include "ipp/checks.h"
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

// Bytes of a pixel that move: all of them, or 3 of 4 for AC4.
template <int Bytes, int Moved>
void ReverseRowInPlace(Ipp8u* __restrict row, int32_t width) {
  Ipp8u* a = row;
  Ipp8u* b = row + int64_t(width - 1) * Bytes;
  for (int32_t i = 0; i < width / 2; ++i, a += Bytes, b -= Bytes)
    for (int k = 0; k < Moved; ++k) {
      const Ipp8u t = a[k];
      a[k] = b[k];
      b[k] = t;
    }
}

template <int Bytes, int Moved>
void ReverseRow(const Ipp8u* __restrict src, Ipp8u* __restrict dst, int32_t width) {
  for (int32_t i = 0; i < width; ++i)
    for (int k = 0; k < Moved; ++k) dst[int64_t(width - 1 - i) * Bytes + k] = src[int64_t(i) * Bytes + k];
}

template <int Bytes, int Moved>
void SwapRows(Ipp8u* __restrict a, Ipp8u* __restrict b, int32_t width) {
  if constexpr (Bytes == Moved) {
    const size_t n = size_t(width) * Bytes;
    for (size_t i = 0; i < n; ++i) {
      const Ipp8u t = a[i];
      a[i] = b[i];
      b[i] = t;
    }
  } else {
    for (int32_t i = 0; i < width; ++i)
      for (int k = 0; k < Moved; ++k) {
        const Ipp8u t = a[Bytes * i + k];
        a[Bytes * i + k] = b[Bytes * i + k];
        b[Bytes * i + k] = t;
      }
  }
}

template <int Bytes, int Moved>
void CopyPixels(const Ipp8u* __restrict src, Ipp8u* __restrict dst, int32_t width) {
  if constexpr (Bytes == Moved) {
    std::memcpy(dst, src, size_t(width) * Bytes);
  } else {
    for (int32_t i = 0; i < width; ++i)
      for (int k = 0; k < Moved; ++k) dst[Bytes * i + k] = src[Bytes * i + k];
  }
}

template <int Bytes, int Moved>
IppStatus MirrorInPlace(Ipp8u* buf, int32_t step, IppiSize size, int32_t axis) {
  if (AnyNull(buf)) return ippStsNullPtrErr;
  if (IppStatus st = CheckMirror(size, axis)) return st;
  if (axis == ippAxsHorizontal) {
    for (int32_t y = 0; y < size.height / 2; ++y)
      SwapRows<Bytes, Moved>(Row(buf, step, y), Row(buf, step, size.height - 1 - y), size.width);
  } else {
    for (int32_t y = 0; y < size.height; ++y) ReverseRowInPlace<Bytes, Moved>(Row(buf, step, y), size.width);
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
      CopyPixels<Bytes, Moved>(Row(src, srcStep, y), Row(dst, dstStep, size.height - 1 - y), size.width);
    else
      ReverseRow<Bytes, Moved>(Row(src, srcStep, y), Row(dst, dstStep, y), size.width);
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
