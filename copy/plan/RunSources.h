#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/TrackList.h"
#include "platform/system/FileSystem.h"

namespace trekvoz {

// An entry of the list, with its file as a look-up sees it now (none for a missing entry).
struct SourceEntry {
    TrackEntry entry;
    platform::PathStatus file;
};

// The files a run reads, told by device and inode, so that the same file reached by another
// path (a symbolic link, a bind mount, a hard link) is known for one of them: the playlist file
// and every found entry of the list, those the mp3 filter hides too. One look-up each.
struct RunSources {
    platform::FileIds files;
    std::optional<platform::FileId> playlist;  // the playlist file's, when there is one
    // The entries the mp3 filter lets through, in list order: those a run copies, with their
    // files, and those it can't copy, which name none.
    std::vector<SourceEntry> passing;
};

// `playlistFile` empty: the list was not read from a playlist.
RunSources FindRunSources(TrackList& tracks, const std::string& playlistFile, bool onlyMp3);

}  // namespace trekvoz
