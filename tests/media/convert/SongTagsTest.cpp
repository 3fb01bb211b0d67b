#include "media/convert/SongTags.h"

#include <gtest/gtest.h>

namespace trekvoz::convert {
namespace {

TEST(SongTagsTest, TheSixTagsFromAnySpellingOfTheirKeys) {
    struct Case {
        const char* name;
        std::vector<TagEntry> entries;
        SongTags tags;
    };
    const Case cases[] = {
        {"Vorbis comments in capitals",
         {{"TITLE", "Песня"},
          {"ARTIST", "Группа"},
          {"ALBUM", "Альбом"},
          {"TRACKNUMBER", "3"},
          {"DATE", "1999-05-01"},
          {"GENRE", "Рок"}},
         {.title = "Песня",
          .artist = "Группа",
          .album = "Альбом",
          .track = "3",
          .year = "1999",
          .genre = "Рок"}},
        {"FFmpeg's own keys",
         {{"title", "a"}, {"track", "2/10"}, {"year", "2003"}},
         {.title = "a", .track = "2/10", .year = "2003"}},
        {"the container's tag wins over the stream's",
         {{"title", "first"}, {"Title", "second"}},
         {.title = "first"}},
        {"a date without four digits gives no year", {{"date", "99"}}, {}},
        {"the year found inside a date", {{"date", "May 2001"}}, {.year = "2001"}},
        {"other keys and empty values are dropped",
         {{"comment", "x"}, {"album_artist", "y"}, {"title", ""}, {"encoder", "z"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TagsFrom(c.entries), c.tags);
    }
}

TEST(SongTagsTest, ALongValueIsCutAtACodePoint) {
    std::string value;
    for (int i = 0; i < 2000; ++i) value += "ж";
    const SongTags tags = TagsFrom({{"title", value}});
    ASSERT_TRUE(tags.title);
    EXPECT_EQ(tags.title->size(), 2 * kMaxTagLength);
    EXPECT_EQ(CutToCodePoints("aж€😀b", 4), "aж€😀");
    EXPECT_EQ(CutToCodePoints("aж€😀b", 3), "aж€");
    EXPECT_EQ(CutToCodePoints("ab", 5), "ab");
}

}  // namespace
}  // namespace trekvoz::convert
