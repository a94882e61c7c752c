// Dispatch entries of the fixed-kernel filters.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk::ipp, ippiFilterLowpass_8u_C1R);
