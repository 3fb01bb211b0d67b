#pragma once

#include <string>
#include <string_view>

namespace trekvoz::media {

// What the bytes of a tag's Latin-1 texts really are. Old Windows taggers wrote the system's
// code page there, Windows-1251 on a Russian system, and some write UTF-8.
enum class TagCodePage { Latin1, Windows1251, Utf8 };

// The code page of one song's Latin-1 texts, decided once for all of them (joined with any
// separator that is not a letter), so that a song never comes out with its fields in two.
TagCodePage GuessCodePage(std::string_view bytes);

// The bytes as UTF-8, read in `page`.
std::string DecodeInCodePage(std::string_view bytes, TagCodePage page);

}  // namespace trekvoz::media
