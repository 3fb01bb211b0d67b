#pragma once

#include "core/TrackList.h"

namespace trekvoz {

// Calls `visit(const TrackEntry&)` for every entry that a copy run copies and its playlists
// list, in list order: its file was found and it passes the mp3 filter.
template <typename Visit>
void ForEachListedEntry(TrackList& tracks, bool onlyMp3, Visit&& visit) {
    tracks.ForEachEntry([&](const TrackEntry& entry) {
        if (entry.Found() && PassesMp3Filter(entry.name, onlyMp3)) visit(entry);
    });
}

}  // namespace trekvoz
