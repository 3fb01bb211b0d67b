#include "platform/text/Ascii.h"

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
        {.a = ".MP3", .b = ".mp3", .equal = true},
        {.a = "Con", .b = "CON", .equal = true},
        {.a = "[Playlist]", .b = "[playlist]", .equal = true},
        {.a = "", .b = "", .equal = true},
        {.a = ".mp3", .b = ".mp", .equal = false},
        {.a = "mp3", .b = ".mp3", .equal = false},
        {.a = "Жара", .b = "жара", .equal = false},          // Cyrillic keeps its case
        {.a = "\xC3\x89", .b = "\xC3\xA9", .equal = false},  // É and é
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

}  // namespace
}  // namespace trekvoz::platform
