// The passes of the box blur, compiled once per target.
//
// The horizontal pass truncates its means, so every level gives the bytes of
// the portable sliding window. With byte shuffles (SSSE3 and later) the
// pixels whose window lies inside the row take their sums from prefix sums:
// per segment of the row, stride-3 running sums of the bytes modulo 2^16
// (exact differences for windows of up to 257 pixels), then for each byte
// the difference of two of them, divided by the window with a multiply and
// a correction. The pixels within the radius of either end keep the sliding
// window.
//
// The vertical pass of the vector path covers the frame's whole 16-pixel
// columns. A strip of columns (48 bytes with 16-byte registers, 96 with 32-byte
// ones) goes down the frame with one running sum per byte: the entering row
// is added and the leaving one subtracted, so the cost does not depend on
// the window. Each output row is round(float(sum) * (1.0f / count)), ties to
// even, written to the block and copied back once the strip is done. Every
// byte is worked alone, so strips of any width give the same bytes. The sums
// are 16-bit while a window holds at most 257 rows (255 * 257 fits), 32-bit
// up to the rows whose sum still fits in int32, and 64-bit in the portable
// strip beyond.
#include <algorithm>
#include <cstring>

#include "common/rows.h"
#include "common/vec.h"
#include "frame/blur_rules.h"
#include "frame/frame.h"
#include "frame/numeric.h"

namespace FK_SIMD_NS {

namespace {

// ---- the horizontal pass ------------------------------------------------------

#if defined(__SSSE3__)
constexpr int64_t kSegmentPixels = 512;
constexpr int64_t kMaxPrefixRadius = 128;  // 257-pixel windows: sums below 2^16
// Prefix sums of one segment and its radius on both sides.
constexpr int64_t kPrefixWords = 3 + 3 * (kSegmentPixels + 2 * kMaxPrefixRadius);

// q[3 + m] = src[m] + src[m - 3] + src[m - 6] + ..., modulo 2^16, for m in
// 0 .. n - 1; q[0..2] = 0.
void PrefixSums3(const uint8_t* src, int64_t n, uint16_t* q) {
  static constexpr int8_t kLastThree[16] = {10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13};
  const V128 lastThree = Pattern(V128{}, kLastThree);
  q[0] = q[1] = q[2] = 0;
  V128 previous = Zero(V128{});
  int64_t m = 0;
  for (; m + 8 <= n; m += 8) {
    const V128 x = WidenLo(LoadLanes64(src + m, nullptr, V128{}));
    // Within the register, then the sums of each channel before it (its
    // lanes 5, 6, 7 are the last three elements).
    const V128 within = Add16(Add16(x, ShiftBytesLeft<6>(x)), ShiftBytesLeft<12>(x));
    previous = Add16(within, Shuffle8(previous, lastThree));
    Store(reinterpret_cast<uint8_t*>(q + 3 + m), previous);
  }
  for (; m < n; ++m) q[3 + m] = uint16_t(q[m] + src[m]);
}

// floor(s / c) for 16-bit sums s <= 255 * c: q = (s * floor(65536 / c)) >>
// 16 is q or q - 1; the remainder tells which.
template <typename V>
struct Divider {
  V multiplier, divisor, divisorLess1;

