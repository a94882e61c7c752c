// The JPEG exports. Every library error, while decoding or encoding, comes
// back through JpegErrorExit to the return point of the call that made it,
// which releases what the call holds and returns -1.
//
// Between a setjmp and its longjmp only trivially destructible objects live
// on these frames, so leaving them by longjmp skips no destructor.
#include "stills/jpeg.h"

#include <jerror.h>

#include <cstdlib>
#include <cstring>

namespace fk::stills {

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(err->returnPoint, 1);
}

namespace {

// Our own messages, after the library's in its numbering.
enum : int { kMsgTooManyScans = 1000 };
const char* const kMessages[] = {"JPEG stream has more than %d scans"};

jpeg_error_mgr* SetUpErrors(JpegErrorManager& err) {
  jpeg_error_mgr* pub = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.addon_message_table = kMessages;
  err.pub.first_addon_message = kMsgTooManyScans;
  err.pub.last_addon_message = kMsgTooManyScans;
  return pub;
}

// Every scan of a multi-scan stream is a pass over the whole image, and
// nothing in the format bounds their number: a small stream of tiny scans
// can keep the decoder busy for as long as its length allows. The library
// calls the progress monitor before every step of its input, and the limit
// is checked there.
void LimitScans(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kJpegMaxScans)
    ERREXIT1(cinfo, kMsgTooManyScans, kJpegMaxScans);
}

// Decodes from a file (when file is not null) or from memory into dst. When
// the call ends, dst holds zeros except for the rows decoded, as if all
// dstSize bytes had been cleared first; only the bytes that no row covers are
// actually written with zeros, so that a successful decode writes every byte
// once. 0 or -1; the decompressor is destroyed on every path.
int Decode(FILE* file, const uint8_t* data, uint32_t dataSize, uint8_t* dst, int32_t dstSize, int32_t bgr) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = LimitScans;
  // dst[0, decoded) holds rows the library wrote.
  volatile size_t decoded = 0;
  cinfo.err = SetUpErrors(err);
  if (setjmp(err.returnPoint)) {
    jpeg_destroy_decompress(&cinfo);
    std::memset(dst + decoded, 0, size_t(dstSize) - decoded);
    return -1;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  if (file != nullptr)
    jpeg_stdio_src(&cinfo, file);
  else
    jpeg_mem_src(&cinfo, data, dataSize);
  jpeg_read_header(&cinfo, TRUE);
  if (bgr != 0) cinfo.out_color_space = JCS_EXT_BGR;
  // The output size, as jpeg_start_decompress will set it, is known before
  // the decompressor allocates its image buffers: an image larger than dst
  // is refused before any of that work.
  jpeg_calc_output_dimensions(&cinfo);
  const size_t rowBytes = size_t(cinfo.output_width) * size_t(cinfo.output_components);
  const uint64_t imageBytes = uint64_t(rowBytes) * cinfo.output_height;
  if (imageBytes > uint64_t(dstSize)) {
    jpeg_destroy_decompress(&cinfo);
    std::memset(dst, 0, size_t(dstSize));
    return -1;
  }
  std::memset(dst + imageBytes, 0, size_t(dstSize) - size_t(imageBytes));
  jpeg_start_decompress(&cinfo);
  size_t k = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = dst + k * rowBytes;
    k += jpeg_read_scanlines(&cinfo, &row, 1);
    decoded = k * rowBytes;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

// The library refuses a dimension above its maximum itself, but compares it
// as a long, which has 32 bits on Windows: there a negative size, seen as a
// huge unsigned one, would pass. A size of 0 is the library's to report.
bool EncodableSize(int32_t width, int32_t height) {
  return width >= 0 && height >= 0 && width <= JPEG_MAX_DIMENSION && height <= JPEG_MAX_DIMENSION;
}

void SetUpImage(jpeg_compress_struct& cinfo, int32_t width, int32_t height, bool bgr) {
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = bgr ? JCS_EXT_BGR : JCS_RGB;
}

void WriteRows(jpeg_compress_struct& cinfo, const uint8_t* src, int32_t width) {
  const size_t rowBytes = size_t(3) * size_t(uint32_t(width));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(src + size_t(cinfo.next_scanline) * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
}

// The memory destination grows its buffer on its own and tells the caller
// about the new one only when the stream is complete; this hook follows the
// current buffer so that a failed encode can release it.
struct MemoryDestTracker {
  boolean (*grow)(j_compress_ptr);
  JOCTET* current;
};

boolean TrackedGrow(j_compress_ptr cinfo) {
  auto* t = static_cast<MemoryDestTracker*>(cinfo->client_data);
  const boolean ok = t->grow(cinfo);
  // After growing, the unused room starts right after the copied old
  // contents, whose size equals the room left: the buffer starts that far
  // back.
  t->current = cinfo->dest->next_output_byte - cinfo->dest->free_in_buffer;
  return ok;
}

}  // namespace

int JpegMemoryEncode(const uint8_t* src, int32_t width, int32_t height, uint8_t** outBuffer,
                     unsigned long* outSize, bool bgr) {
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  *outBuffer = nullptr;
  *outSize = 0;
  JpegErrorManager err;
  MemoryDestTracker tracker{nullptr, nullptr};
  cinfo.err = SetUpErrors(err);
  if (setjmp(err.returnPoint)) {
    jpeg_destroy_compress(&cinfo);
    std::free(tracker.current);
    *outBuffer = nullptr;
    *outSize = 0;
    return -1;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, outBuffer, outSize);
  tracker.current = *outBuffer;
  tracker.grow = cinfo.dest->empty_output_buffer;
  cinfo.client_data = &tracker;
  cinfo.dest->empty_output_buffer = TrackedGrow;
  SetUpImage(cinfo, width, height, bgr);
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  WriteRows(cinfo, src, width);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return 0;
}

namespace {

int EncodeFile(const fk_path_char* path, int32_t quality, const uint8_t* src, int32_t width, int32_t height,
               bool bgr) {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  FILE* volatile file = nullptr;
  cinfo.err = SetUpErrors(err);
  if (setjmp(err.returnPoint)) {
    jpeg_destroy_compress(&cinfo);
    if (file != nullptr) DiscardOutput(file, path);
    return -1;
  }
  jpeg_create_compress(&cinfo);
  file = OpenPath(path, "wb");
  if (file == nullptr) {
    ReportCantOpen(path);
    jpeg_destroy_compress(&cinfo);
    return -1;
  }
  jpeg_stdio_dest(&cinfo, file);
  SetUpImage(cinfo, width, height, bgr);
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  WriteRows(cinfo, src, width);
  jpeg_finish_compress(&cinfo);
  std::fclose(file);
  jpeg_destroy_compress(&cinfo);
  return 0;
}

}  // namespace

}  // namespace fk::stills

