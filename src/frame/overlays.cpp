// The Draw_* overlays: copies, per-pixel and global-weight blends, the
// composition of two RGB32 frames through a work frame, and the alpha
// decrement. Nothing is clipped: the overlay lies inside the background.
//
// The blends (and the RGB24-into-RGB32 copy and the alpha decrement) take
// their 16-pixel vector path when both widths are multiples of 4, tested
// with remainders that keep the dividend's sign; no processor feature is
// tested, the library requiring SSE4.1.
#include "frame/overlays.h"

#include <cstring>
#include <optional>

#include "frame/blend_rules.h"
#include "frame/frame.h"
#include "frame/layout.h"
#include "frame/region.h"
#include "ipp/ipp.h"

namespace fk {
namespace {

// Only a remainder of exactly 0 counts, so its sign does not matter: -8 % 4 is 0, while -6 % 4 is
// -2 and means the scalar path. That matters for the background width, which Drawable does not
// test for being positive. With 640 and 642 the answer is false, since 642 % 4 is 2; one odd width
// is enough to refuse the vector path.
bool VectorWidths(int32_t overlayWidth, int32_t backgroundWidth) {
  return overlayWidth % 4 == 0 && backgroundWidth % 4 == 0;
}

// True when there is something to draw and the row steps are addressable.
bool Drawable(const void* overlay, const void* background, int32_t overlayWidth, int32_t overlayHeight,
              bool stepsFit = true) {
  // Neither the background's size nor x and y are looked at here, so the caller must make sure the
  // overlay's rectangle lies inside the background. stepsFit stays true for callers that were
  // handed their row steps and have none to derive.
  return overlay != nullptr && background != nullptr && overlayWidth > 0 && overlayHeight > 0 && stepsFit;
}

// Whether both frames' padded row steps fit in int32.
bool StepsFit(int32_t overlayWidth, int32_t overlayBytes, int32_t backgroundWidth, int32_t backgroundBytes) {
  // Only the presence of each step counts here, its value being dropped. An overlay of 600000000
  // four-byte pixels would need 2400000000 bytes per row, above the int32 maximum of 2147483647,
  // and is refused.
  return CheckedAlignedStride(overlayWidth, overlayBytes) &&
         CheckedAlignedStride(backgroundWidth, backgroundBytes);
}

// The exports with a vector path and a scalar one taking the same
// arguments: nothing for a null frame, an empty overlay or a row step
// beyond int32; otherwise the path the widths choose.
template <typename Vector, typename Scalar, typename... Rest>
void DrawByWidths(const Vector& vector, Scalar scalar, int32_t overlayBytes, int32_t backgroundBytes,
                  const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight, uint8_t* background,
                  int32_t backgroundWidth, Rest... rest) {
  // This has to come before either path: the scalar functions multiply widths by pixel sizes in
  // plain int32 and use the pointers untested, and the vector kernels count on their callers for
  // both checks.
  if (!Drawable(overlay, background, overlayWidth, overlayHeight,
                StepsFit(overlayWidth, overlayBytes, backgroundWidth, backgroundBytes)))
    return;
  // The rest arguments are the background height, x and y, followed by the weight t for the blends
  // that have one. Both paths must keep the same parameter order, because one pack is forwarded to
  // either of them.
  if (VectorWidths(overlayWidth, backgroundWidth))
    vector(overlay, overlayWidth, overlayHeight, background, backgroundWidth, rest...);
  else
    scalar(overlay, overlayWidth, overlayHeight, background, backgroundWidth, rest...);
}

}  // namespace

// Takes both row steps from its caller, unlike the other scalar overlays, which derive them from
// the widths. That lets the export with explicit steps serve frames whose rows are padded
// differently. The background's width and height stay unnamed because nothing is clipped against
// them.
void DrawRGB32OnRGB24Scalar(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                            int32_t overlayStep, uint8_t* background, int32_t /*backgroundWidth*/,
                            int32_t /*backgroundHeight*/, int32_t backgroundStep, int32_t x, int32_t y) {
  if (overlayWidth <= 0 || overlayHeight <= 0) return;
  // The pixel size passed is the background's, 3 bytes, although the overlay's pixels have 4: x
  // counts background pixels, and the overlay is read from its first one.
  const Placement p = Place(overlay, overlayStep, background, backgroundStep, x, y, kRgb24Bytes);
  ForEachRow(
      overlayHeight, [&](const uint8_t* o, uint8_t* b) { BlendRgb32OnRgb24Pixels(o, b, 0, overlayWidth); },
      p.overlay, p.background);
}

// Derives both steps with the unchecked AlignedStride, so the widths must already have passed
// StepsFit, as they have when the call comes through DrawByWidths.
void DrawRGB24OnRGB32Scalar(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                            uint8_t* background, int32_t backgroundWidth, int32_t /*backgroundHeight*/,
                            int32_t x, int32_t y) {
  if (overlayWidth <= 0 || overlayHeight <= 0) return;
  // The two steps use different pixel sizes. An overlay 5 pixels wide has 15 bytes per row padded
  // to 16, while a background 8 pixels wide has 32 bytes and no padding.
  const Placement p = Place(overlay, AlignedStride(kRgb24Bytes * overlayWidth), background,
                            AlignedStride(kRgb32Bytes * backgroundWidth), x, y, kRgb32Bytes);
  ForEachRow(
      overlayHeight, [&](const uint8_t* o, uint8_t* b) { CopyRgb24ToRgb32Pixels(o, b, 0, overlayWidth); },
      p.overlay, p.background);
}

// Both frames have three bytes per pixel and share one weight t, so the blend can run over bytes
// without regard to channels.
void DrawRGB24OnRGB24TranspScalar(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                                  uint8_t* background, int32_t backgroundWidth, int32_t /*backgroundHeight*/,
                                  int32_t x, int32_t y, uint8_t t) {
  if (overlayWidth <= 0 || overlayHeight <= 0) return;
  const Placement p = Place(overlay, AlignedStride(kRgb24Bytes * overlayWidth), background,
                            AlignedStride(kRgb24Bytes * backgroundWidth), x, y, kRgb24Bytes);
  // The range is counted in bytes, not pixels, and leaves out the row padding: an overlay 5 pixels
  // wide blends 15 bytes of its 16-byte step.
  ForEachRow(
      overlayHeight, [&](const uint8_t* o, uint8_t* b) { BlendBytes(o, b, 0, kRgb24Bytes * overlayWidth, t); },
      p.overlay, p.background);
}

void DrawRGB32OnRGB24TranspScalar(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                                  uint8_t* background, int32_t backgroundWidth, int32_t /*backgroundHeight*/,
                                  int32_t x, int32_t y, uint8_t t) {
  if (overlayWidth <= 0 || overlayHeight <= 0) return;
  // 0.00390625 is exactly 1/256, so the product is exact in double: t = 128 gives 0.5 and t = 255
  // gives 0.99609375. The factor therefore stays below 1.0 for every t. It is worked out once,
  // being the same for all rows.
  const double tOver256 = t * 0.00390625;
  const Placement p = Place(overlay, AlignedStride(kRgb32Bytes * overlayWidth), background,
                            AlignedStride(kRgb24Bytes * backgroundWidth), x, y, kRgb24Bytes);
  ForEachRow(
      overlayHeight,
      [&](const uint8_t* o, uint8_t* b) { BlendRgb32OnRgb24TranspPixels(o, b, 0, overlayWidth, tOver256); },
      p.overlay, p.background);
}

// Works in two stages: the overlay over the background goes into the work frame, then the whole
// work frame goes to the background. The composition writes only the overlay's rectangle, so the
// rest of the work frame reaches the background as the caller left it and must be filled
// beforehand.
void DrawRGB32OnRGB32Compose(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                             uint8_t* background, int32_t backgroundWidth, int32_t /*backgroundHeight*/,
                             int32_t x, int32_t y, uint8_t* work, int32_t workWidth, int32_t workHeight) {
  const std::optional<int32_t> overlayStep = CheckedAlignedStride(overlayWidth, kRgb32Bytes);
  const std::optional<int32_t> backgroundStep = CheckedAlignedStride(backgroundWidth, kRgb32Bytes);
  const std::optional<int32_t> workStep = CheckedAlignedStride(workWidth, kRgb32Bytes);
  // Without a work step neither stage can run. A missing overlay or background step, by contrast,
  // skips just the composition, and the copy below still takes place.
  if (!workStep) return;
  // The composition's status is not looked at: the work frame goes over the
  // background whatever it holds.
  if (overlayStep && backgroundStep) {
    // The same x and y give a separate offset in each frame because the steps may differ. For x =
    // 10 and y = 2, a background step of 2560 gives 5160 and a work step of 1280 gives 2600. The
    // 64-bit products keep large frames from overflowing.
    const int64_t at = int64_t(y) * *backgroundStep + int64_t(x) * kRgb32Bytes;
    const int64_t workAt = int64_t(y) * *workStep + int64_t(x) * kRgb32Bytes;
    ipp::ippiAlphaComp_8u_AC4R(overlay, *overlayStep, At(background, at), *backgroundStep, At(work, workAt),
                               *workStep, IppiSize{overlayWidth, overlayHeight}, ipp::ippAlphaOver);
  }
  // workStep * workHeight bytes, as rows of workStep bytes.
  if (workHeight > 0 && *workStep > 0)
    ipp::ippiCopy_8u_C1R(work, *workStep, background, *workStep, IppiSize{*workStep, workHeight});
}

}  // namespace fk

