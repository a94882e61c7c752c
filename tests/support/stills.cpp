/*
 * Moves whole files to and from byte vectors, builds paths from two folders fixed at compile time,
 * computes a test picture, and decodes JPEG data in memory through libjpeg. The helpers share no
 * state. In the decode, a libjpeg error jumps back into RefDecode, which returns an image with ok
 * false.
 */
#include "support/stills.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "stills/libjpeg.h"

namespace fk::test {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadBinary(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBinary(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string DataPath(const std::string& name) { return std::string(FK_SOURCE_DIR) + "/tests/data/" + name; }

// Deletes what an earlier call with the same name left, so each name should belong to one test.
std::string TempDir(const std::string& name) {
  const std::string dir = std::string(FK_BINARY_DIR) + "/test_tmp/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Converts char by char with no decoding, hence ASCII only.
FkPath ToFkPath(const std::string& ascii) { return FkPath(ascii.begin(), ascii.end()); }

namespace {

struct RefErrors {
  // Must stay first: RefErrorExit casts cinfo->err, which points here, back to the whole struct.
  jpeg_error_mgr pub;
  std::jmp_buf back;
};

void RefErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<RefErrors*>(cinfo->err)->back, 1); }
void Quiet(j_common_ptr) {}

}  // namespace

RefImage RefDecode(const std::vector<uint8_t>& data, bool bgr) {
  RefImage img;
  jpeg_decompress_struct cinfo;
  RefErrors err;
  cinfo.err = jpeg_std_error(&err.pub);
  // Set after jpeg_std_error, which fills in the default handlers; the default error_exit ends the
  // process.
  err.pub.error_exit = RefErrorExit;
  err.pub.output_message = Quiet;
  if (setjmp(err.back)) {
    jpeg_destroy_decompress(&cinfo);
    img.ok = false;
    return img;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Goes between jpeg_read_header, which sets the default output colour space, and
  // jpeg_start_decompress, which uses it.
  if (bgr) cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  img.width = cinfo.output_width;
  img.height = cinfo.output_height;
  img.components = cinfo.output_components;
  const size_t rowBytes = size_t(img.width) * size_t(img.components);
  img.pixels.assign(rowBytes * img.height, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = img.pixels.data() + size_t(cinfo.output_scanline) * rowBytes;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  img.ok = true;
  return img;
}

std::vector<uint8_t> PatternRgb(int width, int height, uint32_t seed) {
  std::vector<uint8_t> p(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* px = &p[(size_t(y) * width + x) * 3];
      // Width 5 gives 0, 63, 127, 191, 255 before the seed; seed 10 wraps the last to 9.
      px[0] = uint8_t((x * 255) / (width > 1 ? width - 1 : 1) + seed);
      px[1] = uint8_t((y * 255) / (height > 1 ? height - 1 : 1) + 3 * seed);
      px[2] = uint8_t(((x + y) * 7 + (x * y) / 13) ^ seed);
    }
  return p;
}

}  // namespace fk::test
