#include "copy/Naming.h"

#include <gtest/gtest.h>

#include "copy/CardNames.h"
#include "platform/system/Utf8.h"

namespace trekvoz {
namespace {

TEST(NamingTest, PlaylistBaseNameDropsTheExtension) {
    struct Case {
        const char* playlist;
        bool translit;
        const char* expected;
    };
    const Case cases[] = {
        {"/music/Дорога.m3u", false, "Дорога"},
        {"/music/Дорога.m3u", true, "Doroga"},
        {"/music/Дорога.m3u8", false, "Дорога"},
        {"/music/Дорога.xspf", false, "Дорога"},
        {"/music/Дорога.pls", true, "Doroga"},
        {"/music/Mix.WPL", false, "Mix"},
        {"/music/Зима.мп3", false, "Зима"},  // four Cyrillic characters, not four bytes
        {"/music/Mix.2024.m3u", false, "Mix.2024"},
        {"/music/.m3u", false, ""},
        {"/music/abc", false, "abc"},
        {"/music/playlist", false, "playlist"},  // no extension: nothing to drop
        {"/Нов.ый/Лето 2.m3u", true, "Leto_2"},  // only the name part counts
        {"Дорога.m3u", false, "Дорога"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playlist);
        EXPECT_EQ(PlaylistBaseName(c.playlist, c.translit), c.expected);
    }
}

TEST(NamingTest, TargetNameJoinsPrefixAfterTranslit) {
    // The base is transliterated here, before the prefix is made from it; the translit option of
    // TargetName is a separate choice for the song's name, and callers have to pass the same one
    // to both.
    const std::string base = PlaylistBaseName("/m/Дорога.m3u", true);
    const std::string prefix = NamePrefix(base);
    EXPECT_EQ(prefix, "Doroga_");
    EXPECT_EQ(TargetName("Летний дождь.mp3", prefix, {.translit = true, .prefixed = true}),
              "Doroga_Letniy_dozhd'.mp3");
    // With prefixed off the prefix handed in is ignored, so a caller can pass it either way.
    EXPECT_EQ(TargetName("Летний дождь.mp3", prefix, {.translit = true, .prefixed = false}),
              "Letniy_dozhd'.mp3");
    const std::string plainPrefix = NamePrefix(PlaylistBaseName("/m/Дорога.m3u", false));
    EXPECT_EQ(TargetName("Летний дождь.mp3", plainPrefix, {.translit = false, .prefixed = true}),
              "Дорога_Летний дождь.mp3");
    // Default options mean neither transliteration nor prefix: the name comes back as it was.
    EXPECT_EQ(TargetName("Летний дождь.mp3", plainPrefix, {}), "Летний дождь.mp3");
}

// Counts pieces, not bytes: 125 times "я" is 250 bytes, and 62 times "😀" is 248. The limits below
// are in bytes, so the expected lengths depend on this.
std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(CardSafeNameTest, NamesEveryCardHolds) {
    struct Case {
        const char* name;
        std::string given;
        std::string safe;
    };
    const Case cases[] = {
        {"a double quote", "a\"b.mp3", "a_b.mp3"},
        {"an asterisk", "a*b.mp3", "a_b.mp3"},
        {"a slash", "a/b.mp3", "a_b.mp3"},
        {"a colon", "a:b.mp3", "a_b.mp3"},
        {"a less-than sign", "a<b.mp3", "a_b.mp3"},
        {"a greater-than sign", "a>b.mp3", "a_b.mp3"},
        {"a question mark", "a?b.mp3", "a_b.mp3"},
        {"a backslash", "a\\b.mp3", "a_b.mp3"},
        {"a bar", "a|b.mp3", "a_b.mp3"},
        {"a tab", "a\tb.mp3", "a_b.mp3"},
        {"control characters", std::string("a\x01\x1f\nb.mp3"), "a___b.mp3"},
        {"trailing dots and blanks", "Song. . .", "Song"},
        {"a trailing dot after the extension", "Song.mp3.", "Song.mp3"},
        {"nothing but dots", "...", "_"},
        {"empty stays empty", "", ""},
        {"a device name", "CON", "CON_"},
        {"a device name with an extension", "con.mp3", "con_.mp3"},
        {"a device name in mixed case, two extensions", "Lpt9.tar.gz", "Lpt9_.tar.gz"},
        {"a device name followed by blanks", "aux .mp3", "aux_ .mp3"},
        {"a device name with a trailing dot", "NUL.", "NUL_"},
        {"not a device name: COM10", "COM10.mp3", "COM10.mp3"},
        {"not a device name: COM0", "COM0.mp3", "COM0.mp3"},
        {"not a device name: CONSOLE", "CONSOLE.mp3", "CONSOLE.mp3"},
        {"Cyrillic after translit", "Chto?_Gde?_Kogda?.mp3", "Chto__Gde__Kogda_.mp3"},
        {"valid: Cyrillic with blanks", "Летний дождь.mp3", "Летний дождь.mp3"},
        {"valid: brackets, quotes and a leading dot", ".Hits (2) 'live' [1].mp3",
         ".Hits (2) 'live' [1].mp3"},
        {"valid: beyond the BMP", "😀 ♫.mp3", "😀 ♫.mp3"},
        {"valid: 255 bytes", Repeat("a", 251) + ".mp3", Repeat("a", 251) + ".mp3"},
        {"too long in bytes: cut before the extension", Repeat("a", 300) + ".mp3",
         Repeat("a", 251) + ".mp3"},
        // 128 Cyrillic letters are 128 UTF-16 units but 256 bytes.
        {"Cyrillic: 255 bytes at most", Repeat("я", 128) + ".mp3", Repeat("я", 125) + ".mp3"},
        {"cut at a character boundary", std::string("a") + Repeat("😀", 70) + ".mp3",
         std::string("a") + Repeat("😀", 62) + ".mp3"},
        {"an extension too long to keep: cut at the end", std::string("a.") + Repeat("b", 300),
         std::string("a.") + Repeat("b", 253)},
        {"cut leaving a trailing blank", Repeat("a", 254) + " b", Repeat("a", 254)},
        {"a cut leaving a device name", "COM7" + Repeat(" ", 300) + "\t", "COM7_"},
        {"a device name at full length: its mark costs one more cut", "con." + Repeat("b", 251),
         "con_." + Repeat("b", 250)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string safe = CardSafeName(c.given);
        EXPECT_EQ(safe, c.safe);
        EXPECT_LE(safe.size(), kMaxNameLength);
        EXPECT_LE(platform::Utf16Length(safe), kMaxNameLength);
        EXPECT_TRUE(platform::IsValidUtf8(safe));
    }
}

TEST(CardSafeNameTest, TranslitThenCardSafe) {
    const std::string prefix = NamePrefix(PlaylistBaseName("/m/Что: где.m3u", true));
    // The colon comes from the playlist and the question mark from the song, so both parts need
    // the replacement. "Что: где" yields two underscores in a row, one for the colon and one for
    // the blank: they aren't merged.
    EXPECT_EQ(CardSafeName(TargetName("Вопрос?.mp3", prefix, {.translit = true, .prefixed = true})),
              "Chto__gde_Vopros_.mp3");
}

TEST(NumberedNameTest, TheNumberGoesBeforeTheExtensionAndTheNameStillFits) {
    struct Case {
        const char* name;
        std::string given;
        int number;
        bool translit;
        std::string numbered;
    };
    const Case cases[] = {
        {"with an extension", "Song.mp3", 2, false, "Song (2).mp3"},
        {"while transliterated", "Song.mp3", 3, true, "Song_(3).mp3"},
        {"without an extension", "Song", 12, false, "Song (12)"},
        {"a full name gives way to the number", Repeat("a", 251) + ".mp3", 2, false,
         Repeat("a", 247) + " (2).mp3"},
        {"Cyrillic gives way at a character boundary", Repeat("я", 125) + ".mp3", 2, false,
         Repeat("я", 123) + " (2).mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string numbered = NumberedName(c.given, c.number, c.translit);
        EXPECT_EQ(numbered, c.numbered);
        EXPECT_LE(numbered.size(), kMaxNameLength);
    }
}

}  // namespace
}  // namespace trekvoz
