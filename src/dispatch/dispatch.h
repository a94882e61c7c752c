// Processor dispatch: every dispatched operation is a CpuDispatchTable, seven
// entry points indexed by CpuLevel, and calling the table jumps to the entry
// of the current level.
//
// The one idiom, from declaration to table:
//
//   1. The folder's header declares the operation once:
//        FK_OPERATION(fk::ipp, ippiCopy_8u_C1R, IppStatus,
//                     (const Ipp8u* src, int32_t srcStep, Ipp8u* dst, int32_t dstStep, IppiSize size))
//      This declares the table `fk::ipp::ippiCopy_8u_C1R` (callers call it like
//      the function it stands for) and, in every target namespace
//      fk::simd::<target>, a kernel of the same name and signature.
//   2. A source under the folder's simd/ defines the kernel inside
//      `namespace FK_SIMD_NS { ... }`; it is compiled once per target with that
//      target's instruction flags.
//      A kernel that only kernels of its own build call is declared by
//      FK_KERNEL instead, with the same arguments, and has no table.
//   3. A source beside it defines the table, by the one macro
//        FK_SIMD_TABLE(fk::ipp, ippiCopy_8u_C1R);
//      or, where the levels are served otherwise, by the explicit form
//        FK_TABLE(fk::ipp, ippiFree, e0, e1, e2, e3, e4, e5, e6);
//      with one entry per level.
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

// The vector targets, by the lowest level each build serves. A simd source is
// compiled once per target with FK_SIMD_TARGET (its name) and FK_SIMD_LEVEL
// (one of these) defined; `#if FK_SIMD_LEVEL == FK_TARGET_SSE41` keeps code
// to the one build that a table uses.
#define FK_TARGET_BASE 0
#define FK_TARGET_SSE3 1
#define FK_TARGET_SSSE3 2
#define FK_TARGET_SSE41 4
#define FK_TARGET_AVX 5
#define FK_TARGET_AVX2 6

// The namespace of the current target's build, opened by every simd source.
#ifdef FK_SIMD_TARGET
#define FK_SIMD_NS fk::simd::FK_SIMD_TARGET
#endif

// Declares kernel ns-free name with signature ret params in every target
// namespace, without a table: for a kernel that only other kernels of its
// own build call, by its plain name. The signature is kept as ns::sig::name.
#define FK_KERNEL(ns, name, ret, params)                               \
  namespace ns::sig {                                                  \
  using name = ret params;                                             \
  }                                                                    \
  namespace fk::simd::base { ::ns::sig::name name; }                   \
  namespace fk::simd::sse3 { ::ns::sig::name name; }                   \
  namespace fk::simd::ssse3 { ::ns::sig::name name; }                  \
  namespace fk::simd::sse41 { ::ns::sig::name name; }                  \
  namespace fk::simd::avx { ::ns::sig::name name; }                    \
  namespace fk::simd::avx2 { ::ns::sig::name name; }

// Declares operation ns::name with signature ret params: its table, and the
// kernel ns-free in every target namespace. The signature is kept as
// ns::sig::name.
#define FK_OPERATION(ns, name, ret, params)                            \
  FK_KERNEL(ns, name, ret, params)                                     \
  namespace ns {                                                       \
  extern const ::fk::CpuDispatchTable<sig::name> name;                 \
  }

// The usual table: level 0 the base build, 1 SSE3, 2 and 3 the SSSE3 build,
// 4 SSE4.1, 5 AVX, 6 AVX2 (with FMA, BMI1 and BMI2).
#define FK_SIMD_TABLE(ns, name)                                                                  \
  constinit const ::fk::CpuDispatchTable<::ns::sig::name> ns::name {                             \
    {                                                                                            \
      ::fk::simd::base::name, ::fk::simd::sse3::name, ::fk::simd::ssse3::name,                   \
          ::fk::simd::ssse3::name, ::fk::simd::sse41::name, ::fk::simd::avx::name,               \
          ::fk::simd::avx2::name                                                                 \
    }                                                                                            \
  }

// A table written out, one entry per level 0..6.
#define FK_TABLE(ns, name, e0, e1, e2, e3, e4, e5, e6) \
  constinit const ::fk::CpuDispatchTable<::ns::sig::name> ns::name { { e0, e1, e2, e3, e4, e5, e6 } }
