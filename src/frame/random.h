// The generator of the effects that draw random values one at a time: one
// unsigned 32-bit state per thread, 1 when the thread starts, advanced as
// x = x * 214013 + 2531011 (mod 2^32), each draw being (x >> 16) & 0x7FFF.
// It is the library's own, so results do not depend on the C library's rand.
#pragma once

#include <cstdint>

namespace fk {

// The next draw of the calling thread, 0..32767.
int32_t ThreadRand();
// Sets the calling thread's state.
void ThreadSrand(uint32_t seed);
// The calling thread's state, for loops that draw through a RandSequence
// and store the state back with ThreadSrand.
uint32_t ThreadRandState();

// The same sequence on a local copy of a state.
struct RandSequence {
  uint32_t state;

  int32_t Next() {
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7FFF);
  }
};

}  // namespace fk
