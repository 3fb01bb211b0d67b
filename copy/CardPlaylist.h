#pragma once

#include <string>
#include <vector>

#include "platform/system/FileCopy.h"

namespace trekvoz {

// A playlist's bytes for the names it lists, in order.
using PlaylistContent = std::string (*)(const std::vector<std::string>& names);

// A playlist that a run writes beside the files it copies: before the first copy with every
// planned name, and again at the end with the names of the files that are on the card.
struct CardPlaylist {
    std::string name;  // card-safe; the plan keeps the copied files from taking it
    std::string path;  // in the plan's folder
    PlaylistContent content = nullptr;
};

// Writes the playlist with `names` over the one there, `names` being some of those it had:
// through the replacing write, or, on a card with no room left for that or one that can't
// rename, in place (it only gets shorter).
platform::CopyResult RewritePlaylist(const CardPlaylist& playlist,
                                     const std::vector<std::string>& names,
                                     platform::CardWriter& writer);

}  // namespace trekvoz
