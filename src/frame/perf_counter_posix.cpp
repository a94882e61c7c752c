/*
 * Reads the monotonic clock as one nanosecond count; a failed read returns 0 and leaves the
 * caller's counter unwritten.
 */
#include <time.h>

#include "frame/perf_counter.h"

namespace fk {

int32_t ReadPerformanceFrequency(int64_t* frequency) {
  *frequency = 1000000000;
  return 1;
}

int32_t ReadPerformanceCounter(int64_t* counter) {
  timespec t{};
  if (clock_gettime(CLOCK_MONOTONIC, &t) != 0) return 0;
  *counter = int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
  return 1;
}

}  // namespace fk
