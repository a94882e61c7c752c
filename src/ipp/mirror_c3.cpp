// Dispatch entry of the two-image mirror of three-byte pixels.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk::ipp, ippiMirror_8u_C3R);
