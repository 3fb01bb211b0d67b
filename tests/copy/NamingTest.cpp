#include "copy/Naming.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace trekvoz
