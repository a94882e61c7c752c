// Dispatch entries of the grey conversion and the channel duplication.
#include "dispatch/dispatch.h"
#include "ipp/ipp.h"

FK_SIMD_TABLE(fk::ipp, ippiColorToGray_8u_C3C1R);
FK_SIMD_TABLE(fk::ipp, ippiDup_8u_C1C3R);
