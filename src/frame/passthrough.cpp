// The image layer's copy, allocation and release under the host's names.
#include "ipp/ipp.h"

using namespace fk::ipp;

extern "C" {

FK_API IppStatus kxippiCopy_8u_C3R(const uint8_t* src, int32_t srcStep, uint8_t* dst,
                                   int32_t dstStep, int32_t width, int32_t height) {
  return ippiCopy_8u_C3R(src, srcStep, dst, dstStep, IppiSize{width, height});
}

FK_API uint8_t* kxippiMalloc_8u_C3(int32_t width, int32_t height, int32_t* step) {
  return ippiMalloc_8u_C3(width, height, step);
}

FK_API void kxippiFree(void* image) { ippiFree(image); }

}  // extern "C"
