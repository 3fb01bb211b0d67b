#pragma once

#include <string>

#include "core/TrackList.h"

namespace trekvoz {

// Calls `visit(source, name)` for every entry that a copy run copies and the .mpl lists, in
// list order: its file was found and it passes the mp3 filter.
template <typename Visit>
void ForEachListedEntry(TrackList& tracks, bool onlyMp3, Visit&& visit) {
    tracks.ForEachEntry([&](const TrackEntry& entry) {
        if (entry.Found() && PassesMp3Filter(entry.name, onlyMp3)) visit(entry.source, entry.name);
    });
}

}  // namespace trekvoz
