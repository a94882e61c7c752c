// The box blur: a horizontal pass over the rows, then a vertical pass over
// the columns of an RGB24 frame (rows of 3 * width bytes), each pixel
// becoming the mean of the window of pixels within the radius along the
// pass, cut at the frame's edges. Running sums make the cost independent of
// the window.
//
// The vector path, taken when the width is a multiple of 4, blurs with
// 13-pixel windows (EffectBlur) and runs its vertical pass on 16-column
// strips that round the mean to nearest; the scalar path blurs with
// 5-pixel windows and truncates. The two paths of EffectBlurEx read their
// flags the other way round.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "frame/blur_rules.h"
#include "frame/effect_scratch.h"
#include "frame/frame.h"
#include "framekit.h"

FK_SIMD_TABLE(fk, BoxBlurRows);
FK_SIMD_TABLE(fk, BoxBlurStrips);

namespace fk {
namespace {

// Columns x0 .. x1 - 1, one at a time, through the first 3 * height bytes of
// the column scratch.
void BlurColumns(uint8_t* frame, int32_t width, int32_t height, int64_t r, int32_t x0, int32_t x1,
                 uint8_t* column) {
  const int64_t step = 3 * int64_t(width);
  for (int64_t x = x0; x < x1; ++x) {
    uint8_t* top = frame + 3 * x;
    LineMeans(top, step, height, r, column, 0, height);
    for (int64_t i = 0; i < height; ++i) std::memcpy(top + i * step, column + 3 * i, 3);
  }
}

void ClearScratch(uint8_t* scratch, int32_t scratchSize) {
  if (scratchSize > 0) std::memset(scratch, 0, size_t(scratchSize));
}

bool HasPixels(const uint8_t* frame, int32_t width, int32_t height) {
  return frame != nullptr && width >= 1 && height >= 1;
}

bool VectorWidth(int32_t width) { return width % 4 == 0; }

struct FreeBlock {
  void operator()(uint8_t* p) const { EffectScratchFree(p); }
};
using StripBlock = std::unique_ptr<uint8_t, FreeBlock>;

// The vector vertical pass's own block, null when it cannot be had.
StripBlock AllocateStripBlock(int32_t height) {
  return StripBlock(static_cast<uint8_t*>(EffectScratchAlloc(size_t(height) * kBlurStripRowBytes)));
}

void BoxBlurVertical(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, int32_t size) {
  if (!HasPixels(frame, width, height) || scratch == nullptr) return;
  BlurColumns(frame, width, height, BlurRadius(size), 0, width, scratch);
}

// The strips of 16 columns, then the last width mod 16 columns one at a
// time through the block. A radius of 0 changes nothing and writes nothing
// the caller sees.
void BoxBlurVerticalSimd(uint8_t* frame, int32_t width, int32_t height, int32_t size, uint8_t* block) {
  if (!HasPixels(frame, width, height) || block == nullptr || BlurRadius(size) == 0) return;
  BoxBlurStrips(frame, width, height, size, block);
  BlurColumns(frame, width, height, BlurRadius(size), width / 16 * 16, width, block);
}

void EffectBlurScalar(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, int32_t scratchSize) {
  ClearScratch(scratch, scratchSize);
  BoxBlurRows(frame, width, height, scratch, 5);
  ClearScratch(scratch, scratchSize);
  BoxBlurVertical(frame, width, height, scratch, 5);
}

void EffectBlurExScalar(uint8_t* frame, int32_t width, int32_t height, int32_t size, int32_t flag1,
                        int32_t flag2, uint8_t* scratch, int32_t scratchSize) {
  if (flag1 != 0) {
    ClearScratch(scratch, scratchSize);
    BoxBlurRows(frame, width, height, scratch, size);
  }
  if (flag2 != 0) {
    ClearScratch(scratch, scratchSize);
    BoxBlurVertical(frame, width, height, scratch, size);
  }
}

void EffectBlurBody(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, int32_t scratchSize) {
  if (!HasPixels(frame, width, height) || scratch == nullptr) return;
  if (!VectorWidth(width)) return EffectBlurScalar(frame, width, height, scratch, scratchSize);
  const StripBlock block = AllocateStripBlock(height);
  if (!block) return;
  ClearScratch(scratch, scratchSize);
  BoxBlurRows(frame, width, height, scratch, 12);
  BoxBlurVerticalSimd(frame, width, height, 12, block.get());
}

void EffectBlurExBody(uint8_t* frame, int32_t width, int32_t height, int32_t size, int32_t flag1, int32_t flag2,
                      uint8_t* scratch, int32_t scratchSize) {
  if (!HasPixels(frame, width, height)) return;
  const bool vector = VectorWidth(width);
  const bool horizontal = (vector ? flag2 : flag1) != 0, vertical = (vector ? flag1 : flag2) != 0;
  // Every pass of the scalar path and the horizontal pass need the scratch.
  if (scratch == nullptr && (horizontal || (vertical && !vector))) return;
  if (!vector) return EffectBlurExScalar(frame, width, height, size, flag1, flag2, scratch, scratchSize);
  StripBlock block;
  if (vertical) {
    block = AllocateStripBlock(height);
    if (!block) return;
  }
  if (horizontal) {
    ClearScratch(scratch, scratchSize);
    BoxBlurRows(frame, width, height, scratch, size);
  }
  if (vertical) BoxBlurVerticalSimd(frame, width, height, size, block.get());
}

}  // namespace
}  // namespace fk

using namespace fk;

extern "C" {

FK_API void EffectBlur(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, int32_t scratchSize) {
  EffectBlurBody(frame, width, height, scratch, scratchSize);
}

FK_API void EffectBlurEx(uint8_t* frame, int32_t width, int32_t height, int32_t size, int32_t flag1,
                         int32_t flag2, uint8_t* scratch, int32_t scratchSize) {
  EffectBlurExBody(frame, width, height, size, flag1, flag2, scratch, scratchSize);
}

}  // extern "C"
