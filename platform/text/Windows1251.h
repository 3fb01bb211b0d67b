#pragma once

#include <string>
#include <string_view>

namespace trekvoz::platform {

// Windows-1251 bytes to UTF-8. The one byte the code page leaves undefined becomes U+FFFD.
std::string DecodeWindows1251(std::string_view bytes);

// Windows-1252 (Western) bytes to UTF-8; the bytes the code page leaves undefined become U+FFFD.
std::string DecodeWindows1252(std::string_view bytes);

// UTF-8 to Windows-1251 bytes. A code point the code page lacks is written as "?".
std::string EncodeWindows1251(std::string_view utf8);

// Whether Windows-1251 has the code point: ASCII, Cyrillic, and the punctuation and signs of
// its upper half.
bool Windows1251Has(char32_t codePoint);

}  // namespace trekvoz::platform
