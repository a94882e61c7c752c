#include "stills/jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framekit.h"
#include "stills/libjpeg.h"
#include "support/frames.h"
#include "support/stills.h"
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>

#include "stills/utf8.h"
#endif

namespace fk::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Nonzero on purpose: decoders clear unused destination bytes to 0, and this value shows whether
// they did.
constexpr uint8_t kStale = 0xCD;

Bytes SwapOuterBytes(Bytes p) {
  // Works on a copy and skips an incomplete pixel at the end, so it also accepts a buffer with
  // slack bytes after the image.
  for (size_t i = 0; i + 2 < p.size(); i += 3) std::swap(p[i], p[i + 2]);
  return p;
}

// Own files made with libjpeg: a 640x480 colour and a 640x480 greyscale
// image, and a colour one of an odd width.
Bytes OwnColour() {
  static const Bytes jpeg = [] {
    const Bytes rgb = PatternRgb(640, 480, 7);
    return reference::EncodeJpeg(rgb.data(), 640, 480, 3, JCS_RGB, 90);
  }();
  return jpeg;
}
Bytes OwnGrey() {
  static const Bytes jpeg = [] {
    Bytes grey(640 * 480);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t((i % 640) / 3 + (i / 640) / 5);
    return reference::EncodeJpeg(grey.data(), 640, 480, 1, JCS_GRAYSCALE, 85);
  }();
  return jpeg;
}
Bytes OwnOddWidth() {
  static const Bytes jpeg = [] {
    const Bytes rgb = PatternRgb(33, 17, 3);
    return reference::EncodeJpeg(rgb.data(), 33, 17, 3, JCS_RGB, 95);
  }();
  return jpeg;
}

struct Source {
  const char* name;
  // A function and not the data, so files are read when a test runs and not during static
  // initialization.
  Bytes (*load)();
};
const Source kSources[] = {
    {"testorig", [] { return ReadBinary(DataPath("jpeg/testorig.jpg")); }},
    {"restarts", [] { return ReadBinary(DataPath("jpeg/testimgint.jpg")); }},
    {"arithmetic", [] { return ReadBinary(DataPath("jpeg/testimgari.jpg")); }},
    {"colour640", OwnColour},
    {"grey640", OwnGrey},
    {"odd33", OwnOddWidth},
};

// Decodes into a buffer with kSlack spare bytes that start stale.
constexpr size_t kSlack = 16;
struct Decoded {
  // The decoder's return value, 0 for success. It is kept with the buffer findings so that a test
  // can check them separately.
  int32_t result;
  Bytes image;  // the first expectedSize bytes
  // True when every byte after the image was set to 0.
  bool slackCleared;
  bool guardsIntact;
};
template <typename Call>
Decoded DecodeInto(size_t expectedSize, Call call) {
  // The decoder is told the full size with slack, so it must find the end of the image by itself
  // and clear the 16 bytes that follow.
  GuardedBuffer dst(expectedSize + kSlack, kStale);
  Decoded d;
  d.result = call(dst.data(), int32_t(dst.size()));
  d.image.assign(dst.data(), dst.data() + expectedSize);
  d.slackCleared = true;
  // Since the buffer starts stale, a zero here was written by the decoder; a single byte left over
  // turns the flag off for good.
  for (size_t i = expectedSize; i < dst.size(); ++i) d.slackCleared &= dst[i] == 0;
  d.guardsIntact = dst.Intact();
  return d;
}

TEST(JpegDecode, MatchesLibraryByteForByteFromMemoryAndFile) {
  const std::string dir = TempDir("jpeg_decode");
  for (const Source& s : kSources) {
    const Bytes jpeg = s.load();
    ASSERT_FALSE(jpeg.empty()) << s.name;
    const std::string file = dir + "/" + s.name + ".jpg";
    // The file holds the same bytes as the memory case, so one reference image serves both
    // decoders.
    WriteBinary(file, jpeg);
    const FkPath path = ToFkPath(file);
    for (int bgr : {0, 1}) {
      SCOPED_TRACE(std::string(s.name) + (bgr ? " bgr" : " rgb"));
      // Also gives the expected size, so greyscale output with one byte per pixel and colour
      // output with three need no separate cases.
      const RefImage ref = RefDecode(jpeg, bgr != 0);
      ASSERT_TRUE(ref.ok);
      const Decoded mem = DecodeInto(ref.pixels.size(), [&](uint8_t* dst, int32_t size) {
        return JPEGDataDecodeToRGB(jpeg.data(), uint32_t(jpeg.size()), dst, size, bgr);
      });
      EXPECT_EQ(mem.result, 0);
      EXPECT_TRUE(mem.image == ref.pixels);
      EXPECT_TRUE(mem.slackCleared);
      EXPECT_TRUE(mem.guardsIntact);
      const Decoded fromFile = DecodeInto(ref.pixels.size(), [&](uint8_t* dst, int32_t size) {
        return JPEGFileDecodeToRGB(path.c_str(), dst, size, bgr);
      });
      EXPECT_EQ(fromFile.result, 0);
      EXPECT_TRUE(fromFile.image == ref.pixels);
      EXPECT_TRUE(fromFile.slackCleared);
      EXPECT_TRUE(fromFile.guardsIntact);
    }
  }
}

