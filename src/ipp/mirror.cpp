// Dispatch entries of the mirror operations.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

using fk::ipp::Ipp8u;

// Keep the three in-place signatures identical: MirrorInPlace can then refer to any of them.
FK_SIMD_TABLE(fk::ipp, ippiMirror_8u_C1IR);
FK_SIMD_TABLE(fk::ipp, ippiMirror_8u_C3IR);
FK_SIMD_TABLE(fk::ipp, ippiMirror_8u_AC4IR);
// Likewise, MirrorInto needs this signature to match the AC4 one.
FK_SIMD_TABLE(fk::ipp, ippiMirror_8u_C1R);
FK_SIMD_TABLE(fk::ipp, ippiMirror_8u_AC4R);
