// libFuzzer target: JPEGDataDecodeToRGB on arbitrary streams.
#include "decode_target.h"
#include "framekit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fk::fuzz::DecodeArgs args;
  // An input shorter than four bytes has no header and ends here, so args is read only after being
  // filled.
  if (!fk::fuzz::SplitInput(data, size, args)) return 0;
  fk::fuzz::RunGuarded(args, [&](uint8_t* dst, int32_t dstSize) {
    return JPEGDataDecodeToRGB(args.jpeg, uint32_t(args.jpegSize), dst, dstSize, args.bgr);
  });
  return 0;
}
