// Dispatch entry of the colour-key composition.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk::ipp, ippiCompColorKey_8u_C3R);
