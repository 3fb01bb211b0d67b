#include "core/PlaylistReader.h"

#include <optional>

#include "core/playlists/LocationResolver.h"
#include "core/playlists/PlaylistFormat.h"
#include "platform/system/PathParts.h"
#include "platform/system/TextFile.h"

namespace trekvoz {

std::string ResolveTrackPath(const std::string& line, const std::string& playlistPath) {
    playlists::PlaylistEntry entry;
    entry.location = line;
    playlists::Resolution resolution = playlists::LocationResolver(playlistPath)
                                           .Resolve(entry, playlists::LocationForm::PathOrUrl);
    return resolution.path ? std::move(*resolution.path) : std::string(kUnresolved);
}

void ReadPlaylistEntries(TrackList& list, const std::string& playlistPath, char decimalSeparator) {
    const std::optional<std::string> bytes = platform::ReadFileBytes(playlistPath);
    if (!bytes) return;
    const playlists::ParsedPlaylist parsed =
        playlists::ParsePlaylist(*bytes, platform::Extension(playlistPath));
    playlists::LocationResolver resolver(playlistPath);
    for (const playlists::PlaylistEntry& entry : parsed.entries) {
        playlists::Resolution resolution = resolver.Resolve(entry, parsed.form);
        TrackDetails details{entry.title, entry.lengthSeconds, resolution.reason,
                             std::move(resolution.lookedUp)};
        if (resolution.path)
            AddTrackFile(list, *resolution.path, resolution.sizeBytes, decimalSeparator,
                         std::move(details));
        else
            AddMissingEntry(list, entry.location, std::move(details));
    }
}

}  // namespace trekvoz
