#include "copy/plan/Naming.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "copy/plan/CardNames.h"
#include "platform/text/Utf8.h"

namespace trekvoz {
namespace {

TEST(NamingTest, PlaylistBaseNameDropsTheExtension) {
    struct Case {
        const char* playlist;
        bool translit;
        const char* expected;
    };
    const Case cases[] = {
        {.playlist = "/music/Дорога.m3u", .translit = false, .expected = "Дорога"},
        {.playlist = "/music/Дорога.m3u", .translit = true, .expected = "Doroga"},
        {.playlist = "/music/Дорога.m3u8", .translit = false, .expected = "Дорога"},
        {.playlist = "/music/Дорога.xspf", .translit = false, .expected = "Дорога"},
        {.playlist = "/music/Дорога.pls", .translit = true, .expected = "Doroga"},
        {.playlist = "/music/Mix.WPL", .translit = false, .expected = "Mix"},
        {.playlist = "/music/Зима.мп3",
         .translit = false,
         .expected = "Зима"},  // four Cyrillic characters, not four bytes
        {.playlist = "/music/Mix.2024.m3u", .translit = false, .expected = "Mix.2024"},
        {.playlist = "/music/.m3u", .translit = false, .expected = ""},
        {.playlist = "/music/abc", .translit = false, .expected = "abc"},
        {.playlist = "/music/playlist",
         .translit = false,
         .expected = "playlist"},  // no extension: nothing to drop
        {.playlist = "/Нов.ый/Лето 2.m3u",
         .translit = true,
         .expected = "Leto_2"},  // only the name part counts
        {.playlist = "Дорога.m3u", .translit = false, .expected = "Дорога"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playlist);
        EXPECT_EQ(PlaylistBaseName(c.playlist, c.translit), c.expected);
    }
}

TEST(NamingTest, TargetNameJoinsPrefixAfterTranslit) {
    const std::string base = PlaylistBaseName("/m/Дорога.m3u", true);
    const std::string prefix = NamePrefix(base);
    EXPECT_EQ(prefix, "Doroga_");
    EXPECT_EQ(TargetName("Летний дождь.mp3", prefix, {.translit = true, .prefixed = true}),
              "Doroga_Letniy_dozhd'.mp3");
    EXPECT_EQ(TargetName("Летний дождь.mp3", prefix, {.translit = true, .prefixed = false}),
              "Letniy_dozhd'.mp3");
    const std::string plainPrefix = NamePrefix(PlaylistBaseName("/m/Дорога.m3u", false));
    EXPECT_EQ(TargetName("Летний дождь.mp3", plainPrefix, {.translit = false, .prefixed = true}),
              "Дорога_Летний дождь.mp3");
    EXPECT_EQ(TargetName("Летний дождь.mp3", plainPrefix, {}), "Летний дождь.mp3");
}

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
        {.name = "a double quote", .given = "a\"b.mp3", .safe = "a_b.mp3"},
        {.name = "an asterisk", .given = "a*b.mp3", .safe = "a_b.mp3"},
        {.name = "a slash", .given = "a/b.mp3", .safe = "a_b.mp3"},
        {.name = "a colon", .given = "a:b.mp3", .safe = "a_b.mp3"},
        {.name = "a less-than sign", .given = "a<b.mp3", .safe = "a_b.mp3"},
        {.name = "a greater-than sign", .given = "a>b.mp3", .safe = "a_b.mp3"},
        {.name = "a question mark", .given = "a?b.mp3", .safe = "a_b.mp3"},
        {.name = "a backslash", .given = "a\\b.mp3", .safe = "a_b.mp3"},
        {.name = "a bar", .given = "a|b.mp3", .safe = "a_b.mp3"},
        {.name = "a tab", .given = "a\tb.mp3", .safe = "a_b.mp3"},
        {.name = "control characters",
         .given = std::string("a\x01\x1f\nb.mp3"),
         .safe = "a___b.mp3"},
        {.name = "trailing dots and blanks", .given = "Song. . .", .safe = "Song"},
        {.name = "a trailing dot after the extension", .given = "Song.mp3.", .safe = "Song.mp3"},
        {.name = "nothing but dots", .given = "...", .safe = "_"},
        {.name = "empty stays empty", .given = "", .safe = ""},
        {.name = "a device name", .given = "CON", .safe = "CON_"},
        {.name = "a device name with an extension", .given = "con.mp3", .safe = "con_.mp3"},
        {.name = "a device name in mixed case, two extensions",
         .given = "Lpt9.tar.gz",
         .safe = "Lpt9_.tar.gz"},
        {.name = "a device name followed by blanks", .given = "aux .mp3", .safe = "aux_ .mp3"},
        {.name = "a device name with a trailing dot", .given = "NUL.", .safe = "NUL_"},
        {.name = "not a device name: COM10", .given = "COM10.mp3", .safe = "COM10.mp3"},
        {.name = "not a device name: COM0", .given = "COM0.mp3", .safe = "COM0.mp3"},
        {.name = "not a device name: CONSOLE", .given = "CONSOLE.mp3", .safe = "CONSOLE.mp3"},
        {.name = "Cyrillic after translit",
         .given = "Chto?_Gde?_Kogda?.mp3",
         .safe = "Chto__Gde__Kogda_.mp3"},
        {.name = "valid: Cyrillic with blanks",
         .given = "Летний дождь.mp3",
         .safe = "Летний дождь.mp3"},
        {.name = "valid: brackets, quotes and a leading dot",
         .given = ".Hits (2) 'live' [1].mp3",
         .safe = ".Hits (2) 'live' [1].mp3"},
        {.name = "valid: beyond the BMP", .given = "😀 ♫.mp3", .safe = "😀 ♫.mp3"},
        {.name = "valid: 255 bytes",
         .given = Repeat("a", 251) + ".mp3",
         .safe = Repeat("a", 251) + ".mp3"},
        {.name = "too long in bytes: cut before the extension",
         .given = Repeat("a", 300) + ".mp3",
         .safe = Repeat("a", 251) + ".mp3"},
        // 128 Cyrillic letters are 128 UTF-16 units but 256 bytes.
        {.name = "Cyrillic: 255 bytes at most",
         .given = Repeat("я", 128) + ".mp3",
         .safe = Repeat("я", 125) + ".mp3"},
        {.name = "cut at a character boundary",
         .given = std::string("a") + Repeat("😀", 70) + ".mp3",
         .safe = std::string("a") + Repeat("😀", 62) + ".mp3"},
        {.name = "an extension too long to keep: cut at the end",
         .given = std::string("a.") + Repeat("b", 300),
         .safe = std::string("a.") + Repeat("b", 253)},
        {.name = "cut leaving a trailing blank",
         .given = Repeat("a", 254) + " b",
         .safe = Repeat("a", 254)},
        {.name = "a cut leaving a device name",
         .given = "COM7" + Repeat(" ", 300) + "\t",
         .safe = "COM7_"},
        {.name = "a device name at full length: its mark costs one more cut",
         .given = "con." + Repeat("b", 251),
         .safe = "con_." + Repeat("b", 250)},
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
        {.name = "with an extension",
         .given = "Song.mp3",
         .number = 2,
         .translit = false,
         .numbered = "Song (2).mp3"},
        {.name = "while transliterated",
         .given = "Song.mp3",
         .number = 3,
         .translit = true,
         .numbered = "Song_(3).mp3"},
        {.name = "without an extension",
         .given = "Song",
         .number = 12,
         .translit = false,
         .numbered = "Song (12)"},
        {.name = "a full name gives way to the number",
         .given = Repeat("a", 251) + ".mp3",
         .number = 2,
         .translit = false,
         .numbered = Repeat("a", 247) + " (2).mp3"},
        {.name = "Cyrillic gives way at a character boundary",
         .given = Repeat("я", 125) + ".mp3",
         .number = 2,
         .translit = false,
         .numbered = Repeat("я", 123) + " (2).mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string numbered = NumberedName(c.given, c.number, c.translit);
        EXPECT_EQ(numbered, c.numbered);
        EXPECT_LE(numbered.size(), kMaxNameLength);
    }
}

// What every name cut to a limit holds to: within the limit and the card's own, and a name the
// rule leaves as it is.
void ExpectWithin(const std::string& name, NameLimit limit) {
    const std::size_t characters =
        limit == 0 ? kMaxNameLength : std::clamp(limit, kShortestNameLimit, kMaxNameLength);
    EXPECT_LE(platform::CodePointCount(name), characters);
    EXPECT_LE(name.size(), kMaxNameLength);
    EXPECT_LE(platform::Utf16Length(name), kMaxNameLength);
    EXPECT_TRUE(platform::IsValidUtf8(name));
    EXPECT_EQ(CardSafeName(name, limit), name);
}

TEST(NameLimitTest, NamesAreCutBeforeTheExtensionAtACharacter) {
    struct Case {
        const char* name;
        std::string given;
        NameLimit limit;
        std::string cut;
    };
    const Case cases[] = {
        {"0 is the card's own limit", Repeat("я", 200) + ".mp3", 0, Repeat("я", 125) + ".mp3"},
        {"at the limit: as it is", "Летний дождь.mp3", 16, "Летний дождь.mp3"},
        {"characters, not bytes", "Группа крови (live).mp3", 20, "Группа крови (li.mp3"},
        {"a cut ending in a blank loses it", "Летний дождь и гроза.mp3", 19, "Летний дождь и.mp3"},
        {"a cut ending in a dot and a blank loses both", "Track 1234. Intro.mp3", 16,
         "Track 1234.mp3"},
        {"beyond the BMP: one character each", Repeat("😀", 20) + ".mp3", 16,
         Repeat("😀", 12) + ".mp3"},
        {"beyond the BMP: the card's 255 bytes still hold", Repeat("😀", 200) + ".mp3", 255,
         Repeat("😀", 62) + ".mp3"},
        {"no extension: cut at the end", "Песня без расширения", 16, "Песня без расшир"},
        {"an extension of more than half the limit is not kept whole", "a.abcdefghijklmnop", 16,
         "a.abcdefghijklmn"},
        {"a cut leaving a device name marks it", "COM1          x.mp3", 16, "COM1_.mp3"},
        {"a limit below the shortest is the shortest", "Летний дождь и гроза.mp3", 5,
         "Летний дождь.mp3"},
        {"a limit above the card's is the card's", Repeat("a", 300) + ".mp3", 1000,
         Repeat("a", 251) + ".mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = CardSafeName(c.given, c.limit);
        EXPECT_EQ(cut, c.cut);
        ExpectWithin(cut, c.limit);
    }
}

TEST(NameLimitTest, TheClashNumberFitsInsideTheLimit) {
    struct Case {
        const char* name;
        std::string given;  // card-safe within the limit already
        int number;
        bool translit;
        NameLimit limit;
        std::string numbered;
    };
    const Case cases[] = {
        {"room left: nothing cut", "a.mp3", 2, false, 16, "a (2).mp3"},
        {"a name at the limit gives way to the number", "Группа крови.mp3", 2, false, 16,
         "Группа к (2).mp3"},
        {"one more digit costs one more character, and the blank it would end in",
         "Группа крови.mp3", 10, false, 16, "Группа (10).mp3"},
        {"while transliterated", "Gruppa_krovi.mp3", 2, true, 16, "Gruppa_k_(2).mp3"},
        {"five digits still fit the shortest limit", "Группа крови.mp3", 99999, false, 16,
         "Груп (99999).mp3"},
        {"without an extension", "Песня без расшир", 3, false, 16, "Песня без ра (3)"},
        {"0 is the card's own limit", Repeat("я", 125) + ".mp3", 2, false, 0,
         Repeat("я", 123) + " (2).mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CardSafeName(c.given, c.limit), c.given);
        const std::string numbered = NumberedName(c.given, c.number, c.translit, c.limit);
        EXPECT_EQ(numbered, c.numbered);
        ExpectWithin(numbered, c.limit);
    }
}

}  // namespace
}  // namespace trekvoz
