#include "copy/plan/SongFolders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace trekvoz {
namespace {

TEST(SongFoldersTest, SongsFillNumberedFoldersInOrder) {
    struct Case {
        std::size_t perFolder;
        std::size_t songs;
        std::size_t folders;
        const char* last;  // the last folder's name; the first is "01" or "001"
    };
    std::vector<Case> cases;
    for (const std::size_t limit : {10, 100, 255, 9999}) {
        cases.push_back({limit, 0, 0, ""});
        cases.push_back({limit, 1, 1, "01"});
        cases.push_back({limit, limit, 1, "01"});
        cases.push_back({limit, limit + 1, 2, "02"});
        cases.push_back({limit, 99 * limit, 99, "99"});
        cases.push_back({limit, 100 * limit + 1, 101, "101"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.songs) + " songs, " + std::to_string(c.perFolder) +
                     " a folder");
        const SongFolders folders = SplitIntoFolders(c.songs, c.perFolder);
        ASSERT_EQ(folders.names.size(), c.folders);
        if (c.folders == 0) continue;
        EXPECT_EQ(folders.names.back(), c.last);
        EXPECT_EQ(folders.names.front(), std::string(folders.names.back().size() - 1, '0') + "1");
        // One width for all: the names sort as their numbers do.
        EXPECT_TRUE(std::ranges::all_of(folders.names, [&](const std::string& name) {
            return name.size() == folders.names.front().size();
        }));
        EXPECT_TRUE(std::ranges::is_sorted(folders.names));
        EXPECT_EQ(std::ranges::adjacent_find(folders.names), folders.names.end());
        // Each folder full but the last; the songs in their order.
        EXPECT_EQ(folders.FolderOf(0), folders.names.front());
        EXPECT_EQ(folders.FolderOf(c.perFolder - 1), folders.names.front());
        if (c.songs > c.perFolder) {
            EXPECT_EQ(folders.FolderOf(c.perFolder), folders.names[1]);
        }
        EXPECT_EQ(folders.FolderOf(c.songs - 1), folders.names.back());
    }
}

TEST(SongFoldersTest, NoLimitKeepsEverySongInTheFolderItself) {
    const SongFolders folders = SplitIntoFolders(5000, 0);
    EXPECT_TRUE(folders.names.empty());
    EXPECT_EQ(folders.FolderOf(0), "");
    EXPECT_EQ(folders.FolderOf(4999), "");
}

}  // namespace
}  // namespace trekvoz
