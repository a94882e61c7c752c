#include "jpeg_reference.h"

#include <csetjmp>
#include <cstdlib>

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace fk::reference {

namespace {

struct Errors {
  jpeg_error_mgr pub;
  std::jmp_buf back;
};

void ErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->back, 1); }

std::vector<uint8_t> Encode(const uint8_t* rows, int width, int height, int components, int colorSpace,
                            int quality, bool progressive) {
  jpeg_compress_struct cinfo;
  Errors err;
  unsigned char* volatile buffer = nullptr;
  unsigned long size = 0;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  if (setjmp(err.back)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, const_cast<unsigned char**>(&buffer), &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = J_COLOR_SPACE(colorSpace);
  jpeg_set_defaults(&cinfo);
  if (quality >= 0) jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t rowBytes = size_t(width) * size_t(components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rows + size_t(cinfo.next_scanline) * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// One scan of a stream: the bytes from the end of the scan before (its
// tables included) to the end of its entropy-coded data.
struct Scan {
  size_t begin, end;
  bool dcRefinement;
};

std::vector<Scan> Scans(const std::vector<uint8_t>& s) {
  std::vector<Scan> scans;
  size_t i = 2;  // past the start-of-image marker
  size_t begin = 0;
  while (i + 4 <= s.size() && s[i] == 0xFF && s[i + 1] != 0xD9) {
    const uint8_t marker = s[i + 1];
    const size_t header = i + 4;
    i += 2 + (size_t(s[i + 2]) << 8 | s[i + 3]);
    if (marker != 0xDA) continue;
    // After the component list: Ss, Se, then Ah and Al in one byte.
    const size_t ss = header + 1 + 2 * size_t(s[header]);
    const bool dcRefinement = s[ss] == 0 && (s[ss + 2] >> 4) != 0;
    // Entropy-coded data runs to the next marker other than a stuffed zero
    // or a restart marker.
    while (i + 1 < s.size() && !(s[i] == 0xFF && s[i + 1] != 0 && (s[i + 1] < 0xD0 || s[i + 1] > 0xD7))) ++i;
    scans.push_back({begin == 0 ? header - 4 : begin, i, dcRefinement});
    begin = i;
  }
  return scans;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const uint8_t* rows, int width, int height, int components, int colorSpace,
                                int quality) {
  return Encode(rows, width, height, components, colorSpace, quality, false);
}

std::vector<uint8_t> ManyScanJpeg(int scans, bool colour) {
  // 8x8 greyscale (one block) or 16x16 colour (one 4:2:0 unit): the
  // smallest scans.
  const int size = colour ? 16 : 8;
  const int components = colour ? 3 : 1;
  std::vector<uint8_t> image(size_t(size) * size * components);
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 37 + (i / 5) * 11);
  const std::vector<uint8_t> plain =
      Encode(image.data(), size, size, components, colour ? JCS_RGB : JCS_GRAYSCALE, 90, true);
  const std::vector<Scan> all = Scans(plain);
  // The DC refinement scan sets one bit that it set already when repeated:
  // its copies change no coefficient.
  size_t k = 0;
  while (k < all.size() && !all[k].dcRefinement) ++k;
  if (k == all.size()) return {};
  const Scan& dc = all[k];
  std::vector<uint8_t> out(plain.begin(), plain.begin() + ptrdiff_t(dc.end));
  for (int n = int(all.size()); n < scans; ++n)
    out.insert(out.end(), plain.begin() + ptrdiff_t(dc.begin), plain.begin() + ptrdiff_t(dc.end));
  out.insert(out.end(), plain.begin() + ptrdiff_t(dc.end), plain.end());
  return out;
}

}  // namespace fk::reference
