#pragma once

#include <string>
#include <string_view>

#include "core/TrackList.h"

namespace trekvoz {

// What ResolveTrackPath yields for a line with no file behind it.
inline constexpr std::string_view kUnresolved = "Error";

// The program's named one-line lookup, kept with its marker; the reader asks the resolver itself.
// The file that one playlist line names (see playlists::LocationResolver), or kUnresolved.
std::string ResolveTrackPath(const std::string& line, const std::string& playlistPath);

// Reads the playlist with the parser of its format (M3U, M3U8, PLS, XSPF, WPL or ASX) and
// appends one entry for each location it lists, found or missing, with the title and length
// the playlist gives and, for a missing one, why it is missing. A playlist that can't be read
// appends nothing.
void ReadPlaylistEntries(TrackList& list, const std::string& playlistPath,
                         const platform::NumberFormat& numbers);

}  // namespace trekvoz
