#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/TrackList.h"
#include "core/playlists/PlaylistEntry.h"
#include "platform/system/FileSystem.h"

namespace trekvoz::playlists {

// Where a location leads: a file on disk, or why none.
struct Resolution {
    std::optional<std::string> path;  // the file found, as built from the location
    std::uint64_t sizeBytes = 0;
    MissingReason reason = MissingReason::None;  // when no file was found
    std::string lookedUp;                        // the path looked up, when there was one
    bool western = false;  // the file was found through the location's Windows-1252 reading
};

// Turns the locations of one playlist into paths on disk, with one stat for a location that
// names a file. Paths follow Windows rules ("\" read as "/"): a drive-letter path ("C:\...")
// and one starting with "\" are taken on the playlist's own volume, one starting with "/" as
// it stands, any other relative to the playlist's folder; "." and ".." are folded and letter
// case is ignored where the exact name is absent. A "file:" URL (empty host or "localhost",
// percent-decoded as UTF-8) leads to the path it holds, which follows the same rules; any
// other scheme is a stream. An M3U line that names no file as written is looked up once more
// percent-decoded ("%2F" is a "/" then), when it holds escapes that decode to UTF-8.
class LocationResolver final {
  public:
    explicit LocationResolver(const std::string& playlistPath);

    // The entry's location as read, then without leading and trailing blanks, then the same
    // for its Windows-1252 reading, then, for an M3U line, each of those percent-decoded: the
    // first file found counts. Otherwise the reason is the one of the location without blanks.
    Resolution Resolve(const PlaylistEntry& entry, LocationForm form);

  private:
    Resolution ResolveText(std::string_view location, LocationForm form);
    // A location taken as a path, its %XX escapes decoded; a URL is not.
    Resolution ResolveDecoded(std::string_view location);
    Resolution ResolvePath(std::string_view path);
    std::string OnVolume(std::string_view rest);
    // The playlist's own path made absolute, the base of its relative URIs.
    const std::string& AbsolutePlaylistPath();

    std::string playlistPath_;
    std::string folder_;
    std::optional<std::string> volumeRoot_;            // looked up when a location needs it
    std::optional<std::string> absolutePlaylistPath_;  // the same
    platform::PathResolver files_;
};

}  // namespace trekvoz::playlists
