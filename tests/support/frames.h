// Shared test fixtures: buffers with guard bytes, random frames, and running
// a check at every dispatch level this processor can run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace fk::test {

// A byte buffer with guard zones on both sides; Intact() tells whether
// anything wrote outside [data(), data() + size()).
class GuardedBuffer {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kPattern = 0xA5;

  explicit GuardedBuffer(size_t size, uint8_t fill = 0) : size_(size), bytes_(size + 2 * kGuard, kPattern) {
    std::memset(data(), fill, size);
  }
  uint8_t* data() { return bytes_.data() + kGuard; }
  const uint8_t* data() const { return bytes_.data() + kGuard; }
  size_t size() const { return size_; }
  uint8_t& operator[](size_t i) { return data()[i]; }
  uint8_t operator[](size_t i) const { return data()[i]; }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data(), data() + size_); }
  void assign(const std::vector<uint8_t>& v) {
    ASSERT_EQ(v.size(), size_);
    std::memcpy(data(), v.data(), size_);
  }
  bool Intact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes_[i] != kPattern || bytes_[kGuard + size_ + i] != kPattern) return false;
    return true;
  }

 private:
  size_t size_;
  std::vector<uint8_t> bytes_;
};

// Deterministic random bytes.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed);
void FillRandom(uint8_t* p, size_t n, uint32_t seed);

// The levels 0..max this processor can run (the level Init would choose and
// all below it).
std::vector<int> RunnableCpuLevels();

// Runs body(level) with CpuLevel forced to each runnable level, restoring the
// previous level afterwards.
void ForEachCpuLevel(const std::function<void(int level)>& body);

// Forces one level for the lifetime of the object.
class ScopedCpuLevel {
 public:
  explicit ScopedCpuLevel(int level);
  ~ScopedCpuLevel();

 private:
  int previous_;
};

}  // namespace fk::test
