#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "copy/plan/CardPlaylist.h"
#include "copy/plan/ListedFileText.h"

namespace trekvoz {

// The WPL of Windows Media Player, in UTF-8: its SMIL, "<?wpl version="1.0"?>", then
// "<smil><head><title>" with `title`, and "<body><seq>" with a "<media src=…/>" per file
// (ListedPath).
std::string WplPlaylistContent(const std::vector<ListedFile>& files, const PlaylistPaths& paths,
                               std::string_view title);

}  // namespace trekvoz
