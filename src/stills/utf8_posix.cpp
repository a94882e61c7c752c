/*
 * Joins surrogate pairs into code points and appends each in its shortest UTF-8 form, one to four
 * bytes, until the zero unit.
 */
#include <cstdint>

#include "stills/utf8.h"

namespace fk::stills {

std::string Utf16ToUtf8(const char16_t* s) {
  std::string out;
  for (size_t i = 0; s[i] != 0; ++i) {
    uint32_t c = s[i];
    // Reading s[i + 1] stays within the string: after a nonzero unit comes at worst the
    // terminator.
    if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 10000 + F400 + 200 = 1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace fk::stills
