#include "platform/system/Utf8.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace trekvoz::platform
