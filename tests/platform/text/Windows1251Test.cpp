#include "platform/text/Windows1251.h"

#include <gtest/gtest.h>

namespace trekvoz::platform {
namespace {

TEST(Windows1251Test, DecodesCyrillicAndMarksTheUndefinedByte) {
    EXPECT_EQ(DecodeWindows1251("\xCB\xE5\xF2\xED\xE8\xE9 \xE4\xEE\xE6\xE4\xFC.mp3"),
              "Летний дождь.mp3");
    EXPECT_EQ(DecodeWindows1251("\xA8\xB8\xA5"), "ЁёҐ");
    EXPECT_EQ(DecodeWindows1251("a\x98z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(DecodeWindows1251(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(DecodeWindows1251(""), "");
}

TEST(Windows1252Test, DecodesWesternNamesAndMarksItsUndefinedBytes) {
    EXPECT_EQ(DecodeWindows1252("Mot\xF6rhead - Sigur R\xF3s - Beyonc\xE9 \x80"),
              "Motörhead - Sigur Rós - Beyoncé €");
    EXPECT_EQ(DecodeWindows1252("a\x81z\x8D"), "a\xEF\xBF\xBDz\xEF\xBF\xBD");  // one mark per byte
}

TEST(Windows1251Test, EncodesWithQuestionMarksForTheRest) {
    EXPECT_EQ(EncodeWindows1251("Летний дождь.mp3"),
              "\xCB\xE5\xF2\xED\xE8\xE9 \xE4\xEE\xE6\xE4\xFC.mp3");
    EXPECT_EQ(EncodeWindows1251("Doroga_Letniy_dozhd'.mp3"), "Doroga_Letniy_dozhd'.mp3");
    EXPECT_EQ(EncodeWindows1251("café"), "caf?");     // not "cafe"
    EXPECT_EQ(EncodeWindows1251("a中b😀c"), "a?b?c");  // one "?" per code point
    EXPECT_EQ(EncodeWindows1251("\xFF"
                                "a"),
              "?a");                            // stray byte
    EXPECT_EQ(EncodeWindows1251("\xD0"), "?");  // cut off at the end
    // Tag characters, which glibc's iconv would drop without a word.
    EXPECT_EQ(EncodeWindows1251("a\xF3\xA0\x80\x80"
                                "b\xF3\xA0\x81\xBF"),
              "a?b?");
    EXPECT_EQ(EncodeWindows1251("\xF3\xA0\x82\x80"), "?");  // U+E0080: no tag, refused as ever
}

TEST(Windows1251Test, RoundTripsEveryDefinedByte) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        if (byte != 0x98) all.push_back(static_cast<char>(byte));
    EXPECT_EQ(EncodeWindows1251(DecodeWindows1251(all)), all);
}

TEST(Windows1251Test, HasExactlyTheCodePointsItsBytesDecodeTo) {
    for (const char32_t has :
         {U'a', U'\0', U'Я', U'ё', U'Ў', U'Ґ', U'Ї', U'№', U'—', U'€', U'\u00A0'})
        EXPECT_TRUE(Windows1251Has(has)) << static_cast<std::uint32_t>(has);
    for (const char32_t lacks : {U'é', U'Ł', U'\u0301', U'\uFFFD', U'中', U'😀', U'\u0098'})
        EXPECT_FALSE(Windows1251Has(lacks)) << static_cast<std::uint32_t>(lacks);
}

}  // namespace
}  // namespace trekvoz::platform
