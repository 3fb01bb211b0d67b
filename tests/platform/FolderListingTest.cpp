#include "platform/system/FolderListing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stop_token>
#include <thread>

#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A card folder as a plan finds its targets: a listing read once finds each name as a fresh
// look-up of the folder would, in any letter case.
TEST(FolderListingTest, FindsEveryNameAsALookUpInTheFolderWould) {
    TempDir dir;
    const std::string folder = dir.mkdir("Card");
    dir.write("Card/song.mp3", "12345");
    dir.write("Card/Дождь.mp3", "123");
    dir.write("Card/TWICE.mp3", "1");
    dir.write("Card/twice.MP3", "22");
    dir.mkdir("Card/folder.mp3");
    fs::create_symlink(folder + "/song.mp3", folder + "/link.mp3");
    const std::optional<FolderListing> listing = FolderListing::Read(dir.at("card"));
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->exists());
    EXPECT_EQ(listing->diskPath(), folder) << "found in other letter case, spelt as on disk";

    const char* names[] = {"song.mp3",  "SONG.MP3",   "дождь.MP3", "Twice.mp3",
                           "twice.MP3", "folder.mp3", "link.mp3",  "missing.mp3"};
    PathResolver resolver;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const TargetStatus listed = listing->Find(name);
        const TargetStatus lookedUp = resolver.FindInFolder(folder, name);
        EXPECT_EQ(listed.diskPath, lookedUp.diskPath);
        EXPECT_EQ(listed.kind, lookedUp.kind);
        EXPECT_EQ(listed.size, lookedUp.size);
        EXPECT_EQ(listed.modified.tv_sec, lookedUp.modified.tv_sec);
        EXPECT_EQ(listed.modified.tv_nsec, lookedUp.modified.tv_nsec);
        EXPECT_EQ(listed.id, lookedUp.id);
    }
    EXPECT_EQ(listing->Find("SONG.MP3").diskPath, folder + "/song.mp3");
    EXPECT_EQ(listing->Find("tWiCe.mp3").diskPath, folder + "/TWICE.mp3") << "first in byte order";
    EXPECT_EQ(listing->Find("link.mp3").kind, EntryKind::Other) << "the link itself";
}

TEST(FolderListingTest, AFolderNotThereListsAsAbsentAndAStopAsNothing) {
    TempDir dir;
    const std::optional<FolderListing> absent = FolderListing::Read(dir.at("gone"));
    ASSERT_TRUE(absent);
    EXPECT_FALSE(absent->exists());
    EXPECT_TRUE(absent->Find("a.mp3").diskPath.empty());

    dir.write("card/a.mp3", "1");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(FolderListing::Read(dir.at("card"), stop.get_token()));
}

// A listing stands for the folder until an entry is added, removed or renamed there; a file
// written over in place leaves the folder's time as it was.
TEST(FolderListingTest, TheFolderCountsAsChangedOnceItsEntriesChange) {
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> change;
        bool changed;
    };
    const Case cases[] = {
        {"a file written over in place",
         [](const std::string& folder) { std::ofstream(folder + "/a.mp3") << "other"; }, false},
        {"a file added", [](const std::string& folder) { std::ofstream(folder + "/b.mp3"); }, true},
        {"a file removed", [](const std::string& folder) { fs::remove(folder + "/a.mp3"); }, true},
        {"a file renamed",
         [](const std::string& folder) { fs::rename(folder + "/a.mp3", folder + "/c.mp3"); }, true},
        {"the folder gone", [](const std::string& folder) { fs::remove_all(folder); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("card/a.mp3", "1");
        const std::string folder = dir.at("card");
        const std::optional<FolderListing> listing = FolderListing::Read(folder);
        ASSERT_TRUE(listing);
        EXPECT_TRUE(FolderUnchanged(folder, listing->stamp()));
        // The kernel's clock for a folder's time is coarse: a moment apart, the time differs.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.change(folder);
        EXPECT_EQ(!FolderUnchanged(folder, listing->stamp()), c.changed);
    }
}

}  // namespace
}  // namespace trekvoz::platform
