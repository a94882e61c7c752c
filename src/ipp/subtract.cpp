// Dispatch entry of the subtraction.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk::ipp, ippiSub_8u_C3IRSfs);
