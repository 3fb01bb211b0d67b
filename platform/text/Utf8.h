#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trekvoz::platform {

bool IsValidUtf8(std::string_view text);

// Byte-level helpers; they look at lead and continuation bytes only, so they step over
// malformed text without failing.

// A byte that continues a sequence (10xxxxxx) rather than starting one.
constexpr bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence a lead byte starts; 1 for a stray byte.
constexpr std::size_t Utf8SequenceLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    if (byte >= 0xE0) return byte <= 0xEF ? 3 : 1;
    if (byte >= 0xC2) return 2;
    return 1;
}

// The offset of the code point after the one that starts at `offset`: past every continuation
// byte that follows; text.size() at the end.
constexpr std::size_t NextCodePoint(std::string_view text, std::size_t offset) {
    std::size_t next = offset + 1;
    while (next < text.size() && IsUtf8Continuation(text[next])) ++next;
    return std::min(next, text.size());
}

// The code point of a two-byte sequence: its lead byte (C2–DF) and continuation byte.
constexpr char32_t TwoByteCodePoint(char lead, char continuation) {
    return (char32_t{static_cast<unsigned char>(lead)} & 0x1F) << 6 |
           (char32_t{static_cast<unsigned char>(continuation)} & 0x3F);
}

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
