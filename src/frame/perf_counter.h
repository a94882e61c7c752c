// The platform's high-resolution counter: QueryPerformanceFrequency and
// QueryPerformanceCounter on Windows, the monotonic clock elsewhere (in
// nanoseconds, frequency 10^9). Each read returns non-zero on success, as
// QueryPerformanceCounter does.
#pragma once

#include <cstdint>

namespace fk {

int32_t ReadPerformanceFrequency(int64_t* frequency);
int32_t ReadPerformanceCounter(int64_t* counter);

}  // namespace fk
