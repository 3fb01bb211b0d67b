#pragma once

#include <algorithm>
#include <string_view>

namespace trekvoz::platform {

// Byte-wise ASCII tests and case changes: every byte outside A–Z, a–z and 0–9 (UTF-8 lead
// and continuation bytes among them) is left as it is and matches none of them.

constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool IsAsciiAlphanumeric(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal once A–Z are made small on both sides.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, AsciiLower, AsciiLower);
}

}  // namespace trekvoz::platform
