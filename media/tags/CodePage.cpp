#include "media/tags/CodePage.h"

#include <algorithm>
#include <array>

#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"
#include "platform/text/Windows1251.h"

namespace trekvoz::media {
namespace {

enum class Letter { None, Ascii, High };

// The letters of Windows-1251 above ASCII: Cyrillic (А–я, Ё, Ґ, Є, І, Ї, Ў and the Serbian and
// Macedonian ones). As Latin-1 most of them are letters with marks, the rest symbols.
constexpr std::array<bool, 128> HighLetters() {
    std::array<bool, 128> letters{};
    for (const unsigned char byte :
         {0x80, 0x81, 0x83, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xA1,
          0xA2, 0xA3, 0xA5, 0xA8, 0xAA, 0xAF, 0xB2, 0xB3, 0xB4, 0xB8, 0xBA, 0xBC, 0xBD, 0xBE, 0xBF})
        letters[byte - 0x80] = true;
    for (int byte = 0xC0; byte <= 0xFF; ++byte) letters[byte - 0x80] = true;
    return letters;
}

Letter LetterOf(char c) {
    static constexpr std::array<bool, 128> kHighLetters = HighLetters();
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) return kHighLetters[byte - 0x80] ? Letter::High : Letter::None;
    return platform::IsAsciiLetter(c) ? Letter::Ascii : Letter::None;
}

// The rule: Latin languages put their letters with marks among plain letters ("Müller",
// "été", "Ágætis"); only now and then do two of them meet ("Þú", "Óðinn", "Pää"). Cyrillic
// text in Windows-1251 is made of such letters from end to end, and a plain Latin letter
// inside one of its words is rare ("МакSим"). So the pairs of neighbouring letters inside
// words are counted: two marked letters against a marked and a plain one. Words, letter case
// and single letters ("à", "é", "Я") tell the two apart far less well.
bool LooksLikeWindows1251(std::string_view bytes) {
    int bothHigh = 0;
    int highWithAscii = 0;
    Letter previous = Letter::None;
    for (const char c : bytes) {
        if (c == '\x98') return false;  // the one byte Windows-1251 leaves undefined
        const Letter letter = LetterOf(c);
        if (letter == Letter::High && previous == Letter::High) ++bothHigh;
        if ((letter == Letter::High && previous == Letter::Ascii) ||
            (letter == Letter::Ascii && previous == Letter::High))
            ++highWithAscii;
        previous = letter;
    }
    return bothHigh > highWithAscii;
}

// Latin-1 is the first 256 code points of Unicode.
std::string DecodeLatin1(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

}  // namespace

TagCodePage GuessCodePage(std::string_view bytes) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return TagCodePage::Latin1;
    // Neither Latin-1 text ("Ã©") nor Cyrillic in Windows-1251 (its lower case needs two
    // continuation bytes after each letter) makes valid UTF-8 by chance.
    if (platform::IsValidUtf8(bytes)) return TagCodePage::Utf8;
    return LooksLikeWindows1251(bytes) ? TagCodePage::Windows1251 : TagCodePage::Latin1;
}

std::string DecodeInCodePage(std::string_view bytes, TagCodePage page) {
    switch (page) {
        case TagCodePage::Windows1251:
            return platform::DecodeWindows1251(bytes);
        case TagCodePage::Utf8:
            return std::string(bytes);
        case TagCodePage::Latin1:
            break;
    }
    return DecodeLatin1(bytes);
}

}  // namespace trekvoz::media
