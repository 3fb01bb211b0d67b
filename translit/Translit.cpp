#include "translit/Translit.h"

#include <array>

#include "platform/text/Utf8.h"

namespace trekvoz {

namespace {

// Latin texts for А…Я and а…я in alphabet order (U+0410…U+042F, U+0430…U+044F).
constexpr std::array<std::string_view, 32> kCapitals = {
    "A", "B", "V", "G", "D", "E", "Zh", "Z",  "I",  "Y",   "K", "L", "M", "N", "O",  "P",
    "R", "S", "T", "U", "F", "H", "C",  "Ch", "Sh", "Sch", "'", "I", "'", "E", "Yu", "Ya"};
constexpr std::array<std::string_view, 32> kSmall = {
    "a", "b", "v", "g", "d", "e", "zh", "z",  "i",  "y",   "k", "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "h", "c",  "ch", "sh", "sch", "'", "i", "'", "e", "yu", "ya"};

// The Latin text of a code point in the table, or nothing.
std::string_view Replacement(char32_t cp) {
    if (cp == U'Ё') return "E";
    if (cp == U'ё') return "e";
    if (cp >= U'А' && cp <= U'Я') return kCapitals[cp - U'А'];
    if (cp >= U'а' && cp <= U'я') return kSmall[cp - U'а'];
    return {};
}

}  // namespace

std::string Translit(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char byte = text[i];
        if (byte == ' ') {
            result += '_';
            continue;
        }
        // Every letter of the table is a two-byte sequence led by D0 or D1; bytes of any
        // other sequence, or malformed ones, are carried over as they are.
        if ((byte == '\xD0' || byte == '\xD1') && i + 1 < text.size()) {
            if (const char next = text[i + 1]; platform::IsUtf8Continuation(next)) {
                const char32_t cp = platform::TwoByteCodePoint(byte, next);
                if (const std::string_view latin = Replacement(cp); !latin.empty()) {
                    result += latin;
                    ++i;
                    continue;
                }
            }
        }
        result += text[i];
    }
    return result;
}

}  // namespace trekvoz
