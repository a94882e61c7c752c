// The sliding window of the box blur along one line of pixels, shared by the
// scalar passes and by the parts of rows that the vector horizontal pass
// leaves to it. Internal linkage: every file (and every per-target copy of a
// vector file) gets its own copy.
#pragma once

#include <algorithm>
#include <cstdint>

namespace fk {
namespace {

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

// Output pixels i0 .. i1 - 1 of a line of n pixels (pixel i at line + i *
// step, three bytes): the truncated mean of pixels max(0, i - r) ..
// min(n - 1, i + r), written at out[3i .. 3i + 2].
inline void LineMeans(const uint8_t* line, int64_t step, int32_t n, int64_t r, uint8_t* out, int64_t i0,
                      int64_t i1) {
  if (i0 >= i1) return;
  int64_t sum[3] = {0, 0, 0};
  const auto add = [&](int64_t i, int64_t sign) {
    const uint8_t* p = line + i * step;
    for (int k = 0; k < 3; ++k) sum[k] += sign * p[k];
  };
  const int64_t first = std::max<int64_t>(0, i0 - r), last = std::min<int64_t>(n - 1, i0 + r);
  for (int64_t i = first; i <= last; ++i) add(i, 1);
  TruncatedMean mean(last - first + 1);
  for (int64_t i = i0;; ++i) {
    for (int k = 0; k < 3; ++k) out[3 * i + k] = mean(sum[k]);
    if (i + 1 == i1) return;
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

// The radius of a window size; sizes below 0 give the one-pixel window of
// sizes 0 and 1.
constexpr int64_t BlurRadius(int32_t size) { return size / 2 > 0 ? size / 2 : 0; }

}  // namespace
}  // namespace fk