  explicit Divider(int32_t c)
      : multiplier(Splat16(V{}, 65536 / c)), divisor(Splat16(V{}, c)), divisorLess1(Splat16(V{}, c - 1)) {}
  V operator()(V s) const {
    const V q = MulhiU16(s, multiplier);
    return Sub16(q, CmpGt16(Sub16(s, Mullo16(q, divisor)), divisorLess1));
  }
};

// out[j] = (hi[j] - lo[j]) / c for j in [x0, x1), whole registers; the word
// loads put elements in the lanes that the pack puts back in order.
template <typename V>
void WindowMeanBlocks(const uint16_t* hi, const uint16_t* lo, uint8_t* out, int32_t x0, int32_t x1,
                      const Divider<V>& divide) {
  const auto words = [](const uint16_t* q, int32_t j) {
    return LoadLanes(reinterpret_cast<const uint8_t*>(q + j), reinterpret_cast<const uint8_t*>(q + j + 16),
                     V{});
  };
  for (int32_t j = x0; j < x1; j += int32_t(sizeof(V))) {
    const V a = Sub16(words(hi, j), words(lo, j)), b = Sub16(words(hi, j + 8), words(lo, j + 8));
    Store(out + j, PackUs16(divide(a), divide(b)));
  }
}

// One row of a frame at least 2r + 1 pixels wide, 1 <= r <= 128.
void PrefixRow(const uint8_t* row, int32_t width, int64_t r, uint8_t* out, uint16_t* q) {
  const int32_t c = int32_t(2 * r + 1);
  const Divider<VWide> divide(c);
  fk::LineMeans(row, 3, width, r, out, 0, r);
  fk::LineMeans(row, 3, width, r, out, width - r, width);
  for (int64_t s0 = r; s0 < width - r; s0 += kSegmentPixels) {
    const int64_t s1 = std::min<int64_t>(s0 + kSegmentPixels, width - r);
    // Window sum of element 3 * s0 + j: q[3 + 6r + j] - q[j].
    PrefixSums3(row + 3 * (s0 - r), 3 * (s1 - s0 + 2 * r), q);
    const uint16_t *hi = q + 3 + 6 * r, *lo = q;
    uint8_t* o = out + 3 * s0;
    fk::RowWithScalarTail<kWideBytes>(
        int32_t(3 * (s1 - s0)), [&](int32_t x0, int32_t x1) { WindowMeanBlocks(hi, lo, o, x0, x1, divide); },
        [&](int32_t x0, int32_t x1) {
          for (int32_t j = x0; j < x1; ++j) o[j] = uint8_t(uint16_t(hi[j] - lo[j]) / c);
        });
  }
}
#endif

}  // namespace

void BoxBlurRows(uint8_t* frame, int32_t width, int32_t height, uint8_t* scratch, int32_t size) {
  if (frame == nullptr || scratch == nullptr || width < 1 || height < 1) return;
  const int64_t r = fk::BlurRadius(size), step = 3 * int64_t(width);
#if defined(__SSSE3__)
  uint16_t prefix[kPrefixWords];
  const bool prefixRows = r >= 1 && r <= kMaxPrefixRadius && width >= 2 * r + 1;
#endif
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* row = frame + y * step;
#if defined(__SSSE3__)
    if (prefixRows)
      PrefixRow(row, width, r, scratch, prefix);
    else
#endif
      fk::LineMeans(row, 3, width, r, scratch, 0, width);
    std::memcpy(row, scratch, size_t(step));
  }
}

namespace {

// ---- the vertical pass's strips ------------------------------------------------

constexpr int64_t kWordWindow = 257;
constexpr int64_t kDwordWindow = INT32_MAX / 255;

// The rows of a strip and the window that slides down them.
struct StripRows {
  uint8_t* top;  // the strip's bytes in row 0
  int64_t step;  // bytes between rows of the frame
  int32_t height;
  int64_t radius;

  uint8_t* Row(int64_t i) const { return top + i * step; }
};

// Sums as 16-bit lanes: two registers for each register of bytes.
template <typename V>
struct WordSums {
  V s[6] = {};

  void Add(const uint8_t* row) {
    for (int j = 0; j < 3; ++j) {
      const V b = Load(row + j * sizeof(V), V{});
      s[2 * j] = Add16(s[2 * j], WidenLo(b));
      s[2 * j + 1] = Add16(s[2 * j + 1], WidenHi(b));
    }
  }
  void Sub(const uint8_t* row) {
    for (int j = 0; j < 3; ++j) {
      const V b = Load(row + j * sizeof(V), V{});
      s[2 * j] = Sub16(s[2 * j], WidenLo(b));
      s[2 * j + 1] = Sub16(s[2 * j + 1], WidenHi(b));
    }
  }
  template <typename F>
  void Means(uint8_t* out, F reciprocal) const {
    for (int j = 0; j < 3; ++j) {
      const V lo = Packs32(RoundToInt32(MulF32(ToFloat32(WidenWordsLo(s[2 * j])), reciprocal)),
                           RoundToInt32(MulF32(ToFloat32(WidenWordsHi(s[2 * j])), reciprocal)));
      const V hi = Packs32(RoundToInt32(MulF32(ToFloat32(WidenWordsLo(s[2 * j + 1])), reciprocal)),
                           RoundToInt32(MulF32(ToFloat32(WidenWordsHi(s[2 * j + 1])), reciprocal)));
      Store(out + j * sizeof(V), PackUs16(lo, hi));
    }
  }
};

// Sums as 32-bit lanes: four registers for each register of bytes.
template <typename V>
struct DwordSums {
  V s[12] = {};

