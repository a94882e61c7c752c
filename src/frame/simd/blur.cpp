// The vertical pass of the box blur's vector path over the frame's whole
// 16-pixel columns, compiled once per target.
//
// A strip of columns (48 bytes with 16-byte registers, 96 with 32-byte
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

#include "common/vec.h"
#include "frame/frame.h"
#include "frame/numeric.h"

namespace FK_SIMD_NS {

namespace {

constexpr int64_t kWordWindow = 257;
constexpr int64_t kDwordWindow = INT32_MAX / 255;

// The rows of a strip and the window that slides down them.
struct StripRows {
  uint8_t* top;     // the strip's bytes in row 0
  int64_t step;     // bytes between rows of the frame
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
