// Fixtures for the still-image tests: files, paths of the library's path
// type, and libjpeg-turbo's own decode and encode of the same data, to
// compare with byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framekit.h"

namespace fk::test {

std::vector<uint8_t> ReadBinary(const std::string& path);
void WriteBinary(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);
// tests/data/<name> in the source tree.
std::string DataPath(const std::string& name);
// A fresh, empty folder under the build folder for one test.
std::string TempDir(const std::string& name);

using FkPath = std::basic_string<fk_path_char>;
// An ASCII path in the library's path type.
FkPath ToFkPath(const std::string& ascii);

// What libjpeg-turbo itself decodes from data.
struct RefImage {
  bool ok = false;
  uint32_t width = 0, height = 0;
  int components = 0;
  std::vector<uint8_t> pixels;  // packed rows, top-down
};
RefImage RefDecode(const std::vector<uint8_t>& data, bool bgr);

// libjpeg-turbo's own encode: rows of components*width bytes in the given
// colour space (JCS_* value); quality < 0 keeps the library's default.
std::vector<uint8_t> RefEncode(const uint8_t* rows, int width, int height, int components, int colorSpace,
                               int quality);

// A smooth colour test frame of packed rows (3 bytes per pixel).
std::vector<uint8_t> PatternRgb(int width, int height, uint32_t seed);

}  // namespace fk::test