// The vector paths need SSE4.1, which the library requires: every level runs
// the SSE4.1 build.
namespace sse41 = fk::simd::sse41;
// The table entries must all have the parameter list declared for this operation in frame/frame.h.
// Here that includes the two explicit row steps, which the other overlay kernels do without.
FK_TABLE(fk, DrawRGB32OnRGB24Simd, sse41::DrawRGB32OnRGB24Simd, sse41::DrawRGB32OnRGB24Simd,
         sse41::DrawRGB32OnRGB24Simd, sse41::DrawRGB32OnRGB24Simd, sse41::DrawRGB32OnRGB24Simd,
         sse41::DrawRGB32OnRGB24Simd, sse41::DrawRGB32OnRGB24Simd);
FK_TABLE(fk, DrawRGB24OnRGB32Simd, sse41::DrawRGB24OnRGB32Simd, sse41::DrawRGB24OnRGB32Simd,
         sse41::DrawRGB24OnRGB32Simd, sse41::DrawRGB24OnRGB32Simd, sse41::DrawRGB24OnRGB32Simd,
         sse41::DrawRGB24OnRGB32Simd, sse41::DrawRGB24OnRGB32Simd);
FK_TABLE(fk, DrawRGB24OnRGB24TranspSimd, sse41::DrawRGB24OnRGB24TranspSimd, sse41::DrawRGB24OnRGB24TranspSimd,
         sse41::DrawRGB24OnRGB24TranspSimd, sse41::DrawRGB24OnRGB24TranspSimd,
         sse41::DrawRGB24OnRGB24TranspSimd, sse41::DrawRGB24OnRGB24TranspSimd,
         sse41::DrawRGB24OnRGB24TranspSimd);
