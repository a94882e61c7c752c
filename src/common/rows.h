// The shape of every kernel: a row kernel, the wrapper that finishes the tail
// of a row, and the plane loop that walks rows with their steps.
//
//   - A vector row kernel handles whole blocks only: it is handed a range
//     [x0, x1) of a row whose length is a multiple of its block (a block being
//     whatever the kernel steps by: bytes, samples or pixels).
//   - The portable row kernel handles any range by the scalar rule; it is the
//     reference that defines the bytes, and it finishes the tails.
//   - RowWithScalarTail / RowWithOverlappingTail split a row between them.
//   - ForEachRow walks the rows of one or more planes.
//
// A kernel that has a vector path then reads, for a row of n elements:
//
//   RowWithScalarTail<kBlock>(
//       n, [&](int32_t x0, int32_t x1) { InvertBlocks<VWide>(s, d, x0, x1); },
//       [&](int32_t x0, int32_t x1) { InvertPortable(s, d, x0, x1); });
//
// with the blocks written once as a template over the register type.
#pragma once

#include <cstdint>

#include "common/checks.h"

namespace fk {

// Elements [0, n) of one row: `blocks` takes the whole blocks of Block
// elements from the start, `portable` the remaining n mod Block by the scalar
// rule. Nothing is called for n below 1.
template <int32_t Block, typename Blocks, typename Portable>
inline void RowWithScalarTail(int32_t n, Blocks&& blocks, Portable&& portable) {
  if (n < 1) return;
  const int32_t whole = n - n % Block;
  if (whole > 0) blocks(int32_t{0}, whole);
  if (whole < n) portable(whole, n);
}

// The same where computing an element twice gives the same bytes (the output
// does not feed the input, and the vector rule is the scalar rule): a row
// with a tail ends with one more block, overlapping the last whole one, that
// ends exactly at n. Rows shorter than one block take the portable kernel.
template <int32_t Block, typename Blocks, typename Portable>
inline void RowWithOverlappingTail(int32_t n, Blocks&& blocks, Portable&& portable) {
  if (n < 1) return;
  if (n < Block) {
    portable(int32_t{0}, n);
    return;
  }
  const int32_t whole = n - n % Block;
  blocks(int32_t{0}, whole);
  if (whole < n) blocks(n - Block, n);
}

// A plane's rows: the first byte of row 0 and the distance in bytes between
// row starts (negative for a plane stored bottom-up).
template <typename T>
struct Rows {
  T* base;
  int32_t step;

  T* operator[](int32_t y) const { return Row(base, step, y); }
};
template <typename T>
Rows(T*, int32_t) -> Rows<T>;

// Calls row(plane[y]...) for y = 0 .. height - 1: the row pointers of every
// plane, each with its own step.
template <typename RowFn, typename... T>
inline void ForEachRow(int32_t height, RowFn&& row, Rows<T>... planes) {
  for (int32_t y = 0; y < height; ++y) row(planes[y]...);
}

// The step between every other row of a plane, for kernels that take rows
// in pairs or one field of a frame: twice the plane's step, in 32 bits (the
// planes' rows lie less than 1 GiB apart).
constexpr int32_t EveryOtherRowStep(int32_t step) { return int32_t(uint32_t(step) * 2u); }

// The row after `row` in a plane whose last row is `last`, and `last` for
// itself: the row that a kernel fetching ahead does next.
template <typename T>
constexpr T* NextRowOrLast(T* row, int32_t step, T* last) {
  return row == last ? row : row + step;
}

}  // namespace fk
