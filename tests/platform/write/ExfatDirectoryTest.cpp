// The tests' reader of exFAT folders, proved on a real card image, and what it shows of how
// the card stores a folder: the order players walk it in.
#include "tests/support/ExfatDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ExfatCard.h"
#include "tests/support/TempDir.h"

namespace trekvoz::testing {
namespace {

using Lines = std::vector<std::string>;

class ExfatDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!card.mounted()) GTEST_SKIP() << card.error();
    }

    // Writes the files in this order; the names are what the folder lists after.
    Lines Write(const std::string& folder, const Lines& names) {
        for (const std::string& name : names)
            temp.write(std::string("exfat/card/").append(folder).append(name), name);
        return names;
    }

    std::optional<Lines> Entries(const std::string& folder) {
        return ExfatFolderEntries(card.image(), folder);
    }

    TempDir temp;
    ExfatCard card{temp.mkdir("exfat"), 16 * 1024 * 1024};
};

// Enough files that the root and the sub-folder each take several clusters, names of one, two
// and three name entries, Cyrillic among them; one deleted file.
TEST_F(ExfatDirectoryTest, ListsAFolderInTheOrderItsEntriesAreStored) {
    Lines root = Write("", {"первый.mp3", "Очень длинное название песни.mp3", "gone.txt"});
    temp.mkdir("exfat/card/Папка");
    root.emplace_back("Папка");
    Lines inFolder;
    for (int i = 0; i < 150; ++i) {
        std::string name = "z";
        name.append(std::to_string(150 - i)).append(".mp3");
        root.push_back(Write("", {name}).front());
        inFolder.push_back(Write("Папка/", {"в папке " + name}).front());
    }
    ASSERT_EQ(std::remove(temp.at("exfat/card/gone.txt").c_str()), 0);
    root.erase(root.begin() + 2);
    ASSERT_TRUE(card.Unmount());

    EXPECT_EQ(Entries(""), root);
    EXPECT_EQ(Entries("Папка"), inFolder);
    EXPECT_EQ(Entries("Нет такой"), std::nullopt);
    EXPECT_EQ(ExfatFolderEntries(temp.at("exfat/nothing.img"), ""), std::nullopt);
}

// A new name takes the first free entries big enough for it, a deleted file's too; a name
// renamed over keeps its place.
TEST_F(ExfatDirectoryTest, ANewNameTakesTheFirstFreeEntriesAndARenameOverANameKeepsItsPlace) {
    Write("", {"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
    ASSERT_EQ(std::remove(temp.at("exfat/card/b.mp3").c_str()), 0);
    Write("", {"e.mp3"});
    Write("", {"new.tmp"});
    ASSERT_EQ(
        std::rename(temp.at("exfat/card/new.tmp").c_str(), temp.at("exfat/card/a.mp3").c_str()), 0);
    ASSERT_TRUE(card.Unmount());
    EXPECT_EQ(Entries(""), (Lines{"a.mp3", "e.mp3", "c.mp3", "d.mp3"}));

    // And so after a mount of its own.
    ASSERT_TRUE(card.Mount());
    Write("", {"f.mp3"});
    ASSERT_TRUE(card.Unmount());
    EXPECT_EQ(Entries(""), (Lines{"a.mp3", "e.mp3", "c.mp3", "d.mp3", "f.mp3"}));
}

}  // namespace
}  // namespace trekvoz::testing
