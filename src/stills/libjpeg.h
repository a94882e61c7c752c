// libjpeg-turbo's libjpeg API. Its header uses size_t and FILE without
// declaring them, so they come first.
#pragma once

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
