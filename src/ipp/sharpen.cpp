// Dispatch entry of the 3x3 sharpen.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk::ipp, ippiFilterSharpen_8u_C3R);
