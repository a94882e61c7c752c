// Dispatch entry of the alpha composition.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

using fk::ipp::Ipp8u;

FK_SIMD_TABLE(fk::ipp, ippiAlphaComp_8u_AC4R);