TEST(JpegDecode, RowLayoutAndColourOrder) {
  // 640x480 colour: 640*3*480 bytes, packed rows; bgr 1 is bgr 0 with the
  // first and third byte of every pixel exchanged.
  const Bytes colour = OwnColour();
  Bytes rgb(640 * 3 * 480 + kSlack, kStale), bgr(rgb.size(), kStale);
  ASSERT_EQ(JPEGDataDecodeToRGB(colour.data(), uint32_t(colour.size()), rgb.data(), int32_t(rgb.size()), 0),
            0);
  ASSERT_EQ(JPEGDataDecodeToRGB(colour.data(), uint32_t(colour.size()), bgr.data(), int32_t(bgr.size()), 1),
            0);
  // Swaps the slack as well, which is harmless because its bytes must be zero in both buffers.
  EXPECT_TRUE(SwapOuterBytes(rgb) == bgr);
  for (size_t i = 640 * 3 * 480; i < rgb.size(); ++i) ASSERT_EQ(rgb[i], 0);

  // Greyscale: one byte per pixel with bgr 0, three equal bytes with bgr 1.
  const Bytes grey = OwnGrey();
  // Both buffers have room for three bytes per pixel. With bgr 0 the grey image uses the first
  // 307200 bytes and the remaining 614400 must be cleared.
  Bytes g1(640 * 480 * 3, kStale), g3(640 * 480 * 3, kStale);
  ASSERT_EQ(JPEGDataDecodeToRGB(grey.data(), uint32_t(grey.size()), g1.data(), int32_t(g1.size()), 0), 0);
  ASSERT_EQ(JPEGDataDecodeToRGB(grey.data(), uint32_t(grey.size()), g3.data(), int32_t(g3.size()), 1), 0);
  for (size_t i = 640 * 480; i < g1.size(); ++i) ASSERT_EQ(g1[i], 0) << i;
  for (size_t i = 0; i < 640 * 480; ++i) {
    ASSERT_EQ(g3[3 * i], g1[i]) << i;
    ASSERT_EQ(g3[3 * i + 1], g1[i]) << i;
    ASSERT_EQ(g3[3 * i + 2], g1[i]) << i;
  }
}

TEST(JpegDecode, ColourOrderRoundTrip) {
  // A frame of one colour, blue 20, green 100, red 230 in RGB24 order.
  const int w = 48, h = 32;
  Bytes frame(size_t(w) * h * 3);
  for (size_t i = 0; i < frame.size(); i += 3) frame[i] = 20, frame[i + 1] = 100, frame[i + 2] = 230;
  Bytes stream(1 << 16);
  // Carries the capacity into the encoder and the stream length out of it.
  uint32_t size = uint32_t(stream.size());
  // With bgr true the bytes 20, 100, 230 are read as blue, green, red. The decoder is then asked
  // for red first, so the outer bytes come back exchanged.
  ASSERT_EQ(JPEGDataEncodeFromRGB(frame.data(), 0, 0, w, h, stream.data(), &size, true), 0);
  Bytes out(frame.size());
  ASSERT_EQ(JPEGDataDecodeToRGB(stream.data(), size, out.data(), int32_t(out.size()), 0), 0);
  for (size_t i = 0; i < out.size(); i += 3) {
    // JPEG loses precision, so a difference of up to 3 is allowed, far less than the gap between
    // 20 and 230 that a wrong order would cause.
    ASSERT_NEAR(out[i], 230, 3);
    ASSERT_NEAR(out[i + 1], 100, 3);
    ASSERT_NEAR(out[i + 2], 20, 3);
  }
  // The same bytes taken as red, green, blue.
  size = uint32_t(stream.size());
  // The capacity had to be restored before this call, as the first one replaced it with the stream
  // length. Red is now 20 and blue 230, so decoding with blue first gives 230 first again.
  ASSERT_EQ(JPEGDataEncodeFromRGB(frame.data(), 0, 0, w, h, stream.data(), &size, false), 0);
  ASSERT_EQ(JPEGDataDecodeToRGB(stream.data(), size, out.data(), int32_t(out.size()), 1), 0);
  for (size_t i = 0; i < out.size(); i += 3) {
    ASSERT_NEAR(out[i], 230, 3);
    ASSERT_NEAR(out[i + 2], 20, 3);
  }
}