  template <V (*Op)(V, V)>
  void Apply(const uint8_t* row) {
    for (int j = 0; j < 3; ++j) {
      const V b = Load(row + j * sizeof(V), V{});
      const V lo = WidenLo(b), hi = WidenHi(b);
      s[4 * j] = Op(s[4 * j], WidenWordsLo(lo));
      s[4 * j + 1] = Op(s[4 * j + 1], WidenWordsHi(lo));
      s[4 * j + 2] = Op(s[4 * j + 2], WidenWordsLo(hi));
      s[4 * j + 3] = Op(s[4 * j + 3], WidenWordsHi(hi));
    }
  }
  void Add(const uint8_t* row) { Apply<Add32>(row); }
  void Sub(const uint8_t* row) { Apply<Sub32>(row); }
  template <typename F>
  void Means(uint8_t* out, F reciprocal) const {
    V m[4];
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 4; ++k) m[k] = RoundToInt32(MulF32(ToFloat32(s[4 * j + k]), reciprocal));
      Store(out + j * sizeof(V), PackUs16(Packs32(m[0], m[1]), Packs32(m[2], m[3])));
    }
  }
};

// The window slides down the strip: output row i is the mean of rows
// max(0, i - r) .. min(height - 1, i + r).
template <typename Sums, typename Means>
void SlideDown(const StripRows& rows, Sums& sums, Means&& means) {
  const int64_t last = std::min<int64_t>(rows.radius, rows.height - 1);
  for (int64_t i = 0; i <= last; ++i) sums.Add(rows.Row(i));
  int64_t count = last + 1;
  for (int64_t i = 0; i < rows.height; ++i) {
    means(i, 1.0f / float(count));
    if (i + rows.radius + 1 < rows.height) {
      sums.Add(rows.Row(i + rows.radius + 1));
      ++count;
    }
    if (i - rows.radius >= 0) {
      sums.Sub(rows.Row(i - rows.radius));
      --count;
    }
  }
}

template <typename V>
void VectorStrip(const StripRows& rows, uint8_t* block) {
  constexpr int64_t kBytes = 3 * int64_t(sizeof(V));
  const auto run = [&](auto sums) {
    SlideDown(rows, sums, [&](int64_t i, float reciprocal) {
      sums.Means(block + i * kBytes, SplatF32(V{}, reciprocal));
    });
  };
  const int64_t window = std::min<int64_t>(2 * rows.radius + 1, rows.height);
  if (window <= kWordWindow)
    run(WordSums<V>{});
  else
    run(DwordSums<V>{});
}

// The same rule with 64-bit sums, for windows whose sums leave int32.
struct WideSums {
  int64_t s[48] = {};

  void Add(const uint8_t* row) {
    for (int k = 0; k < 48; ++k) s[k] += row[k];
  }
  void Sub(const uint8_t* row) {
    for (int k = 0; k < 48; ++k) s[k] -= row[k];
  }
};

void PortableStrip(const StripRows& rows, uint8_t* block) {
  WideSums sums;
  SlideDown(rows, sums, [&](int64_t i, float reciprocal) {
    for (int k = 0; k < 48; ++k) {
      const int32_t m = fk::RoundHalfEvenToInt32(float(sums.s[k]) * reciprocal);
      block[i * 48 + k] = uint8_t(std::clamp(m, 0, 255));
    }
  });
}

void CopyBack(const StripRows& rows, const uint8_t* block, int64_t bytes) {
  for (int64_t i = 0; i < rows.height; ++i) std::memcpy(rows.Row(i), block + i * bytes, size_t(bytes));
}

}  // namespace

void BoxBlurStrips(uint8_t* frame, int32_t width, int32_t height, int32_t size, uint8_t* block) {
  const int64_t radius = std::max(size / 2, 0);
  if (frame == nullptr || block == nullptr || width < 16 || height < 1 || radius == 0) return;
  const int64_t step = 3 * int64_t(width), stripBytes = 3 * (int64_t(width) / 16 * 16);
  const bool wide = std::min<int64_t>(2 * radius + 1, height) > kDwordWindow;
  int64_t x = 0;
  const auto strips = [&](int64_t bytes, auto strip) {
    for (; x + bytes <= stripBytes; x += bytes) {
      const StripRows rows{frame + x, step, height, radius};
      strip(rows);
      CopyBack(rows, block, bytes);
    }
  };
  if (wide) {
    strips(48, [&](const StripRows& rows) { PortableStrip(rows, block); });
    return;
  }
  strips(3 * kWideBytes, [&](const StripRows& rows) { VectorStrip<VWide>(rows, block); });
  strips(48, [&](const StripRows& rows) { VectorStrip<V128>(rows, block); });
}

}  // namespace FK_SIMD_NS
