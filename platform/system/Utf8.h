#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trekvoz::platform {

bool IsValidUtf8(std::string_view text);

// Number of code points in valid UTF-8 text.
std::size_t CodePointCount(std::string_view text);

// The code point at 0-based `index` as its UTF-8 bytes; empty when the text is shorter.
std::string_view CodePointAt(std::string_view text, std::size_t index);

// Length of valid UTF-8 text in UTF-16 code units, the unit FAT, exFAT and NTFS count names in.
std::size_t Utf16Length(std::string_view text);

// Simple, locale-independent Unicode case folding, as Windows and FAT compare names ("STRASSE"
// stays apart from "straße"); nothing for text that isn't UTF-8.
std::optional<std::string> FoldCase(std::string_view text);

}  // namespace trekvoz::platform
