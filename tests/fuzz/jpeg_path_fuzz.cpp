// libFuzzer target: the paths of JPEGFileDecodeToRGB. The input is a file
// name in UTF-16 (any units, lone surrogates included) inside a folder of a
// few files with plain and non-ASCII names. Checked: the UTF-8 form of the
// name, by a strict decoder of its own; and that the call decodes exactly
// when that form names a JPEG file there, then as the memory decoder
// decodes its bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framekit.h"
#include "stills/utf8.h"

namespace {

namespace fs = std::filesystem;

// The one JPEG of the folder, under several names: 16x8 pixels.
const std::vector<uint8_t>& Jpeg() {
  static const std::vector<uint8_t> jpeg = [] {
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7);
    std::vector<uint8_t> out(8192);
    uint32_t size = uint32_t(out.size());
    JPEGDataEncodeFromRGB(rgb.data(), 0, 0, 16, 8, out.data(), &size, true);
    out.resize(size);
    return out;
  }();
  return jpeg;
}
constexpr size_t kImageBytes = 16 * 8 * 3;

// The folder, made once per process and removed when it ends.
struct Folder {
  fs::path root;
  Folder() {
    root = fs::current_path() / ("jpeg_path_fuzz." + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "d");
    for (const char* name :
         {"a.jpg", "d/b.jpg", "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e.jpg", "\xef\xbf\xbd.jpg"}) {
      std::ofstream out(root / name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(Jpeg().data()), std::streamsize(Jpeg().size()));
    }
    std::ofstream(root / "garbage.jpg") << "not a JPEG stream";
  }
  ~Folder() { fs::remove_all(root); }
};
const Folder& TheFolder() {
  static const Folder folder;
  return folder;
}

// Strict UTF-8 decoding: shortest forms only, no surrogates, nothing above
// U+10FFFF. False when s is not such a string.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = uint8_t(s[i]);
    const int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + size_t(n) >= s.size()) return false;
    uint32_t c = n == 0 ? b : b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
      const uint8_t t = uint8_t(s[i + size_t(k)]);
      if ((t >> 6) != 2) return false;
      c = c << 6 | (t & 0x3F);
    }
    static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out += char32_t(c);
    i += size_t(n) + 1;
  }
  return true;
}

// The code points a UTF-16 string stands for, a lone surrogate as U+FFFD.
std::u32string CodePoints(const std::u16string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      out += char32_t(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else {
      out += (c >= 0xD800 && c < 0xE000) ? char32_t(0xFFFD) : c;
    }
  }
  return out;
}

// A name stays in the folder: no component "..", not absolute.
bool StaysInside(const std::u16string& name) {
  if (!name.empty() && name[0] == u'/') return false;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != u'/') continue;
    if (name.compare(start, i - start, u"..") == 0) return false;
    start = i + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t bgr = data[0] & 1;
  std::u16string name;
  for (size_t i = 1; i + 1 < size; i += 2) {
    const char16_t unit = char16_t(data[i] | data[i + 1] << 8);
    if (unit == 0) break;  // where the caller's string ends
    name += unit;
  }
  if (!StaysInside(name)) return 0;

  const std::string utf8 = fk::stills::Utf16ToUtf8(name.c_str());
  std::u32string decoded;
  if (!DecodeUtf8(utf8, decoded) || decoded != CodePoints(name)) __builtin_trap();

  const Folder& folder = TheFolder();
  const std::string root = folder.root.string();
  std::u16string path(root.begin(), root.end());
  path += u'/';
  path += name;
  const std::string full = root + "/" + utf8;
  struct stat st;
  const bool isJpeg =
      stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) == Jpeg().size();

  std::vector<uint8_t> dst(kImageBytes), expected(kImageBytes);
  const int32_t r = JPEGFileDecodeToRGB(path.c_str(), dst.data(), int32_t(dst.size()), bgr);
  if (r != (isJpeg ? 0 : -1)) __builtin_trap();
  if (isJpeg) {
    if (JPEGDataDecodeToRGB(Jpeg().data(), uint32_t(Jpeg().size()), expected.data(), int32_t(expected.size()),
                            bgr) != 0 ||
        dst != expected)
      __builtin_trap();
  }
  return 0;
}
