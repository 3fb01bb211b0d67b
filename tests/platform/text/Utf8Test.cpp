#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trekvoz::platform {
namespace {

TEST(Utf8Test, ValidatesWholeSequencesOnly) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("Летний дождь.mp3"));
    EXPECT_TRUE(IsValidUtf8(std::string("a\0b", 3)));
    EXPECT_FALSE(IsValidUtf8("\xCB\xE5\xF2"));  // Windows-1251 "Лет"
    EXPECT_FALSE(IsValidUtf8("\xD0"));          // cut off
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong "/"
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
}

TEST(Utf8Test, CountsAndCutsByCodePoint) {
    EXPECT_EQ(CodePointCount("Дорога.m3u"), 10u);
    EXPECT_EQ(CodePointAt("Д:x", 1), ":");
    EXPECT_EQ(CodePointAt("ab", 0), "a");
    EXPECT_EQ(CodePointAt("Жa", 0), "Ж");
    EXPECT_EQ(CodePointAt("a", 1), "");
}

// The byte-level walk: a code point of one to four bytes is one step; a byte that starts
// nothing (a stray continuation byte) or a sequence cut off is one too.
TEST(Utf8Test, StepsByCodePointOverAnyBytes) {
    const std::string text =
        "\x80"
        "aЖ€😀\xE2\x82";
    std::vector<std::string> steps;
    for (std::size_t at = 0; at < text.size(); at = NextCodePoint(text, at))
        steps.push_back(text.substr(at, NextCodePoint(text, at) - at));
    EXPECT_EQ(steps, (std::vector<std::string>{"\x80", "a", "Ж", "€", "😀", "\xE2\x82"}));

    struct Lead {
        char byte;
        std::size_t length;
    };
    for (const Lead lead :
         {Lead{'a', 1}, Lead{'\x80', 1}, Lead{'\xC1', 1}, Lead{'\xC2', 2}, Lead{'\xD0', 2},
          Lead{'\xE2', 3}, Lead{'\xF0', 4}, Lead{'\xF4', 4}, Lead{'\xF5', 1}, Lead{'\xFF', 1}})
        EXPECT_EQ(Utf8SequenceLength(lead.byte), lead.length) << int(lead.byte);

    const std::string zhe = "Ж";
    EXPECT_EQ(TwoByteCodePoint(zhe[0], zhe[1]), U'Ж');
    const std::string yo = "ё";
    EXPECT_EQ(TwoByteCodePoint(yo[0], yo[1]), U'ё');
}

}  // namespace
}  // namespace trekvoz::platform