Bytes Garbage() {
  Bytes g = RandomBytes(4000, 11);
  // Makes sure the data cannot start with the JPEG marker FF D8, whatever the generator returns.
  g[0] = 'P', g[1] = 'K';
  return g;
}

struct DataFailure {
  const char* what;
  Bytes data;
  // Kept apart from an empty data vector, because a null address is refused silently while an
  // empty stream reaches the library and prints a message.
  bool nullData;
  int64_t dstSize;  // relative to the image size when >= -1 and relative is set
  bool relative;
  // True for errors the library raises; false where the decoder turns the call down by itself, as
  // for null data or a destination that is too small.
  bool printsMessage;
  // False for the negative size alone, which gives no range to clear.
  bool dstCleared;
};

TEST(JpegDecode, DataDecoderFailures) {
  const Bytes orig = ReadBinary(DataPath("jpeg/testorig.jpg"));
  // Width, height and three bytes per pixel of the test picture, 101469 bytes; the relative sizes
  // count from here.
  const int64_t image = 227 * 149 * 3;
  const Bytes headerOnly(orig.begin(), orig.begin() + 20);
  const DataFailure cases[] = {
      {"not JPEG", Garbage(), false, 0, true, true, true},
      {"no start-of-image marker", Bytes(orig.begin() + 2, orig.end()), false, 0, true, true, true},
      {"empty stream", Bytes(orig.begin(), orig.begin()), false, 0, true, true, true},
      {"null data", {}, true, 0, true, false, true},
      {"cut before the frame header", headerOnly, false, 0, true, true, true},
      {"12-bit samples", ReadBinary(DataPath("jpeg/testorig12.jpg")), false, 0, true, true, true},
      {"image one byte larger than dst", orig, false, -1, true, false, true},
      {"zero dstSize", orig, false, 0, false, false, true},
      {"negative dstSize", orig, false, -5, false, false, false},
  };
  for (const DataFailure& c : cases) {
    SCOPED_TRACE(c.what);
    // The one-byte-short case gives 101469 - 1 = 101468, while the zero and negative cases are
    // taken as they stand.
    const int64_t dstSize = c.relative ? image + c.dstSize : c.dstSize;
    // Always larger than the image, whatever size the call is told, so that writes past the stated
    // size land in checked bytes.
    GuardedBuffer dst(size_t(image + 64), kStale);
    testing::internal::CaptureStderr();
    // An empty stream still has a valid address.
    const uint8_t* data = c.nullData ? nullptr : c.data.empty() ? orig.data() : c.data.data();
    const int32_t r = JPEGDataDecodeToRGB(data, uint32_t(c.data.size()), dst.data(), int32_t(dstSize), 1);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, -1);
    EXPECT_EQ(!message.empty(), c.printsMessage) << message;
    // Cleared up to dstSize and nothing written past it.
    const size_t cleared = c.dstCleared ? size_t(dstSize) : 0;
    size_t bad = 0;
    // Counts wrong bytes and reports once, which avoids a failure message for each of some 100000
    // bytes.
    for (size_t i = 0; i < dst.size(); ++i) bad += dst[i] != (i < cleared ? 0 : kStale);
    EXPECT_EQ(bad, 0u);
    EXPECT_TRUE(dst.Intact());
  }
  EXPECT_EQ(JPEGDataDecodeToRGB(orig.data(), uint32_t(orig.size()), nullptr, int32_t(image), 0), -1);
}

