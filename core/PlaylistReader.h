#pragma once

#include <string>
#include <string_view>

#include "core/TrackList.h"

namespace trekvoz {

// What ResolveTrackPath yields for a line with no file behind it.
inline constexpr std::string_view kUnresolved = "Error";

// The path that a playlist line names, built from the line ("\" read as "/"), when a file
// (not a folder) is there; otherwise kUnresolved. A drive-letter line ("C:\...") and a line
// starting with "\" are taken on the playlist's own volume, one starting with "/" as it
// stands, any other relative to the playlist's folder.
std::string ResolveTrackPath(const std::string& line, const std::string& playlistPath);

// Reads the playlist and appends one entry for every line that names a file, found or
// missing: line 1 is dropped, then every other line is, starting with line 2. A playlist
// that can't be read appends nothing.
void ReadPlaylistEntries(TrackList& list, const std::string& playlistPath, char decimalSeparator);

}  // namespace trekvoz
