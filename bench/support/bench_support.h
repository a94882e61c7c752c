// Helpers shared by the benchmarks: frames of a given size filled with a
// repeatable pattern, and the usual 1920x1080 size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fk::bench {

inline constexpr int32_t kWidth = 1920;
inline constexpr int32_t kHeight = 1080;

std::vector<uint8_t> PatternFrame(size_t bytes, uint32_t seed = 1);

// Calls Init once so that every benchmark runs at this processor's level.
void EnsureInit();

}  // namespace fk::bench