FK_TABLE(fk, DrawRGB32OnRGB24TranspSimd, sse41::DrawRGB32OnRGB24TranspSimd, sse41::DrawRGB32OnRGB24TranspSimd,
         sse41::DrawRGB32OnRGB24TranspSimd, sse41::DrawRGB32OnRGB24TranspSimd,
         sse41::DrawRGB32OnRGB24TranspSimd, sse41::DrawRGB32OnRGB24TranspSimd,
         sse41::DrawRGB32OnRGB24TranspSimd);
FK_TABLE(fk, DrawRGB24TraspChangeSimd, sse41::DrawRGB24TraspChangeSimd, sse41::DrawRGB24TraspChangeSimd,
         sse41::DrawRGB24TraspChangeSimd, sse41::DrawRGB24TraspChangeSimd, sse41::DrawRGB24TraspChangeSimd,
         sse41::DrawRGB24TraspChangeSimd, sse41::DrawRGB24TraspChangeSimd);

using namespace fk;

extern "C" {

// Derives the padded steps and leaves the copying to the variant with explicit steps.
FK_API IppStatus Draw_RGB24OnRGB24(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                                   uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                                   int32_t x, int32_t y) {
  const std::optional<int32_t> overlayStep = CheckedAlignedStride(overlayWidth, kRgb24Bytes);
  const std::optional<int32_t> backgroundStep = CheckedAlignedStride(backgroundWidth, kRgb24Bytes);
  // The steps are dereferenced below, so an absent one has to leave here; the status then comes
  // from the two pointers alone.
  if (!overlayStep || !backgroundStep) return UnaddressableSize(overlay, background);
  return Draw_RGB24OnRGB24S(overlay, overlayWidth, overlayHeight, *overlayStep, background, backgroundWidth,
                            backgroundHeight, *backgroundStep, x, y);
}

// Makes no check of its own: pointers, sizes and steps go to the copy primitive as they are, and
// its status is the result.
FK_API IppStatus Draw_RGB24OnRGB24S(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                                    int32_t overlayStep, uint8_t* background, int32_t /*backgroundWidth*/,
                                    int32_t /*backgroundHeight*/, int32_t backgroundStep, int32_t x,
                                    int32_t y) {
  // Row y first, then x pixels of 3 bytes: x = 10, y = 2 and a step of 1920 give 3840 + 30 = 3870.
  const int64_t at = int64_t(y) * backgroundStep + int64_t(x) * kRgb24Bytes;
  return ipp::ippiCopy_8u_C3R(overlay, overlayStep, At(background, at), backgroundStep,
                              IppiSize{overlayWidth, overlayHeight});
}

FK_API void Draw_RGB32OnRGB24S(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                               int32_t overlayStep, uint8_t* background, int32_t backgroundWidth,
                               int32_t backgroundHeight, int32_t backgroundStep, int32_t x, int32_t y) {
  if (!Drawable(overlay, background, overlayWidth, overlayHeight)) return;
  // The choice rests on the pixel widths, not on the steps given, so padded rows can take the
  // vector path as well.
  if (VectorWidths(overlayWidth, backgroundWidth))
    DrawRGB32OnRGB24Simd(overlay, overlayWidth, overlayHeight, overlayStep, background, backgroundWidth,
                         backgroundHeight, backgroundStep, x, y);
  else
    DrawRGB32OnRGB24Scalar(overlay, overlayWidth, overlayHeight, overlayStep, background, backgroundWidth,
                           backgroundHeight, backgroundStep, x, y);
}

FK_API void Draw_RGB32OnRGB24(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                              uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                              int32_t x, int32_t y) {
  const std::optional<int32_t> overlayStep = CheckedAlignedStride(overlayWidth, kRgb32Bytes);
  const std::optional<int32_t> backgroundStep = CheckedAlignedStride(backgroundWidth, kRgb24Bytes);
  // Drawable also receives whether both steps exist, which makes the dereferences in the next call
  // valid.
  if (!Drawable(overlay, background, overlayWidth, overlayHeight, overlayStep && backgroundStep)) return;
  Draw_RGB32OnRGB24S(overlay, overlayWidth, overlayHeight, *overlayStep, background, backgroundWidth,
                     backgroundHeight, *backgroundStep, x, y);
}

FK_API void Draw_RGB24OnRGB32(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                              uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                              int32_t x, int32_t y) {
  // The pixel sizes go in overlay first, background second, and must match those the two functions
  // use, since they decide which widths are refused.
  DrawByWidths(DrawRGB24OnRGB32Simd, DrawRGB24OnRGB32Scalar, kRgb24Bytes, kRgb32Bytes, overlay, overlayWidth,
               overlayHeight, background, backgroundWidth, backgroundHeight, x, y);
}

FK_API void Draw_RGB24OnRGB24_Transp(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                                     uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                                     int32_t x, int32_t y, uint8_t t) {
  DrawByWidths(DrawRGB24OnRGB24TranspSimd, DrawRGB24OnRGB24TranspScalar, kRgb24Bytes, kRgb24Bytes, overlay,
               overlayWidth, overlayHeight, background, backgroundWidth, backgroundHeight, x, y, t);
}

FK_API void Draw_RGB32OnRGB24_Transp(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                                     uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                                     int32_t x, int32_t y, uint8_t t) {
  // The overlay counts 4 bytes per pixel and the background 3, the reverse of Draw_RGB24OnRGB32.
  DrawByWidths(DrawRGB32OnRGB24TranspSimd, DrawRGB32OnRGB24TranspScalar, kRgb32Bytes, kRgb24Bytes, overlay,
               overlayWidth, overlayHeight, background, backgroundWidth, backgroundHeight, x, y, t);
}

FK_API void Draw_RGB32OnRGB32(const uint8_t* overlay, int32_t overlayWidth, int32_t overlayHeight,
                              uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                              int32_t x, int32_t y, uint8_t* work, int32_t workWidth, int32_t workHeight) {
  DrawRGB32OnRGB32Compose(overlay, overlayWidth, overlayHeight, background, backgroundWidth, backgroundHeight,
                          x, y, work, workWidth, workHeight);
}

// Despite the name, the frame's pixels are taken as four bytes wide, the fourth being needed for
// the alpha that is lowered. The frame is changed in place.
FK_API void Draw_RGB24_TraspChange(uint8_t* frame, int32_t width, int32_t height, int32_t amount) {
  const std::optional<int32_t> step = CheckedAlignedStride(width, kRgb32Bytes);
  if (frame == nullptr || width <= 0 || height <= 0 || !step) return;
  // The width is known to be positive here. Rows of four-byte pixels never need padding, so the
  // step equals 4 * width on both paths, and the widths 1 to 3 past a multiple of 4 go row by row
  // below.
  if (width % 4 == 0) {
    DrawRGB24TraspChangeSimd(frame, width, height, amount);
    return;
  }
  ForEachRow(
      height, [&](uint8_t* p) { LowerAlphaPixels(p, 0, width, amount); }, Rows{frame, *step});
}

}  // extern "C"
