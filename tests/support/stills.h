// Fixtures for the still-image tests: files, paths of the library's path
// type, and libjpeg-turbo's own decode of the same data, to compare with
// byte for byte (its own encode is the shared reference of
// tests/reference).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framekit.h"
#include "jpeg_reference.h"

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

// A smooth colour test frame of packed rows (3 bytes per pixel).
std::vector<uint8_t> PatternRgb(int width, int height, uint32_t seed);

}  // namespace fk::test
