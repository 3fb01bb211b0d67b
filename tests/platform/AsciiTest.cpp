#include "platform/system/Ascii.h"

#include <gtest/gtest.h>

#include <locale>

namespace trekvoz::platform {
namespace {

// Every byte as the classic locale classifies it, whatever the user's locale: UTF-8 lead and
// continuation bytes are never letters or digits.
TEST(AsciiTest, ClassifiesAndLowersBytesAsTheClassicLocale) {
    const std::locale& classic = std::locale::classic();
    for (int value = -128; value < 128; ++value) {
        const auto c = static_cast<char>(value);
        SCOPED_TRACE(value);
        EXPECT_EQ(IsAsciiLetter(c), std::isalpha(c, classic));
        EXPECT_EQ(IsAsciiDigit(c), std::isdigit(c, classic));
        EXPECT_EQ(IsAsciiAlphanumeric(c), std::isalnum(c, classic));
        EXPECT_EQ(AsciiLower(c), std::tolower(c, classic));
    }
}

TEST(AsciiTest, ComparesIgnoringTheCaseOfAToZOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {".MP3", ".mp3", true},
        {"Con", "CON", true},
        {"[Playlist]", "[playlist]", true},
        {"", "", true},
        {".mp3", ".mp", false},
        {"mp3", ".mp3", false},
        {"Жара", "жара", false},          // Cyrillic keeps its case
        {"\xC3\x89", "\xC3\xA9", false},  // É and é
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

}  // namespace
}  // namespace trekvoz::platform
