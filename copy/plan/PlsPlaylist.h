#pragma once

#include <string>
#include <vector>

#include "copy/plan/CardPlaylist.h"
#include "copy/plan/ListedFileText.h"

namespace trekvoz {

// The PLS of version 2, in UTF-8 with CR LF after every line: "[playlist]", then per file
// "FileN=" (ListedPath), "TitleN=" (ListedTitle) and "LengthN=" (seconds, or -1), N counting
// from 1; then "NumberOfEntries=" and "Version=2".
std::string PlsPlaylistContent(const std::vector<ListedFile>& files, const PlaylistPaths& paths);

}  // namespace trekvoz
