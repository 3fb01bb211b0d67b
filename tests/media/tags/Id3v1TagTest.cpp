#include <gtest/gtest.h>

#include <string>

#include "media/tags/PlayerTag.h"
#include "tests/media/tags/SourceSongs.h"

namespace trekvoz::media {
namespace {

using testing::Cp1251;

std::string Field(std::string bytes) {
    bytes.resize(30, '\0');
    return bytes;
}

std::string TitleField(const std::string& title) {
    TagValues tags;
    tags.title = title;
    return RenderId3v1(tags).substr(3, 30);
}

TEST(Id3v1TagTest, WritesTextsInWindows1251AndTransliteratesTheRest) {
    const struct {
        const char* name;
        const char* title;
        std::string bytes;
    } rows[] = {
        {"Russian", "Звезда по имени Солнце", Cp1251("Звезда по имени Солнце")},
        {"Ukrainian and Belarusian", "Ґанок, Їжак і Ўзор", Cp1251("Ґанок, Їжак і Ўзор")},
        {"cut to 30 bytes", "Полковнику никто не пишет, и точка",
         Cp1251("Полковнику никто не пишет, и т")},
        {"marks dropped", "Motörhead, Café, Ñu, Łódź", "Motorhead, Cafe, Nu, Lodz"},
        {"letters of their own", "Straße, Ærø, Þór, œuvre", "Strasse, AEro, Thor, oeuvre"},
        {"compatibility forms", "ﬁ²", "fi2"},
        {"beyond any rule", "Әлем Ωμέγα 東京", "?" + Cp1251("лем") + " ????? ??"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TitleField(row.title), Field(row.bytes));
    }
}

TEST(Id3v1TagTest, WritesTheNumbersWhereTheyFit) {
    TagValues tags;
    tags.artist = "Кино";
    tags.album = "Группа крови";
    tags.date = {1988, 1, 5};
    tags.track = {7, 11};
    tags.genre = "rock";  // a known genre in any letter case
    const std::string tag = RenderId3v1(tags);
    ASSERT_EQ(tag.size(), 128u);
    EXPECT_EQ(tag.substr(0, 3), "TAG");
    EXPECT_EQ(tag.substr(33, 30), Field(Cp1251("Кино")));
    EXPECT_EQ(tag.substr(63, 30), Field(Cp1251("Группа крови")));
    EXPECT_EQ(tag.substr(93, 4), "1988");
    EXPECT_EQ(tag.substr(97, 28), std::string(28, '\0'));
    EXPECT_EQ(tag.substr(125, 3), std::string("\0\x07\x11", 3));  // ID3v1.1: track 7, Rock

    const struct {
        const char* genre;
        unsigned char number;
    } genres[] = {{"Rock", 17}, {"Hip-Hop", 7}, {"Шансон", 255}, {"", 255}};
    for (const auto& row : genres) {
        SCOPED_TRACE(row.genre);
        tags.genre = row.genre;
        EXPECT_EQ(static_cast<unsigned char>(RenderId3v1(tags)[127]), row.number);
    }

    tags.date = {};
    tags.track = {300, 0};  // no room for it
    EXPECT_EQ(RenderId3v1(tags).substr(93, 4), std::string(4, '\0'));
    EXPECT_EQ(RenderId3v1(tags)[126], '\0');
}

}  // namespace
}  // namespace trekvoz::media
