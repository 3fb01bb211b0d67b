#pragma once

#include <optional>
#include <string>

#include "media/convert/AudioProbe.h"
#include "media/shape/ShapeDecision.h"
#include "media/shape/ShapedStream.h"
#include "media/shape/SongLevelling.h"
#include "media/shape/SongShaper.h"

namespace trekvoz::testing {

// The look the converter takes at a song before the run; none for a song it can't look at.
convert::AudioFacts LookAtSong(const std::string& path);

// Every byte of `stream`, read into a buffer of an odd size as a writer's own would be.
std::string ReadWhole(media::ShapedStream& stream);

// What the run makes of a song that `decision` is for, on the card.
struct MadeSong {
    std::string bytes;
    std::optional<media::KeptLoudness> loudness;  // of a levelled song's source
    std::optional<std::string> notLevelled;       // the report's line, when levelling failed
    std::uint64_t streamSize = 0;                 // what the stream said it would hand out
    int steps = 0;                                // of a levelled MP3's global_gain
};

// Makes the song at `path` as the copy run will: a conversion into a staging file in `staging`,
// the levelling measured and planned (`kept` when measured before), the stream read whole.
MadeSong MakeSong(const media::SongShaper& shaper, const media::ShapeDecision& decision,
                  const std::string& path, const std::string& staging,
                  const std::optional<media::KeptLoudness>& kept = std::nullopt);

}  // namespace trekvoz::testing
