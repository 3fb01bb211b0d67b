#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "core/TrackList.h"
#include "platform/write/DestinationTraits.h"

namespace trekvoz {

// The program's state, owned by the main window and handed to the routines that need it.
struct ProgramState {
    std::optional<TrackList> Tracks;  // created and released with the main window
    double FreeSpaceMB = 0;
    // The destination reports no size: FreeSpaceMB is 0 then, and says nothing.
    bool FreeSpaceUnknown = false;
    // What the chosen destination can do, as its mount tells.
    platform::DestinationTraits Destination;
    std::int32_t SelectedRow = 0;
    std::string DestFolder;  // UTF-8; empty when no folder is chosen
    std::string PlaylistFile;
    bool OnlyMp3 = false;
    // Sub-folders that an unfinished copy run made in this session: the next run of the same
    // playlist goes on in them rather than refusing an existing folder.
    std::set<std::string> UnfinishedRunFolders;

    TrackList& tracks() { return *Tracks; }
    const TrackList& tracks() const { return *Tracks; }
};

}  // namespace trekvoz
