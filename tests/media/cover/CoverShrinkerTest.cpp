// A song's cover: its own picture before its folder's, what a run reports when the picture
// found can't be used, and one decode per album.
#include "media/cover/CoverShrinker.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "media/cover/PictureSize.h"
#include "tests/media/cover/TestPictures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media {
namespace {

constexpr int kBackCover = 4;  // ID3v2's picture type

PictureSize SizeOf(const CoverExpected<ShrunkCovers::Cover>& cover) {
    if (!cover.ok() || !*cover) return {};
    const auto looked = testing::LookAt(**cover);
    return looked ? PictureSize{looked->width, looked->height} : PictureSize{};
}

TagPicture PictureOf(std::string bytes, int type = TagPicture::kFrontCover) {
    return {std::move(bytes), "image/png", type, ""};
}

// The tag's front cover, as the tag library chooses it among the tag's pictures, wins over an
// earlier back cover and over the folder's picture file.
TEST(CoverShrinkerTest, TheSongsOwnPictureWinsOverItsFolders) {
    const testing::TempDir dir;
    dir.write("album/Folder.JPG", testing::KeptPicture("progressive-240x160.jpg"));
    const std::string song = dir.write("album/01.mp3", "song");
    TagValues tags;
    tags.pictures = {PictureOf(testing::QuadrantsPng(400, 400), kBackCover),
                     PictureOf(testing::QuadrantsPng(640, 480))};
    CoverShrinker covers(300);
    EXPECT_EQ(SizeOf(covers.CoverOf(tags.Cover(), song)), (PictureSize{300, 225}));
    EXPECT_EQ(SizeOf(covers.CoverOf(nullptr, song)), (PictureSize{240, 160}));
    const TagPicture empty = PictureOf("");
    EXPECT_EQ(SizeOf(covers.CoverOf(&empty, song)), (PictureSize{240, 160}));
}

TEST(CoverShrinkerTest, ASongWithNoPictureGetsNoCover) {
    const testing::TempDir dir;
    const std::string song = dir.write("album/01.mp3", "song");
    CoverShrinker covers(300);
    const auto cover = covers.CoverOf(nullptr, song);
    ASSERT_TRUE(cover.ok());
    EXPECT_EQ(*cover, nullptr);
    EXPECT_EQ(covers.decodes(), 0);
}

TEST(CoverShrinkerTest, APictureThatCantBeUsedIsReportedWithItsFile) {
    const testing::TempDir dir;
    const std::string damagedSong = dir.write("damaged/01.mp3", "song");
    const std::string damaged = dir.write("damaged/cover.jpg", std::string(2000, 'x'));
    const std::string hugeSong = dir.write("huge/01.mp3", "song");
    const std::string huge = dir.write("huge/cover.jpg", "");
    std::filesystem::resize_file(huge, kPictureBytes + 1);
    const std::string goneSong = dir.write("gone/01.mp3", "song");
    const std::string gone = dir.write("gone/cover.jpg", testing::QuadrantsPng(64, 64));
    dir.write("gone/folder.jpg", testing::QuadrantsPng(64, 64));
    CoverShrinker covers(300);
    ASSERT_TRUE(covers.CoverOf(nullptr, goneSong).ok());
    std::filesystem::remove(gone);  // after its folder was listed

    struct Row {
        const char* name;
        std::string embedded;
        std::string song;
        CoverError error;
    };
    const Row rows[] = {
        {"damaged picture file", "", damagedSong, {CoverCause::Undecodable, damaged}},
        {"damaged embedded picture: no second choice",
         "damaged",
         hugeSong,
         {CoverCause::Undecodable, ""}},
        {"picture file too large", "", hugeSong, {CoverCause::TooLarge, huge}},
        {"picture file gone since the folder was listed",
         "",
         goneSong,
         {CoverCause::Unreadable, gone}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TagPicture embedded = PictureOf(row.embedded);
        const auto cover = covers.CoverOf(row.embedded.empty() ? nullptr : &embedded, row.song);
        ASSERT_FALSE(cover.ok());
        EXPECT_EQ(cover.error().cause, row.error.cause);
        EXPECT_EQ(cover.error().file, row.error.file);
        const std::string text = CauseText(cover.error());
        EXPECT_EQ(text.rfind("обложка не добавлена: ", 0), 0U) << text;
        if (!row.error.file.empty()) {
            EXPECT_NE(text.find(row.error.file), std::string::npos) << text;
        }
    }
}

TEST(CoverShrinkerTest, AnAlbumOfTwelveSongsCostsOneDecode) {
    const testing::TempDir dir;
    dir.write("with file/cover.jpg", testing::KeptPicture("progressive-240x160.jpg"));
    const TagPicture embedded = PictureOf(testing::QuadrantsPng(640, 480));
    CoverShrinker covers(300);
    for (int track = 1; track <= 12; ++track) {
        const std::string name = std::to_string(track) + ".mp3";
        ASSERT_TRUE(covers.CoverOf(nullptr, dir.write("with file/" + name, "song")).ok());
        ASSERT_TRUE(covers.CoverOf(&embedded, dir.write("embedded/" + name, "song")).ok());
    }
    EXPECT_EQ(covers.decodes(), 2);
}

}  // namespace
}  // namespace trekvoz::media
