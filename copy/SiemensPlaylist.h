#pragma once

#include <string>

#include "copy/Naming.h"
#include "core/TrackList.h"
#include "platform/system/Dialogs.h"

namespace trekvoz {

// Writes "<baseName>.mpl" into `folder` (which ends in "/"): one line per entry that the
// copy loop will copy, under its target name, CR LF after each, in Windows-1251. On failure
// it shows its message box and returns false; nothing is left behind.
bool WriteSiemensPlaylist(TrackList& tracks, bool onlyMp3, const std::string& folder,
                          const std::string& baseName, const std::string& prefix,
                          NamingOptions naming, platform::Dialogs& dialogs);

}  // namespace trekvoz
