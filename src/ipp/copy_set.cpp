// Dispatch entries of the copy, set, channel and arithmetic operations.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

using fk::ipp::Ipp8u;

// Gives each copy, set, zero, add-constant and channel-swap operation its own dispatch table,
// including the copy that adds alpha. It holds table definitions only, with no argument tests or
// pixel loops.
FK_SIMD_TABLE(fk::ipp, ippiCopy_8u_C1R);
FK_SIMD_TABLE(fk::ipp, ippiCopy_8u_C3R);
FK_SIMD_TABLE(fk::ipp, ippiCopy_8u_C4R);
FK_SIMD_TABLE(fk::ipp, ippiCopy_8u_AC4C3R);
FK_SIMD_TABLE(fk::ipp, ippiCopy_8u_C3AC4R);
FK_SIMD_TABLE(fk::ipp, CopyC3AC4AddAlpha);
FK_SIMD_TABLE(fk::ipp, ippsCopy_8u);
FK_SIMD_TABLE(fk::ipp, ippiSet_8u_C1R);
FK_SIMD_TABLE(fk::ipp, ippiSet_8u_C3R);
FK_SIMD_TABLE(fk::ipp, ippsSet_8u);
FK_SIMD_TABLE(fk::ipp, ippsZero_8u);
FK_SIMD_TABLE(fk::ipp, ippiAddC_8u_C4IRSfs);
FK_SIMD_TABLE(fk::ipp, ippiSwapChannels_8u_C3R);
