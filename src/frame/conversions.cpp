// Whole-frame conversions between RGB24, RGB32, BGR24, YUY2 and YV12.
//
// The YUV side is top-down and the RGB24 side bottom-up: the encoders turn
// the caller's RGB24 source upside down in place first (it stays so), the
// decoders write their RGB24 rows bottom-up (an odd-sized YV12 frame is
// decoded top-down and then turned upside down). A converting step that
// fails ends the conversion with its status; nothing later runs.
#include "frame/layout.h"
#include "ipp/ipp.h"

namespace fk {
namespace {

// Reverses the row order of an RGB24 frame. A one-row frame gives -6 and
// stays as it is.
IppStatus ReverseRows(uint8_t* frame, int32_t step, IppiSize size) {
  return ipp::ippiMirror_8u_C3IR(frame, step, size, ipp::ippAxsHorizontal);
}

// The decoders write their rows bottom-up directly, through a negative step
// from the last row: the same bytes as decoding top-down and then reversing
// the rows, in one pass. The status is the one the reversal gives: -6 for a
// single row, which stays as decoded.
uint8_t* LastRow(uint8_t* frame, int32_t step, int32_t height) {
  return frame == nullptr || height < 1 ? frame : frame + int64_t(step) * (height - 1);
}
IppStatus ReversalStatus(int32_t height) { return height < 2 ? ippStsSizeErr : ippStsNoErr; }

struct Yv12Frame {
  uint8_t* planes[3];
  int32_t steps[3];
};

Yv12Frame Yv12(uint8_t* base, int32_t width, int32_t height) {
  const Yv12Planes l = Yv12Layout(width, height);
  if (base == nullptr) return Yv12Frame{{nullptr, nullptr, nullptr}, {l.yStep, l.chromaStep, l.chromaStep}};
  return Yv12Frame{{base, base + l.vOffset, base + l.uOffset}, {l.yStep, l.chromaStep, l.chromaStep}};
}

// The status for a width whose row step does not fit in int32: the null
// test still comes first.
IppStatus TooWide(const void* src, const void* dst) {
  return src == nullptr || dst == nullptr ? ippStsNullPtrErr : ippStsSizeErr;
}

}  // namespace
}  // namespace fk

using namespace fk;

extern "C" {

FK_API IppStatus YUY2ToRGB24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (!RowStepFits(width, kRgb24Bytes)) return TooWide(src, dst);
  const int32_t dstStep = AlignedStride(kRgb24Bytes * width);
  const IppiSize size{width, height};
  const IppStatus decoded = ipp::ippiYCbCr422ToBGR_8u_C2C3R(src, PackedStride(kYuy2Bytes * width),
                                                           LastRow(dst, dstStep, height), -dstStep, size);
  if (decoded < 0) return decoded;
  return ReversalStatus(height);
}

FK_API IppStatus RGB24ToYUY2(uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (!RowStepFits(width, kRgb24Bytes)) return TooWide(src, dst);
  const int32_t srcStep = AlignedStride(kRgb24Bytes * width);
  const IppiSize size{width, height};
  // A single row cannot be reversed and is encoded as it is.
  return ipp::MirrorAndBGRToYCbCr422(src, srcStep, dst, PackedStride(kYuy2Bytes * width), size);
}

FK_API IppStatus RGB32ToRGB24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (!RowStepFits(width, kRgb32Bytes)) return TooWide(src, dst);
  return ipp::ippiCopy_8u_AC4C3R(src, AlignedStride(kRgb32Bytes * width), dst,
                                 AlignedStride(kRgb24Bytes * width), IppiSize{width, height});
}

FK_API IppStatus RGB24ToBGR24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                              int32_t step) {
  static constexpr int32_t kReverse[3] = {2, 1, 0};
  return ipp::ippiSwapChannels_8u_C3R(src, step, dst, step, IppiSize{width, height}, kReverse);
}

FK_API IppStatus RGB24ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (!RowStepFits(width, kRgb32Bytes)) return TooWide(src, dst);
  return ipp::ippiCopy_8u_C3AC4R(src, AlignedStride(kRgb24Bytes * width), dst,
                                 AlignedStride(kRgb32Bytes * width), IppiSize{width, height});
}

// The copy of RGB24ToRGB32 followed by the addition of {0, 0, 0, alpha} over
// the destination, done in one pass with the same bytes and statuses.
FK_API IppStatus RGB24ToRGBA(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                             uint8_t alpha) {
  if (!RowStepFits(width, kRgb32Bytes)) return TooWide(src, dst);
  return ipp::CopyC3AC4AddAlpha(src, AlignedStride(kRgb24Bytes * width), dst, AlignedStride(kRgb32Bytes * width),
                                IppiSize{width, height}, alpha);
}

FK_API IppStatus YV12ToRGB24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (!RowStepFits(width, kRgb24Bytes)) return TooWide(src, dst);
  const Yv12Frame yv12 = Yv12(const_cast<uint8_t*>(src), width, height);
  const uint8_t* const planes[3] = {yv12.planes[0], yv12.planes[1], yv12.planes[2]};
  const int32_t dstStep = AlignedStride(kRgb24Bytes * width);
  const IppiSize size{width, height};
  // An odd size decodes the whole 2x2 blocks and warns with 35; the row and
  // column left unwritten must then move with the reversal like the others,
  // so odd frames are decoded top-down and reversed afterwards.
  const bool odd = ((width | height) & 1) != 0;
  const IppStatus decoded =
      odd ? ipp::ippiYUV420ToRGB_8u_P3C3R(planes, yv12.steps, dst, dstStep, size)
          : ipp::ippiYUV420ToRGB_8u_P3C3R(planes, yv12.steps, LastRow(dst, dstStep, height), -dstStep, size);
  if (decoded < 0) return decoded;
  const IppStatus reversed = odd ? ReverseRows(dst, dstStep, size) : ReversalStatus(height);
  return reversed == ippStsNoErr ? decoded : reversed;
}

FK_API IppStatus RGB24ToYV12(uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (!RowStepFits(width, kRgb24Bytes)) return TooWide(src, dst);
  const int32_t srcStep = AlignedStride(kRgb24Bytes * width);
  const IppiSize size{width, height};
  Yv12Frame yv12 = Yv12(dst, width, height);
  return ipp::MirrorAndRGBToYCbCr420(src, srcStep, yv12.planes, yv12.steps, size);
}

}  // extern "C"
