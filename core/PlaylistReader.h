#pragma once

#include <string>
#include <string_view>

#include "core/TrackList.h"

namespace trekvoz {

// What ResolveTrackPath yields for a line with no file behind it.
inline constexpr std::string_view kUnresolved = "Error";

// The full path of the existing file that a playlist line names, or kUnresolved.
std::string ResolveTrackPath(const std::string& line, const std::string& playlistPath);

// Reads the playlist and appends one entry for every line that names a file, found or
// missing. A playlist that can't be read appends nothing.
void ReadPlaylistEntries(TrackList& list, const std::string& playlistPath, char decimalSeparator);

}  // namespace trekvoz
