// Allocation of the layer: 64-byte aligned blocks, image rows padded to a
// multiple of 64 bytes. Memory is not cleared.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#if defined(_WIN32)
#include <malloc.h>
#endif

#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

namespace fk::ipp {
namespace {

// Hands out 64-byte aligned memory for images and plain vectors and takes it back, counting both
// directions. The image and vector allocators work out a byte count in 64 bits and pass it to
// AlignedAlloc; Free passes non-null blocks on to AlignedFree. The two atomic counters are the
// only shared state. Each dispatch table names one function for all its slots, so allocation works
// the same at every level.
constexpr size_t kAlign = 64;

std::atomic<int64_t> blocksAllocated{0}, blocksReleased{0};

// A zero size gives null instead of an implementation-defined block. The upper bound keeps the
// conversion to size_t lossless even where size_t has 32 bits.
void* AlignedAlloc(uint64_t bytes) {
  if (bytes == 0 || bytes > uint64_t(PTRDIFF_MAX)) return nullptr;
#if defined(_WIN32)
  void* p = _aligned_malloc(size_t(bytes), kAlign);
#else
  void* p = nullptr;
  if (posix_memalign(&p, kAlign, size_t(bytes)) != 0) p = nullptr;
#endif
  // Only successes count, and Free skips null, so the two counters agree once every block has been
  // returned.
  if (p != nullptr) blocksAllocated.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void AlignedFree(void* p) {
  blocksReleased.fetch_add(1, std::memory_order_relaxed);
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

Ipp8u* ImageAlloc(int32_t width, int32_t height, int32_t* step, int32_t channels) {
  if (step == nullptr) return nullptr;
  *step = 0;
  if (width < 1 || height < 1) return nullptr;
  // Rounds the row up: 100 pixels of 3 channels are 300 bytes, and (300 + 63) / 64 * 64 = 320.
  const uint64_t row = (uint64_t(width) * uint64_t(channels) + kAlign - 1) / kAlign * kAlign;
  // The step is reported as int32, so a longer row is refused. This also keeps row * height below
  // 2^62.
  if (row > uint64_t(INT32_MAX)) return nullptr;
  auto* p = static_cast<Ipp8u*>(AlignedAlloc(row * uint64_t(height)));
  if (p != nullptr) *step = int32_t(row);
  return p;
}

Ipp8u* MallocImage1(int32_t width, int32_t height, int32_t* step) {
  return ImageAlloc(width, height, step, 1);
}
Ipp8u* MallocImage3(int32_t width, int32_t height, int32_t* step) {
  return ImageAlloc(width, height, step, 3);
}
template <typename T>
T* MallocVector(int32_t n) {
  return n < 1 ? nullptr : static_cast<T*>(AlignedAlloc(uint64_t(n) * sizeof(T)));
}
void Free(void* p) {
  if (p != nullptr) AlignedFree(p);
}

}  // namespace

AllocationCounts AllocationCountsForTesting() {
  return {blocksAllocated.load(std::memory_order_relaxed), blocksReleased.load(std::memory_order_relaxed)};
}

}  // namespace fk::ipp

using namespace fk::ipp;

FK_TABLE(fk::ipp, ippiMalloc_8u_C1, MallocImage1, MallocImage1, MallocImage1, MallocImage1, MallocImage1,
         MallocImage1, MallocImage1);
FK_TABLE(fk::ipp, ippiMalloc_8u_C3, MallocImage3, MallocImage3, MallocImage3, MallocImage3, MallocImage3,
         MallocImage3, MallocImage3);
FK_TABLE(fk::ipp, ippsMalloc_8u, MallocVector<Ipp8u>, MallocVector<Ipp8u>, MallocVector<Ipp8u>,
         MallocVector<Ipp8u>, MallocVector<Ipp8u>, MallocVector<Ipp8u>, MallocVector<Ipp8u>);
FK_TABLE(fk::ipp, ippsMalloc_16u, MallocVector<Ipp16u>, MallocVector<Ipp16u>, MallocVector<Ipp16u>,
         MallocVector<Ipp16u>, MallocVector<Ipp16u>, MallocVector<Ipp16u>, MallocVector<Ipp16u>);
FK_TABLE(fk::ipp, ippsMalloc_32s, MallocVector<Ipp32s>, MallocVector<Ipp32s>, MallocVector<Ipp32s>,
         MallocVector<Ipp32s>, MallocVector<Ipp32s>, MallocVector<Ipp32s>, MallocVector<Ipp32s>);
FK_TABLE(fk::ipp, ippiFree, Free, Free, Free, Free, Free, Free, Free);
FK_TABLE(fk::ipp, ippsFree, Free, Free, Free, Free, Free, Free, Free);
