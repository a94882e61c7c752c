// CpuDispatchTable: the seven entry points of one dispatched operation, one
// per CpuLevel, and the call that jumps to the entry of the current level.
#pragma once

#include "dispatch/cpu.h"

namespace fk {

template <typename Signature>
struct CpuDispatchTable;

template <typename R, typename... Args>
struct CpuDispatchTable<R(Args...)> {
  using Fn = R (*)(Args...);
  Fn entry[kCpuLevelCount];

  R operator()(Args... args) const { return entry[CurrentCpuLevel()](args...); }
};

}  // namespace fk

// Kernels written once under src/*/simd/ are compiled once per vector target
// (base, sse3, ssse3, sse41, avx, avx2), each copy in its own namespace
// fk::simd::<target>, with that target's instruction flags.
// FK_SIMD_NS opens that namespace inside a simd source.
#ifdef FK_SIMD_TARGET
#define FK_SIMD_NS fk::simd::FK_SIMD_TARGET
#endif

// Declares a kernel in every target's namespace.
#define FK_SIMD_DECLARE(ret, name, params)        \
  namespace fk::simd::base { ret name params; }  \
  namespace fk::simd::sse3 { ret name params; }  \
  namespace fk::simd::ssse3 { ret name params; } \
  namespace fk::simd::sse41 { ret name params; } \
  namespace fk::simd::avx { ret name params; }   \
  namespace fk::simd::avx2 { ret name params; }

// The usual table of a kernel compiled per target: level 0 the base build,
// 1 SSE3, 2 and 3 SSSE3 (one build for both), 4 SSE4.1, 5 AVX, 6 AVX2.
#define FK_SIMD_TABLE(name)                                                          \
  {                                                                                  \
    {                                                                                \
      fk::simd::base::name, fk::simd::sse3::name, fk::simd::ssse3::name,             \
          fk::simd::ssse3::name, fk::simd::sse41::name, fk::simd::avx::name,         \
          fk::simd::avx2::name                                                       \
    }                                                                                \
  }

// Defines the dispatch entry `qualified` (declared beforehand in its own
// namespace) of a kernel compiled per target under fk::simd::<target>::name.
#define FK_DISPATCH_SIMD(ret, qualified, name, params, args)                  \
  FK_SIMD_DECLARE(ret, name, params)                                          \
  ret qualified params {                                                      \
    static constexpr ::fk::CpuDispatchTable<ret params> table = FK_SIMD_TABLE(name); \
    return table args;                                                        \
  }

// Defines the dispatch entry `qualified` of an operation that has one
// implementation `impl` for every level.
#define FK_DISPATCH_SINGLE(ret, qualified, impl, params, args)                         \
  ret qualified params {                                                               \
    static constexpr ::fk::CpuDispatchTable<ret params> table{                         \
        {impl, impl, impl, impl, impl, impl, impl}};                                   \
    return table args;                                                                 \
  }
