/*
 * Forwards initialisation to processor detection and returns its status unchanged.
 */
#include "dispatch/cpu.h"
#include "ipp/ipp.h"

namespace fk::ipp {

IppStatus ippInit() { return DetectAndSetCpuLevel(); }

}  // namespace fk::ipp
