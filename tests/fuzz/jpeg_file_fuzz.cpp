// libFuzzer target: JPEGFileDecodeToRGB on arbitrary files.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "decode_target.h"
#include "framekit.h"

namespace {

// One file per fuzzing process, written for every input and removed after.
const std::string& FilePath() {
  static const std::string path = "/tmp/fk_jpeg_file_fuzz." + std::to_string(getpid()) + ".jpg";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fk::fuzz::DecodeArgs args;
  if (!fk::fuzz::SplitInput(data, size, args)) return 0;
  FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(args.jpeg, 1, args.jpegSize, f);
  std::fclose(f);
  const std::u16string path(FilePath().begin(), FilePath().end());
  fk::fuzz::RunGuarded(args, [&](uint8_t* dst, int32_t dstSize) {
    return JPEGFileDecodeToRGB(path.c_str(), dst, dstSize, args.bgr);
  });
  std::remove(FilePath().c_str());
  return 0;
}