// A colour conversion the library lacks: CMYK cannot become B,G,R; without
// bgr the library's own 4-byte output is kept.
TEST(JpegDecode, CmykImage) {
  Bytes cmyk(64 * 16 * 4);
  for (size_t i = 0; i < cmyk.size(); ++i) cmyk[i] = uint8_t(i * 5);
  const Bytes jpeg = reference::EncodeJpeg(cmyk.data(), 64, 16, 4, JCS_CMYK, 90);
  const RefImage ref = RefDecode(jpeg, false);
  ASSERT_TRUE(ref.ok);
  ASSERT_EQ(ref.components, 4);
  Bytes dst(ref.pixels.size(), kStale);
  EXPECT_EQ(JPEGDataDecodeToRGB(jpeg.data(), uint32_t(jpeg.size()), dst.data(), int32_t(dst.size()), 0), 0);
  EXPECT_TRUE(dst == ref.pixels);
  std::fill(dst.begin(), dst.end(), kStale);
  testing::internal::CaptureStderr();
  EXPECT_EQ(JPEGDataDecodeToRGB(jpeg.data(), uint32_t(jpeg.size()), dst.data(), int32_t(dst.size()), 1), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(dst == Bytes(dst.size(), 0));
}

// An error after the image: the stream goes on with a second start-of-image
// marker, which the library meets when it finishes. The rows stay as
// decoded, the rest of dst is cleared.
TEST(JpegDecode, ErrorAfterTheRowsKeepsThem) {
  Bytes jpeg = ReadBinary(DataPath("jpeg/testorig.jpg"));
  const RefImage ref = RefDecode(jpeg, true);
  // Makes sure the stream ends with the end-of-image marker FF D9, so that cutting two bytes
  // removes just that marker.
  ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
  jpeg.resize(jpeg.size() - 2);
  for (uint8_t b : {0xFF, 0xD8, 0xFF, 0xD9}) jpeg.push_back(b);
  Bytes dst(ref.pixels.size() + 100, kStale);
  testing::internal::CaptureStderr();
  // The call reports failure although the picture is complete, so -1 does not mean that the
  // destination is empty.
  EXPECT_EQ(JPEGDataDecodeToRGB(jpeg.data(), uint32_t(jpeg.size()), dst.data(), int32_t(dst.size()), 1), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(Bytes(dst.begin(), dst.begin() + ptrdiff_t(ref.pixels.size())) == ref.pixels);
  for (size_t i = ref.pixels.size(); i < dst.size(); ++i) ASSERT_EQ(dst[i], 0) << i;
}

TEST(JpegDecode, TruncatedStreamDecodesWithTheLibrarysFill) {
  const Bytes orig = ReadBinary(DataPath("jpeg/testorig.jpg"));
  // Cuts within the image data at 60 and 25 percent, and one that loses just the two-byte end
  // marker.
  for (size_t keep : {orig.size() * 6 / 10, orig.size() / 4, orig.size() - 2}) {
    SCOPED_TRACE(keep);
    const Bytes cut(orig.begin(), orig.begin() + ptrdiff_t(keep));
    const RefImage ref = RefDecode(cut, true);
    ASSERT_TRUE(ref.ok);
    Bytes dst(ref.pixels.size(), kStale);
    testing::internal::CaptureStderr();
    const int32_t r =
        JPEGDataDecodeToRGB(cut.data(), uint32_t(cut.size()), dst.data(), int32_t(dst.size()), 1);
    const std::string message = testing::internal::GetCapturedStderr();
    // A truncated stream is a warning in libjpeg, not an error: the call succeeds and prints a
    // message, and missing parts are filled as in the reference decode.
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(dst == ref.pixels);
  }
}

// A stream may have as many scans as an encoder writes, and no more: 500
// decode as the plain progression does, the 501st scan ends the call.
TEST(JpegDecode, ScanCountIsBounded) {
  const std::string dir = TempDir("jpeg_scans");
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "grey");
    const RefImage plain = RefDecode(reference::ManyScanJpeg(0, colour), true);
    ASSERT_TRUE(plain.ok);
    for (int scans : {500, 501, 5000}) {
      SCOPED_TRACE(scans);
      const Bytes jpeg = reference::ManyScanJpeg(scans, colour);
      const std::string file = dir + "/scans.jpg";
      WriteBinary(file, jpeg);
      const bool accepted = scans <= 500;
      for (bool fromFile : {false, true}) {
        GuardedBuffer dst(plain.pixels.size() + kSlack, kStale);
        testing::internal::CaptureStderr();
        const int32_t r =
            fromFile
                ? JPEGFileDecodeToRGB(ToFkPath(file).c_str(), dst.data(), int32_t(dst.size()), 1)
                : JPEGDataDecodeToRGB(jpeg.data(), uint32_t(jpeg.size()), dst.data(), int32_t(dst.size()), 1);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, accepted ? 0 : -1);
        if (accepted) {
          EXPECT_TRUE(Bytes(dst.data(), dst.data() + plain.pixels.size()) == plain.pixels);
        } else {
          EXPECT_NE(message.find("more than 500 scans"), std::string::npos) << message;
          EXPECT_TRUE(dst.bytes() == Bytes(dst.size(), 0));
        }
        EXPECT_TRUE(dst.Intact());
      }
    }
  }
}

