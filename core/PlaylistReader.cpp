#include "core/PlaylistReader.h"

namespace trekvoz {
// Placeholder until the reader lands.
std::string ResolveTrackPath(const std::string&, const std::string&) {
    return std::string(kUnresolved);
}
void ReadPlaylistEntries(TrackList&, const std::string&, char) {}
}  // namespace trekvoz
