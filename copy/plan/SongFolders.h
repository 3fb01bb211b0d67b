#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz {

// The numbered sub-folders a run's songs go into for a player that takes at most so many files
// a folder: "01", "02", …, in the songs' order, each holding `perFolder` songs and the last the
// rest. The names are as wide as the number of folders needs and at least two digits ("001"
// once there are more than 99), so that they sort and store alike.
struct SongFolders {
    std::size_t perFolder = 0;       // 0: no limit, every song in the folder itself
    std::vector<std::string> names;  // in order; none without a limit or without songs

    // The sub-folder of the song at `song` (below the count split) in the songs' order; empty
    // without a limit.
    std::string_view FolderOf(std::size_t song) const;
};

SongFolders SplitIntoFolders(std::size_t songs, std::size_t perFolder);

// Whether a split could have made a folder of this name: two digits or more, not all zero.
bool IsSongFolderName(std::string_view name);

}  // namespace trekvoz
