#pragma once

#include <string>
#include <string_view>

#include "core/TrackList.h"
#include "core/playlists/PlaylistFormat.h"
#include "platform/system/Expected.h"

namespace trekvoz {

// What ResolveTrackPath yields for a line with no file behind it.
inline constexpr std::string_view kUnresolved = "Error";

// The program's named one-line lookup, kept with its marker; the reader asks the resolver itself.
// The file that one playlist line names (see playlists::LocationResolver), or kUnresolved.
std::string ResolveTrackPath(const std::string& line, const std::string& playlistPath);

// Why a chosen file is not read as a playlist.
enum class PlaylistRefusal {
    TooLarge,      // over platform::kPlaylistBound
    NotAPlaylist,  // no parser takes its content for a playlist (ChoosePlaylistFormat)
};

// A playlist's bytes and the format they are read in.
struct PlaylistBytes {
    std::string path;
    std::string bytes;
    playlists::PlaylistFormat format = playlists::PlaylistFormat::M3u;
};

// Reads the playlist at `path` and tells its format. A file that can't be read (gone, a
// folder, a pipe, no permission) has no bytes and lists nothing.
platform::Expected<PlaylistBytes, PlaylistRefusal> ReadPlaylistBytes(const std::string& path);

// Appends one entry for each location the playlist lists, found or missing, read with the
// parser of its format (M3U, M3U8, PLS, XSPF, WPL or ASX), with the title and length the
// playlist gives and, for a missing one, why it is missing.
void ReadPlaylistEntries(TrackList& list, const PlaylistBytes& playlist,
                         const platform::NumberFormat& numbers);
// The same for the playlist at `playlistPath`; a refused one appends nothing.
void ReadPlaylistEntries(TrackList& list, const std::string& playlistPath,
                         const platform::NumberFormat& numbers);

}  // namespace trekvoz
