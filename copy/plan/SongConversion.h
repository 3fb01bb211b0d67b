#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "media/convert/ConvertToMp3.h"
#include "media/convert/SongLooks.h"

namespace trekvoz {

// A run that converts what the player can't play: the quality, and what the looks said.
struct Conversion {
    int kbps = convert::kDefaultQuality;
    // The look at a source as it is now, once there has been one (SongLooks::Find).
    std::function<std::optional<convert::SongLooks::Look>(const std::string& source)> look;
};

// What conversion makes of one listed song.
struct SongDecision {
    bool convert = false;     // it becomes an MP3 on the way to the card
    std::string name;         // the name the naming steps start from
    std::uint64_t bytes = 0;  // what the card gets: the source's size, or the estimate
    bool pending = false;     // not looked at yet: the estimate is still to come
};

// An MP3 by content is copied as it is, under a name ending in ".mp3"; everything else is
// converted under its base name with ".mp3", at the size the estimate gives.
SongDecision DecideSong(const std::string& name, std::uint64_t size,
                        const std::optional<convert::SongLooks::Look>& look, int kbps);

}  // namespace trekvoz
