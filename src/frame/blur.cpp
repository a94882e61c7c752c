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

#include "frame/blur.h"
#include "frame/frame.h"
#include "framekit.h"

FK_SIMD_TABLE(fk, BoxBlurStrips);

namespace fk {
namespace {

// The radius of a window size; sizes below 0 give the one-pixel window of
// sizes 0 and 1.
int64_t Radius(int32_t size) { return std::max(size / 2, 0); }

// floor(sum / count) for sums of at most 255 * count: a multiply and a shift
// where that is exact (255 * count^2 < 2^32), else a division.
class TruncatedMean {
 public:
  explicit TruncatedMean(int64_t count)
      : count_(count), multiplier_(count <= kMaxMultiplied ? ((uint64_t(1) << 32) + count - 1) / count : 0) {}
  int64_t Count() const { return count_; }
  uint8_t operator()(int64_t sum) const {
    return uint8_t(multiplier_ != 0 ? (uint64_t(sum) * multiplier_) >> 32 : uint64_t(sum / count_));
  }

 private:
  static constexpr int64_t kMaxMultiplied = 4103;
  int64_t count_;
  uint64_t multiplier_;
};

// The sliding window along one line of n pixels (pixel i at line + i *
// step): output pixel i, the truncated mean of pixels max(0, i - r) ..
// min(n - 1, i + r), at out[3i .. 3i + 2].
void LineMeans(const uint8_t* line, int64_t step, int32_t n, int64_t r, uint8_t* out) {
  int64_t sum[3] = {0, 0, 0};
  const auto add = [&](int64_t i, int64_t sign) {
    const uint8_t* p = line + i * step;
    for (int k = 0; k < 3; ++k) sum[k] += sign * p[k];
  };
  const int64_t last = std::min<int64_t>(r, n - 1);
  for (int64_t i = 0; i <= last; ++i) add(i, 1);
  TruncatedMean mean(last + 1);
  for (int64_t i = 0;; ++i) {
    for (int k = 0; k < 3; ++k) out[3 * i + k] = mean(sum[k]);
    if (i + 1 == n) return;
    int64_t count = mean.Count();
    if (i + r + 1 < n) {
      add(i + r + 1, 1);
      ++count;
    }
    if (i - r >= 0) {
      add(i - r, -1);
      --count;
    }
    if (count != mean.Count()) mean = TruncatedMean(count);
  }
}

// Columns x0 .. x1 - 1, one at a time, through the first 3 * height bytes of
// the column scratch.
void BlurColumns(uint8_t* frame, int32_t width, int32_t height, int64_t r, int32_t x0, int32_t x1,
                 uint8_t* column) {
  const int64_t step = 3 * int64_t(width);
  for (int64_t x = x0; x < x1; ++x) {
    uint8_t* top = frame + 3 * x;
    LineMeans(top, step, height, r, column);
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
  void operator()(uint8_t* p) const { std::free(p); }
};
using StripBlock = std::unique_ptr<uint8_t, FreeBlock>;

// The vector vertical pass's own block, null when it cannot be had.
StripBlock AllocateStripBlock(BlurBlockAllocFn* allocate, int32_t height) {
  return StripBlock(static_cast<uint8_t*>(allocate(size_t(height) * kBlurStripRowBytes)));
}

void BoxBlurHorizontal(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, int32_t size) {
  if (!HasPixels(frame, width, height) || scratch == nullptr) return;
  const int64_t r = Radius(size), step = 3 * int64_t(width);
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* row = frame + y * step;
    LineMeans(row, 3, width, r, scratch);
    std::memcpy(row, scratch, size_t(step));
  }
}

void BoxBlurVertical(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, int32_t size) {
  if (!HasPixels(frame, width, height) || scratch == nullptr) return;
  BlurColumns(frame, width, height, Radius(size), 0, width, scratch);
}

// The strips of 16 columns, then the last width mod 16 columns one at a
// time through the block. A radius of 0 changes nothing and writes nothing
// the caller sees.
void BoxBlurVerticalSimd(uint8_t* frame, int32_t width, int32_t height, int32_t size, uint8_t* block) {
  if (!HasPixels(frame, width, height) || block == nullptr || Radius(size) == 0) return;
  BoxBlurStrips(frame, width, height, size, block);
  BlurColumns(frame, width, height, Radius(size), width / 16 * 16, width, block);
}

void EffectBlurScalar(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, int32_t scratchSize) {
  ClearScratch(scratch, scratchSize);
  BoxBlurHorizontal(frame, width, height, scratch, 5);
  ClearScratch(scratch, scratchSize);
  BoxBlurVertical(frame, width, height, scratch, 5);
}

void EffectBlurExScalar(uint8_t* frame, int32_t width, int32_t height, int32_t size, int32_t flag1,
                        int32_t flag2, uint8_t* scratch, int32_t scratchSize) {
  if (flag1 != 0) {
    ClearScratch(scratch, scratchSize);
    BoxBlurHorizontal(frame, width, height, scratch, size);
  }
  if (flag2 != 0) {
    ClearScratch(scratch, scratchSize);
    BoxBlurVertical(frame, width, height, scratch, size);
  }
}

}  // namespace

void EffectBlurWith(BlurBlockAllocFn* allocate, uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch,
                    int32_t scratchSize) {
  if (!HasPixels(frame, width, height) || scratch == nullptr) return;
  if (!VectorWidth(width)) return EffectBlurScalar(frame, width, height, scratch, scratchSize);
  const StripBlock block = AllocateStripBlock(allocate, height);
  if (!block) return;
  ClearScratch(scratch, scratchSize);
  BoxBlurHorizontal(frame, width, height, scratch, 12);
  BoxBlurVerticalSimd(frame, width, height, 12, block.get());
}

void EffectBlurExWith(BlurBlockAllocFn* allocate, uint8_t* frame, int32_t width, int32_t height, int32_t size,
                      int32_t flag1, int32_t flag2, uint8_t* scratch, int32_t scratchSize) {
  if (!HasPixels(frame, width, height)) return;
  const bool vector = VectorWidth(width);
  const bool horizontal = (vector ? flag2 : flag1) != 0, vertical = (vector ? flag1 : flag2) != 0;
  // Every pass of the scalar path and the horizontal pass need the scratch.
  if (scratch == nullptr && (horizontal || (vertical && !vector))) return;
  if (!vector) return EffectBlurExScalar(frame, width, height, size, flag1, flag2, scratch, scratchSize);
  StripBlock block;
  if (vertical) {
    block = AllocateStripBlock(allocate, height);
    if (!block) return;
  }
  if (horizontal) {
    ClearScratch(scratch, scratchSize);
    BoxBlurHorizontal(frame, width, height, scratch, size);
  }
  if (vertical) BoxBlurVerticalSimd(frame, width, height, size, block.get());
}

}  // namespace fk

using namespace fk;

extern "C" {

FK_API void EffectBlur(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, int32_t scratchSize) {
  EffectBlurWith(std::malloc, frame, width, height, scratch, scratchSize);
}

FK_API void EffectBlurEx(uint8_t* frame, int32_t width, int32_t height, int32_t size, int32_t flag1,
                         int32_t flag2, uint8_t* scratch, int32_t scratchSize) {
  EffectBlurExWith(std::malloc, frame, width, height, size, flag1, flag2, scratch, scratchSize);
}

}  // extern "C"
