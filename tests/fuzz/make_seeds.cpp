// Writes the generated seeds of the fuzz targets into the corpus folders
// given (tests/fuzz/corpus): many-scan progressive streams for the decoders,
// a few frames for the encoders and a few names for the path target. The
// outputs are committed; run again only to change them:
//   cmake --build build/fuzz --target fk_fuzz_seeds
//   build/fuzz/fk_fuzz_seeds tests/fuzz/corpus
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "jpeg_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
}

// Decoder inputs start with 4 bytes of arguments (decode_target.h); zeros
// ask for a destination large enough for any image.
Bytes DecodeInput(const Bytes& jpeg) {
  Bytes in(4, 0);
  in.insert(in.end(), jpeg.begin(), jpeg.end());
  return in;
}

// Encoder inputs (encode_target.h): width and height codes, quality code,
// flags, then pixels.
Bytes EncodeInput(uint16_t width, uint16_t height, uint8_t quality, uint8_t flags) {
  Bytes in = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), quality, flags};
  for (int i = 0; i < 96; ++i) in.push_back(uint8_t(i * 29 + (i / 3) * 7));
  return in;
}

// Path inputs (jpeg_path_fuzz.cpp): a flags byte, then UTF-16 units.
Bytes PathInput(const std::u16string& name) {
  Bytes in = {0};
  for (char16_t u : name) {
    in.push_back(uint8_t(u));
    in.push_back(uint8_t(u >> 8));
  }
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  Write(dir + "/decode/prog_grey_500_scans.jpg", DecodeInput(fk::reference::ManyScanJpeg(500, false)));
  Write(dir + "/decode/prog_grey_501_scans.jpg", DecodeInput(fk::reference::ManyScanJpeg(501, false)));
  Write(dir + "/decode/prog_colour_520_scans.jpg", DecodeInput(fk::reference::ManyScanJpeg(520, true)));

  Write(dir + "/encode/rgb_33x17_q90", EncodeInput(33, 17, 110, 0x00));
  Write(dir + "/encode/bgr_8x8_tight", EncodeInput(8, 8, 95, 0x11));
  Write(dir + "/encode/widest", EncodeInput(0xF005, 1, 0xF5, 0x01));
  Write(dir + "/encode/negative_height", EncodeInput(16, 0xF000, 60, 0x00));
  Write(dir + "/encode/empty", EncodeInput(0, 9, 75, 0x01));

  Write(dir + "/path/a", PathInput(u"a.jpg"));
  Write(dir + "/path/sub", PathInput(u"d/b.jpg"));
  Write(dir + "/path/non_ascii", PathInput(u"\u00e9\u20ac\U0001D11E.jpg"));
  Write(dir + "/path/lone_surrogate", PathInput(std::u16string{char16_t(0xD800)} + u".jpg"));
  Write(dir + "/path/garbage", PathInput(u"garbage.jpg"));
  Write(dir + "/path/missing", PathInput(u"./missing.jpg"));
  return 0;
}
