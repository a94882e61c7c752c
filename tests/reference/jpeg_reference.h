// libjpeg-turbo's own encoder, called directly through its libjpeg API, and
// streams built from its output that no encoder of ours makes.
#pragma once

#include <cstdint>
#include <vector>

namespace fk::reference {

// Encodes height rows of components*width bytes in the colour space
// colorSpace (a JCS_* value), one row per call, into a buffer that the
// library allocates; quality < 0 keeps the library's default (75). Returns
// the stream, empty when the library fails.
std::vector<uint8_t> EncodeJpeg(const uint8_t* rows, int width, int height, int components, int colorSpace,
                                int quality);

// A progressive stream of `scans` scans of a small image: the library's
// progressive encode (6 scans for greyscale, 10 for colour; a smaller count
// gives that stream) with its DC refinement scan repeated until the count is
// reached. Copies of that scan set bits that are set already, so the stream
// decodes, with a warning, to the image of the plain progression.
std::vector<uint8_t> ManyScanJpeg(int scans, bool colour);

}  // namespace fk::reference
