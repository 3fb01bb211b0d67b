#include "core/PlaylistReader.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>

#include "core/playlists/EntryPipe.h"
#include "core/playlists/LocationResolver.h"
#include "core/playlists/OrderedLookups.h"
#include "core/playlists/PlaylistFormat.h"
#include "platform/system/PathParts.h"
#include "platform/system/WholeFile.h"

namespace trekvoz {

namespace {

// Look-ups scale with threads up to a few; beyond that the window's own thread, which adds
// the entries, is the one that waits.
unsigned LookupThreads() {
    constexpr unsigned kMost = 4;
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1, 1u, kMost);
}

}  // namespace

std::string ResolveTrackPath(const std::string& line, const std::string& playlistPath) {
    playlists::PlaylistEntry entry;
    entry.location = line;
    playlists::Resolution resolution =
        playlists::LocationResolver(playlistPath).Resolve(entry, playlists::LocationForm::M3uLine);
    return resolution.path ? std::move(*resolution.path) : std::string(kUnresolved);
}

platform::Expected<PlaylistBytes, PlaylistRefusal> ReadPlaylistBytes(const std::string& path) {
    auto bytes = platform::ReadWholeFile(path, platform::kPlaylistBound);
    if (!bytes.ok()) {
        if (bytes.error() == platform::ReadRefusal::TooLarge) return PlaylistRefusal::TooLarge;
        return PlaylistBytes{path, {}};
    }
    const std::optional<playlists::PlaylistFormat> format =
        playlists::ChoosePlaylistFormat(*bytes, platform::Extension(path));
    if (!format) return PlaylistRefusal::NotAPlaylist;
    return PlaylistBytes{path, std::move(*bytes), *format};
}

void ReadPlaylistEntries(TrackList& list, const std::string& playlistPath,
                         const platform::NumberFormat& numbers) {
    const auto playlist = ReadPlaylistBytes(playlistPath);
    if (playlist.ok()) ReadPlaylistEntries(list, *playlist, numbers);
}

void ReadPlaylistEntries(TrackList& list, const PlaylistBytes& playlist,
                         const platform::NumberFormat& numbers) {
    const std::string_view extension = platform::Extension(playlist.path);
    const playlists::LocationForm form = playlists::LocationFormOf(playlist.format);
    const auto append = [&](playlists::PlaylistEntry& entry, playlists::Resolution resolution) {
        // The title is read the way the location that named the file was.
        TrackDetails details;
        details.title = std::move(resolution.western ? entry.westernTitle : entry.title);
        details.lengthSeconds = entry.lengthSeconds;
        details.missing = resolution.reason;
        details.lookedUp = std::move(resolution.lookedUp);
        if (resolution.path)
            AddTrackFile(list, *resolution.path, resolution.sizeBytes, numbers, std::move(details));
        else
            AddMissingEntry(list, entry.location, std::move(details));
    };

    // The parser reads on a thread of its own while the files are looked up on others: a
    // large XML playlist takes as long to parse as its files take to look up one by one.
    playlists::EntryPipe pipe;
    std::optional<std::jthread> parser;
    try {
        parser.emplace([&] {
            playlists::ParsePlaylist(playlist.format, playlist.bytes, extension, pipe);
            pipe.Close();
        });
    } catch (const std::system_error&) {
        // No thread to be had: parse first, then look up.
        playlists::LocationResolver resolver(playlist.path);
        playlists::EntryList entries;
        playlists::ParsePlaylist(playlist.format, playlist.bytes, extension, entries);
        for (playlists::PlaylistEntry& entry : entries.entries)
            append(entry, resolver.Resolve(entry, form));
        return;
    }
    // However this side ends, the parser must not wait for it; it is joined after.
    struct AbandonOnExit {
        playlists::EntryPipe& pipe;
        ~AbandonOnExit() { pipe.Abandon(); }
    } const abandon{pipe};
    playlists::OrderedLookups lookups(pipe, playlist.path, form, LookupThreads());
    for (auto batch = lookups.NextBatch(); !batch.empty(); batch = lookups.NextBatch())
        for (playlists::LookedUpEntry& looked : batch)
            append(looked.entry, std::move(looked.resolution));
}

}  // namespace trekvoz
