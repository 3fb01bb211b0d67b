#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trekvoz::platform {

bool IsValidUtf8(std::string_view text);

// Number of code points in valid UTF-8 text.
std::size_t CodePointCount(std::string_view text);

// The code point at 0-based `index` as its UTF-8 bytes; empty when the text is shorter.
std::string_view CodePointAt(std::string_view text, std::size_t index);

// The text without its last `count` code points; empty when it has no more than that.
std::string DropLastCodePoints(std::string_view text, std::size_t count);

}  // namespace trekvoz::platform
