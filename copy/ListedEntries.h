#pragma once

#include <string>
#include <string_view>

#include "core/TrackList.h"

namespace trekvoz {

// Calls `visit(source, name)` for every entry that a copy run copies and the .mpl lists, in
// list order: its file was found and it passes the mp3 filter. Both queues are read for
// every entry, so they stay in step.
template <typename Visit>
void ForEachListedEntry(TrackList& tracks, bool onlyMp3, Visit&& visit) {
    tracks.SourceQueue.Rewind();
    tracks.NameQueue.Rewind();
    while (!tracks.SourceQueue.AtEnd()) {
        const std::string source = tracks.SourceQueue.ReadNext();
        const std::string name = tracks.NameQueue.ReadNext();
        if (source == kMissingSource) continue;
        if (!PassesMp3Filter(name, onlyMp3)) continue;
        visit(source, name);
    }
}

}  // namespace trekvoz
