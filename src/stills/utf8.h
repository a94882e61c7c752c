// UTF-16 to UTF-8, for the platforms whose file system takes UTF-8 paths.
#pragma once

#include <string>

namespace fk::stills {

// Converts a zero-terminated UTF-16 string; an unpaired surrogate becomes
// U+FFFD.
std::string Utf16ToUtf8(const char16_t* s);

}  // namespace fk::stills
