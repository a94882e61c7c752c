/*
 * Forwards both reads to the Windows counter calls; the output is stored from a zeroed local even
 * when a call fails.
 */
#include <windows.h>

#include "frame/perf_counter.h"

namespace fk {

int32_t ReadPerformanceFrequency(int64_t* frequency) {
  LARGE_INTEGER f{};
  const BOOL ok = QueryPerformanceFrequency(&f);
  *frequency = f.QuadPart;
  return ok;
}

int32_t ReadPerformanceCounter(int64_t* counter) {
  LARGE_INTEGER c{};
  const BOOL ok = QueryPerformanceCounter(&c);
  *counter = c.QuadPart;
  return ok;
}

}  // namespace fk