using namespace fk::stills;

extern "C" FK_API int32_t JPEGFileDecodeToRGB(const fk_path_char* path, uint8_t* dst, int32_t dstSize,
                                              int32_t bgr) {
  if (dst == nullptr || dstSize < 0) return -1;
  FILE* file = OpenPath(path, "rb");
  if (file == nullptr) {
    std::memset(dst, 0, size_t(dstSize));
    ReportCantOpen(path);
    return -1;
  }
  const int result = Decode(file, nullptr, 0, dst, dstSize, bgr);
  std::fclose(file);
  return result;
}

extern "C" FK_API int32_t JPEGDataDecodeToRGB(const uint8_t* data, uint32_t dataSize, uint8_t* dst,
                                              int32_t dstSize, int32_t bgr) {
  if (dst == nullptr || dstSize < 0) return -1;
  if (data == nullptr) {
    std::memset(dst, 0, size_t(dstSize));
    return -1;
  }
  return Decode(nullptr, data, dataSize, dst, dstSize, bgr);
}

extern "C" FK_API int32_t JPEGFileEncodeFromRGB(const fk_path_char* path, int32_t quality, const uint8_t* src,
                                                int32_t /*reserved*/, int32_t width, int32_t height,
                                                bool bgr) {
  if (src == nullptr || !EncodableSize(width, height)) return -1;
  return EncodeFile(path, quality, src, width, height, bgr);
}

extern "C" FK_API int32_t JPEGDataEncodeFromRGB(const uint8_t* src, int32_t /*reserved1*/,
                                                int32_t /*reserved2*/, int32_t width, int32_t height,
                                                uint8_t* dst, uint32_t* encodedSize, bool bgr) {
  if (encodedSize == nullptr) return -1;
  const uint32_t capacity = *encodedSize;
  *encodedSize = 0;
  if (dst == nullptr || src == nullptr || !EncodableSize(width, height)) return -1;
  uint8_t* stream = nullptr;
  unsigned long size = 0;
  if (JpegMemoryEncode(src, width, height, &stream, &size, bgr) != 0) return -1;
  const bool fits = size <= capacity;
  if (fits) {
    std::memcpy(dst, stream, size);
    *encodedSize = uint32_t(size);
  }
  std::free(stream);
  return fits ? 0 : -1;
}
