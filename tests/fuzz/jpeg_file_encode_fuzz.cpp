// libFuzzer target: JPEGFileEncodeFromRGB with the sizes, quality and colour
// order of the input's choosing. A frame the encoder takes gives a file that
// decodes to the frame's size; anything else returns -1 and leaves no file.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "encode_target.h"

namespace {

const std::string& FilePath() {
  static const std::string path = "/tmp/fk_jpeg_file_encode_fuzz." + std::to_string(getpid()) + ".jpg";
  return path;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fk::fuzz::EncodeArgs a;
  if (!fk::fuzz::SplitEncodeInput(data, size, a)) return 0;
  const fk::fuzz::Frame frame(a);
  const std::u16string path(FilePath().begin(), FilePath().end());
  std::remove(FilePath().c_str());
  const int32_t r = JPEGFileEncodeFromRGB(path.c_str(), a.quality, a.nullSrc ? nullptr : frame.data(), 0,
                                          a.width, a.height, a.bgr);
  if (r == 0) {
    if (!fk::fuzz::Encodable(a) || !Exists(FilePath())) __builtin_trap();
    fk::fuzz::CheckDecodesToSize(
        a, [&](uint8_t* out, int32_t outSize) { return JPEGFileDecodeToRGB(path.c_str(), out, outSize, 0); });
  } else if (r != -1 || fk::fuzz::Encodable(a) || Exists(FilePath())) {
    __builtin_trap();
  }
  std::remove(FilePath().c_str());
  return 0;
}
