#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "copy/plan/CardPlaylist.h"

namespace trekvoz {

// The .mpl of the Siemens SL45(i) player: one line per file name, CR LF after each,
// Windows-1251.
std::string SiemensPlaylistContent(const std::vector<ListedFile>& files);

// "<baseName>.mpl"; the plan makes its name card-safe and places it.
CardPlaylist SiemensPlaylist(std::string_view baseName);

}  // namespace trekvoz
