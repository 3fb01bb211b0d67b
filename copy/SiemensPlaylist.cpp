#include "copy/SiemensPlaylist.h"

namespace trekvoz {
// Placeholder until the writer lands.
bool WriteSiemensPlaylist(TrackList&, bool, const std::string&, const std::string&,
                          const std::string&, NamingOptions, platform::Dialogs&) {
    return false;
}
}  // namespace trekvoz
