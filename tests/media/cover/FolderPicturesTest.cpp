// The picture file that stands for a folder's songs: which name wins, in any letter case, and
// that a folder is listed once.
#include "media/cover/FolderPictures.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace trekvoz::media {
namespace {

TEST(FolderPicturesTest, TheNamesPlayersLookForInTheirOrderAndAnyCase) {
    struct Row {
        const char* name;
        std::vector<std::string> files;
        std::optional<std::string> chosen;
    };
    const Row rows[] = {
        {"cover", {"01 Song.mp3", "cover.jpg"}, "cover.jpg"},
        {"folder in capitals", {"FOLDER.JPG"}, "FOLDER.JPG"},
        {"front in mixed case", {"Front.Jpeg"}, "Front.Jpeg"},
        {"albumart as PNG", {"AlbumArt.PNG"}, "AlbumArt.PNG"},
        {"the name's order before the extension's",
         {"albumart.jpg", "front.jpg", "folder.jpeg", "cover.png"},
         "cover.png"},
        {"folder before front", {"front.jpg", "Folder.png"}, "Folder.png"},
        {"front before albumart", {"albumart.jpg", "front.png"}, "front.png"},
        {".jpg before .jpeg before .png", {"cover.png", "cover.jpeg", "cover.jpg"}, "cover.jpg"},
        {"one name in two cases: the first in byte order", {"cover.JPG", "Cover.jpg"}, "Cover.jpg"},
        {"names that only look alike",
         {"cover.gif", "covers.jpg", "my cover.jpg", "cover.jpg.bak", "cover", ".cover.jpg"},
         std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const testing::TempDir dir;
        const std::string folder = dir.mkdir("album") + "/";
        for (const std::string& file : row.files) dir.write("album/" + file, "picture");
        FolderPictures pictures;
        const std::optional<std::string> chosen = pictures.PictureIn(folder);
        if (row.chosen)
            EXPECT_EQ(chosen, folder + *row.chosen);
        else
            EXPECT_EQ(chosen, std::nullopt);
    }
}

TEST(FolderPicturesTest, OnlyRegularFilesCount) {
    const testing::TempDir dir;
    const std::string folder = dir.mkdir("album") + "/";
    dir.mkdir("album/cover.jpg");
    ASSERT_EQ(mkfifo(dir.at("album/folder.jpg").c_str(), 0644), 0);
    std::filesystem::create_symlink("missing.jpg", dir.at("album/front.jpg"));
    dir.write("real.png", "picture");
    std::filesystem::create_symlink(dir.at("real.png"), dir.at("album/AlbumArt.png"));
    FolderPictures pictures;
    EXPECT_EQ(pictures.PictureIn(folder), folder + "AlbumArt.png");
    EXPECT_EQ(pictures.PictureIn(dir.at("no such folder/")), std::nullopt);
}

TEST(FolderPicturesTest, AFolderIsListedOnce) {
    const testing::TempDir dir;
    const std::string bare = dir.mkdir("bare") + "/";
    const std::string album = dir.mkdir("album") + "/";
    dir.write("album/cover.jpg", "picture");
    FolderPictures pictures;
    ASSERT_EQ(pictures.PictureIn(bare), std::nullopt);
    ASSERT_EQ(pictures.PictureIn(album), album + "cover.jpg");

    dir.write("bare/cover.jpg", "picture");
    std::filesystem::remove(dir.at("album/cover.jpg"));
    EXPECT_EQ(pictures.PictureIn(bare), std::nullopt);
    EXPECT_EQ(pictures.PictureIn(album), album + "cover.jpg");
    EXPECT_EQ(FolderPictures().PictureIn(bare), bare + "cover.jpg");  // a new run lists again
}

}  // namespace
}  // namespace trekvoz::media
