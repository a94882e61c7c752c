/* A user's program, in C, linked against the installed library: it converts
 * a small frame and round-trips it through JPEG, and exits with 0 when every
 * call succeeds. */
#include <framekit.h>
#include <stdio.h>

enum { kWidth = 16, kHeight = 8 };

int main(void) {
  static uint8_t rgb24[kWidth * kHeight * 3], yuy2[kWidth * kHeight * 2], decoded[kWidth * kHeight * 3];
  static uint8_t jpeg[8192];
  for (int i = 0; i < kWidth * kHeight * 3; ++i) rgb24[i] = (uint8_t)(i * 7);

  const IppStatus init = Init();
  const IppStatus converted = RGB24ToYUY2(rgb24, yuy2, kWidth, kHeight);
  uint32_t size = sizeof jpeg;
  const int32_t encoded = JPEGDataEncodeFromRGB(rgb24, 0, 0, kWidth, kHeight, jpeg, &size, true);
  const int32_t decodedStatus = JPEGDataDecodeToRGB(jpeg, size, decoded, (int32_t)sizeof decoded, 1);
  printf("Init %d, RGB24ToYUY2 %d, JPEG encode %d (%u bytes), decode %d\n", (int)init, (int)converted,
         (int)encoded, (unsigned)size, (int)decodedStatus);
  const int ok = (init == 0 || init == 20) && converted == 0 && encoded == 0 && decodedStatus == 0;
  puts(ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