TEST(JpegDecode, FileDecoderFailures) {
  const std::string dir = TempDir("jpeg_decode_fail");
  const std::string missing = dir + "/missing.jpg";
  const FkPath missingPath = ToFkPath(missing);
  Bytes dst(1000, kStale);

  testing::internal::CaptureStderr();
  EXPECT_EQ(JPEGFileDecodeToRGB(missingPath.c_str(), dst.data(), 600, 1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't open " + missing + "\n");
  // The call was given 600 of the 1000 bytes, so the clearing has to stop there even when the file
  // cannot be opened.
  for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(dst[i], i < 600 ? 0 : kStale) << i;

  // A null dst or a negative size ends the call before the file is opened.
  std::fill(dst.begin(), dst.end(), kStale);
  testing::internal::CaptureStderr();
  EXPECT_EQ(JPEGFileDecodeToRGB(missingPath.c_str(), nullptr, 600, 1), -1);
  EXPECT_EQ(JPEGFileDecodeToRGB(missingPath.c_str(), dst.data(), -1, 1), -1);
  // An attempt to open the missing file would have printed its message, so silence shows that the
  // arguments were checked first.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(dst == Bytes(1000, kStale));

  const std::string garbage = dir + "/garbage.jpg";
  WriteBinary(garbage, Garbage());
  testing::internal::CaptureStderr();
  EXPECT_EQ(JPEGFileDecodeToRGB(ToFkPath(garbage).c_str(), dst.data(), 1000, 0), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(dst == Bytes(1000, 0));

  // Too small a dst: no row is written, and the file is released (it can
  // be removed at once, also on Windows).
  const std::string orig = dir + "/orig.jpg";
  WriteBinary(orig, ReadBinary(DataPath("jpeg/testorig.jpg")));
  // One byte less than the picture needs, which is enough to refuse it completely.
  GuardedBuffer small(227 * 149 * 3 - 1, kStale);
  EXPECT_EQ(JPEGFileDecodeToRGB(ToFkPath(orig).c_str(), small.data(), int32_t(small.size()), 1), -1);
  EXPECT_TRUE(small.bytes() == Bytes(small.size(), 0));
  EXPECT_TRUE(small.Intact());
  EXPECT_TRUE(std::filesystem::remove(orig));
}

// The encoders give exactly the stream of libjpeg-turbo's own encode with
// the same settings.
TEST(JpegEncode, FileEncoderMatchesLibraryAtEachQuality) {
  const std::string dir = TempDir("jpeg_encode");
  const int w = 123, h = 45;
  const Bytes rgb24 = PatternRgb(w, h, 5);  // taken as B,G,R with bgr set
  struct Q {
    int32_t given, applied;
  };
  for (Q q : {Q{50, 50}, Q{0, 1}, Q{150, 100}, Q{75, 75}, Q{-3, 1}}) {
    for (bool bgr : {true, false}) {
      SCOPED_TRACE(std::to_string(q.given) + (bgr ? " bgr" : " rgb"));
      const std::string file = dir + "/q.jpg";
      ASSERT_EQ(JPEGFileEncodeFromRGB(ToFkPath(file).c_str(), q.given, rgb24.data(), 12345, w, h, bgr), 0);
      const Bytes expected =
          reference::EncodeJpeg(rgb24.data(), w, h, 3, bgr ? JCS_EXT_BGR : JCS_RGB, q.applied);
      EXPECT_TRUE(ReadBinary(file) == expected);
    }
  }
  // bgr takes RGB24 rows: the same stream as the swapped rows without it.
  const std::string a = dir + "/a.jpg", b = dir + "/b.jpg";
  const Bytes swapped = SwapOuterBytes(rgb24);
  ASSERT_EQ(JPEGFileEncodeFromRGB(ToFkPath(a).c_str(), 80, rgb24.data(), 0, w, h, true), 0);
  ASSERT_EQ(JPEGFileEncodeFromRGB(ToFkPath(b).c_str(), 80, swapped.data(), 0, w, h, false), 0);
  EXPECT_TRUE(ReadBinary(a) == ReadBinary(b));
}

TEST(JpegEncode, MemoryEncoderMatchesLibraryAtDefaultQuality) {
  for (auto [w, h] : {std::pair{640, 480}, std::pair{1, 1}, std::pair{333, 7}}) {
    const Bytes rgb24 = PatternRgb(w, h, 9);
    for (bool bgr : {true, false}) {
      SCOPED_TRACE(std::to_string(w) + (bgr ? " bgr" : " rgb"));
      const Bytes expected = reference::EncodeJpeg(rgb24.data(), w, h, 3, bgr ? JCS_EXT_BGR : JCS_RGB, -1);
      // Exactly the capacity needed, then ample room: the unread arguments
      // change nothing.
      for (uint32_t capacity : {uint32_t(expected.size()), uint32_t(expected.size() + 5000)}) {
        GuardedBuffer dst(capacity, kStale);
        uint32_t size = capacity;
        ASSERT_EQ(JPEGDataEncodeFromRGB(rgb24.data(), -7, 99, w, h, dst.data(), &size, bgr), 0);
        ASSERT_EQ(size, expected.size());
        EXPECT_TRUE(Bytes(dst.data(), dst.data() + size) == expected);
        for (size_t i = size; i < capacity; ++i) ASSERT_EQ(dst[i], kStale);
        EXPECT_TRUE(dst.Intact());
      }
    }
  }
}

TEST(JpegEncode, MemoryEncoderNeverCopiesPastTheCapacity) {
  const int w = 200, h = 100;
  const Bytes rgb24 = PatternRgb(w, h, 1);
  const size_t needed = reference::EncodeJpeg(rgb24.data(), w, h, 3, JCS_EXT_BGR, -1).size();
  for (uint32_t capacity : {uint32_t(needed - 1), 100u, 0u}) {
    SCOPED_TRACE(capacity);
    GuardedBuffer dst(capacity, kStale);
    uint32_t size = capacity;
    EXPECT_EQ(JPEGDataEncodeFromRGB(rgb24.data(), 0, 0, w, h, dst.data(), &size, true), -1);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(dst.bytes() == Bytes(capacity, kStale));
    EXPECT_TRUE(dst.Intact());
  }
  uint32_t size = 1 << 20;
  EXPECT_EQ(JPEGDataEncodeFromRGB(rgb24.data(), 0, 0, w, h, nullptr, &size, true), -1);
  EXPECT_EQ(size, 0u);
  Bytes dst(1 << 20);
  EXPECT_EQ(JPEGDataEncodeFromRGB(rgb24.data(), 0, 0, w, h, dst.data(), nullptr, true), -1);
}

// A fatal library error while encoding ends the call with -1, its message
// printed, and leaves no file behind; the process goes on.
TEST(JpegEncode, EmptyImageIsTheLibrarysError) {
  const std::string dir = TempDir("jpeg_encode_empty");
  const Bytes rgb24 = PatternRgb(16, 16, 2);
  for (auto [w, h] : {std::pair{0, 16}, std::pair{16, 0}, std::pair{0, 0}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const std::string file = dir + "/empty.jpg";
    testing::internal::CaptureStderr();
    EXPECT_EQ(JPEGFileEncodeFromRGB(ToFkPath(file).c_str(), 75, rgb24.data(), 0, w, h, true), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(FileExists(file));

    Bytes dst(4096, kStale);
    uint32_t size = uint32_t(dst.size());
    testing::internal::CaptureStderr();
    EXPECT_EQ(JPEGDataEncodeFromRGB(rgb24.data(), 0, 0, w, h, dst.data(), &size, true), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(dst == Bytes(4096, kStale));
  }
}

// Negative sizes and sizes above the format's limit never reach the codec
// (whose own limit test is void where long has 32 bits), and a null source
// or destination is refused: -1, no file, nothing written, no byte of the
// source read (the source here is one pixel).
TEST(JpegEncode, HostileArgumentsAreRefusedBeforeTheCodec) {
  const std::string dir = TempDir("jpeg_encode_hostile");
  const std::string file = dir + "/hostile.jpg";
  const Bytes pixel = {1, 2, 3};
  struct Case {
    int32_t w, h;
    bool nullSrc;
  };
  const Case cases[] = {
      {-1, 1, false},        {1, -1, false},        {-16, 16, false},      {16, -16, false},
      {INT32_MIN, 1, false}, {1, INT32_MIN, false}, {INT32_MAX, 1, false}, {1, INT32_MAX, false},
      {65501, 1, false},     {1, 65501, false},     {70000, 70000, false}, {-1, -1, false},
      {1, 1, true},          {0, 0, true},          {-1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.nullSrc ? " null src" : ""));
    const uint8_t* src = c.nullSrc ? nullptr : pixel.data();
    testing::internal::CaptureStderr();
    EXPECT_EQ(JPEGFileEncodeFromRGB(ToFkPath(file).c_str(), 75, src, 0, c.w, c.h, true), -1);
    GuardedBuffer dst(4096, kStale);
    uint32_t size = uint32_t(dst.size());
    EXPECT_EQ(JPEGDataEncodeFromRGB(src, 0, 0, c.w, c.h, dst.data(), &size, true), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(dst.bytes() == Bytes(4096, kStale));
    EXPECT_TRUE(dst.Intact());
  }
}

// The format's largest side is encoded.
TEST(JpegEncode, LargestSideIsEncoded) {
  const std::string dir = TempDir("jpeg_encode_largest");
  for (auto [w, h] : {std::pair{65500, 1}, std::pair{1, 65500}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Bytes rgb24 = PatternRgb(w, h, 3);
    const Bytes expected = reference::EncodeJpeg(rgb24.data(), w, h, 3, JCS_EXT_BGR, 75);
    const std::string file = dir + "/largest.jpg";
    ASSERT_EQ(JPEGFileEncodeFromRGB(ToFkPath(file).c_str(), 75, rgb24.data(), 0, w, h, true), 0);
    EXPECT_TRUE(ReadBinary(file) == expected);
    Bytes dst(expected.size());
    uint32_t size = uint32_t(dst.size());
    ASSERT_EQ(JPEGDataEncodeFromRGB(rgb24.data(), 0, 0, w, h, dst.data(), &size, true), 0);
    EXPECT_TRUE(dst == expected);
  }
}

TEST(JpegEncode, FileThatCannotBeCreated) {
  const std::string dir = TempDir("jpeg_encode_open");
  const std::string file = dir + "/no/such/folder/x.jpg";
  const Bytes rgb24 = PatternRgb(8, 8, 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(JPEGFileEncodeFromRGB(ToFkPath(file).c_str(), 75, rgb24.data(), 0, 8, 8, true), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't open " + file + "\n");
}

// After a failed encode, the file goes only while its path names it.
TEST(JpegEncode, DiscardedOutputIsTheFileWritten) {
  const std::string dir = TempDir("jpeg_discard");
  const std::string written = dir + "/written.jpg";
  FILE* file = stills::OpenPath(ToFkPath(written).c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("part of a stream", file);
  stills::DiscardOutput(file, ToFkPath(written).c_str());
  EXPECT_FALSE(FileExists(written));
#if !defined(_WIN32)
  // Renamed while open, and another file put under its name: that one is
  // not the file written, and both stay.
  const std::string moved = dir + "/moved.jpg";
  file = stills::OpenPath(ToFkPath(written).c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("part of a stream", file);
  ASSERT_EQ(std::rename(written.c_str(), moved.c_str()), 0);
  WriteBinary(written, Bytes(10, 1));
  stills::DiscardOutput(file, ToFkPath(written).c_str());
  EXPECT_TRUE(ReadBinary(written) == Bytes(10, 1));
  EXPECT_TRUE(FileExists(moved));
#endif
}

#if defined(_WIN32)
// The test command makes a copy of the full device (a character device that
// fails every write) for this program, which cannot make one under Wine.
TEST(JpegEncode, WriteErrorLeavesTheDevice) {
  const std::wstring device = ToFkPath(std::string(FK_BINARY_DIR) + "/test_devices/full");
  const auto present = [&] {
    HANDLE h = CreateFileW(device.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  };
  if (!present()) GTEST_SKIP() << "no full device made for this run";
  const Bytes rgb24 = PatternRgb(300, 300, 8);
  testing::internal::CaptureStderr();
  EXPECT_EQ(JPEGFileEncodeFromRGB(device.c_str(), 90, rgb24.data(), 0, 300, 300, true), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(present());
}
#endif

#if defined(_WIN32)
#define FK_TEST_PATH(s) L##s
#else
#define FK_TEST_PATH(s) u##s
#endif

TEST(JpegPaths, WideNamesRoundTrip) {
  const std::string dir = TempDir("jpeg_paths");
  const FkPath path = ToFkPath(dir) + FK_TEST_PATH("/gr\u00f6\u00dfe \u20ac \U0001D11E.jpg");
  const Bytes rgb24 = PatternRgb(40, 30, 4);
  ASSERT_EQ(JPEGFileEncodeFromRGB(path.c_str(), 90, rgb24.data(), 0, 40, 30, true), 0);
  Bytes out(40 * 30 * 3);
  EXPECT_EQ(JPEGFileDecodeToRGB(path.c_str(), out.data(), int32_t(out.size()), 1), 0);
  EXPECT_TRUE(out == RefDecode(reference::EncodeJpeg(rgb24.data(), 40, 30, 3, JCS_EXT_BGR, 90), true).pixels);
#if !defined(_WIN32)
  // Stored under its UTF-8 name.
  EXPECT_TRUE(FileExists(dir + "/gr\xc3\xb6\xc3\x9f"
                               "e \xe2\x82\xac \xf0\x9d\x84\x9e.jpg"));
#endif
}

#if !defined(_WIN32)
TEST(JpegPaths, Utf16ToUtf8) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  const Case cases[] = {
      {u"plain/a.jpg", "plain/a.jpg"},
      {u"\u00e9\u07ff\u0800\uffff", "\xc3\xa9\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},
      {std::u16string{char16_t(0xD800), u'a'},
       "\xef\xbf\xbd"
       "a"},
      {std::u16string{char16_t(0xDC00)}, "\xef\xbf\xbd"},
      {std::u16string{char16_t(0xD83D)}, "\xef\xbf\xbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(stills::Utf16ToUtf8(c.in.c_str()), c.out);
}

// A regular file whose writes fail past a size limit, as on a full disk
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write reports EFBIG).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

int32_t EncodeLarge(const std::string& path) {
  static const Bytes rgb24 = PatternRgb(300, 300, 8);
  testing::internal::CaptureStderr();
  const int32_t r = JPEGFileEncodeFromRGB(ToFkPath(path).c_str(), 90, rgb24.data(), 0, 300, 300, true);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  return r;
}

// A write error removes the file that the call created or truncated.
TEST(JpegEncode, WriteErrorRemovesTheFileItWrote) {
  const std::string dir = TempDir("jpeg_encode_limit");
  const std::string fresh = dir + "/fresh.jpg", existing = dir + "/existing.jpg";
  WriteBinary(existing, Bytes(100000, 7));
  {
    const FileSizeLimit limit(1000);
    EXPECT_EQ(EncodeLarge(fresh), -1);
    EXPECT_EQ(EncodeLarge(existing), -1);
  }
  EXPECT_FALSE(FileExists(fresh));
  EXPECT_FALSE(FileExists(existing));
}

// Whatever else the path names stays: a device that accepts the open and
// fails every write (a copy of the full device, so that a fault cannot take
// the machine's own), a link to it, and a link to a regular file, which the
// call truncates and writes through but does not name.
TEST(JpegEncode, WriteErrorLeavesDevicesAndLinks) {
  const std::string dir = TempDir("jpeg_encode_full");
  const std::string full = dir + "/full.jpg", toFull = dir + "/to_full.jpg";
  const std::string target = dir + "/target.jpg", toTarget = dir + "/to_target.jpg";
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make a full device here";
  ASSERT_EQ(symlink(full.c_str(), toFull.c_str()), 0);
  WriteBinary(target, Bytes(100, 7));
  ASSERT_EQ(symlink(target.c_str(), toTarget.c_str()), 0);
  EXPECT_EQ(EncodeLarge(full), -1);
  EXPECT_EQ(EncodeLarge(toFull), -1);
  {
    const FileSizeLimit limit(1000);
    EXPECT_EQ(EncodeLarge(toTarget), -1);
  }
  struct stat st;
  ASSERT_EQ(stat(full.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  ASSERT_EQ(lstat(toFull.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat(toTarget.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(FileExists(target));
}
#endif

}  // namespace
}  // namespace fk::test
