/*
 * Keeps one generator state per thread, so threads draw independently; a new thread's first draw
 * is 41 (2745024 >> 16).
 */
#include "frame/random.h"

namespace fk {
namespace {

thread_local uint32_t threadState = 1;

}  // namespace

int32_t ThreadRand() {
  RandSequence s{threadState};
  const int32_t draw = s.Next();
  threadState = s.state;
  return draw;
}

void ThreadSrand(uint32_t seed) { threadState = seed; }

uint32_t ThreadRandState() { return threadState; }

}  // namespace fk
