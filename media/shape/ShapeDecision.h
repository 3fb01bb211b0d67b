#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "media/cover/CoverError.h"
#include "media/shape/SongMaking.h"
#include "media/tags/Mp3Layout.h"
#include "media/tags/TagError.h"

namespace trekvoz::media {

// How one song is made for the card, decided before the run from its tags and headers.
struct ShapeDecision {
    SongMaking making = SongMaking::AsItIs;
    // Tagged: the new head and tail and the source's audio range between them. Converted: the
    // head and tail the converter's frames go between; their range is the staging file's,
    // known once it is made (AroundConversion).
    TaggedMp3 layout{};
    int kbps = 0;            // of a conversion
    bool resampled = false;  // a conversion to 44.1 kHz from another rate
    bool levelled = false;   // levelling is a step of the making
    // What goes to the card: exact for a song copied or tagged; for a conversion, its tags
    // exact and its frames as the converter's estimate has them.
    std::uint64_t bytes = 0;
    // Of the settings that shaped the song, for the card's record (ShapingFingerprint).
    std::string fingerprint{};
    // Why the song's tags were not read: an MP3 is then copied as it is, a conversion gets
    // the six tags FFmpeg reads. The report says so (NotReadLine).
    std::optional<TagError> tagsNotRead{};
    // Why the song gets no cover although it has a picture.
    std::optional<CoverError> coverFailed{};
};

}  // namespace trekvoz::media
