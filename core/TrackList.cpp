#include "core/TrackList.h"

namespace trekvoz {
// Placeholder until the track list lands.
double SizeInMegabytes(std::uint64_t) {
    return 0;
}
void AddTrackFile(TrackList&, const std::string&, char) {}
void AddTrackFile(TrackList&, const std::string&, std::uint64_t, char) {}
void AddMissingEntry(TrackList&, const std::string&) {}
void ClearTrackQueues(TrackList& list) {
    list.NameQueue.Clear();
    list.SizeQueue.Clear();
    list.SourceQueue.Clear();
}
bool PassesMp3Filter(std::string_view, bool) {
    return true;
}
}  // namespace trekvoz
