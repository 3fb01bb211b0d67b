#include "copy/plan/RunSources.h"

namespace trekvoz {

RunSources FindRunSources(TrackList& tracks, const std::string& playlistFile, bool onlyMp3) {
    RunSources sources;
    platform::PathResolver resolver;
    const auto add = [&sources](const platform::PathStatus& file) {
        if (file.kind == platform::EntryKind::File) sources.files.insert(file.stamp.id());
    };
    if (!playlistFile.empty()) {
        const platform::PathStatus playlist = resolver.Probe(playlistFile);
        add(playlist);
        if (playlist.kind == platform::EntryKind::File) sources.playlist = playlist.stamp.id();
    }
    tracks.ForEachEntry([&](const TrackEntry& entry) {
        platform::PathStatus file;
        if (entry.Found()) {
            file = resolver.Probe(entry.source);
            add(file);
        }
        if (PassesMp3Filter(entry.name, onlyMp3))
            sources.passing.push_back({entry, std::move(file)});
    });
    return sources;
}

}  // namespace trekvoz
