#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "copy/CardPlaylist.h"
#include "platform/system/Dialogs.h"
#include "platform/system/FileCopy.h"

namespace trekvoz {

// The .mpl of the Siemens SL45(i) player: one line per name, CR LF after each, Windows-1251.
std::string SiemensPlaylistContent(const std::vector<std::string>& names);

// "<baseName>.mpl"; the plan makes its name card-safe and places it.
CardPlaylist SiemensPlaylist(std::string_view baseName);

// Writes the .mpl with `names` before the first copy. The whole file is written and flushed
// before it takes the name, so a full card or a failed close is reported like a file that
// could not be created, and leaves nothing. On failure it shows its message box and returns
// false.
bool WriteSiemensPlaylist(const CardPlaylist& playlist, const std::vector<std::string>& names,
                          platform::CardWriter& writer, platform::Dialogs& dialogs);

}  // namespace trekvoz
