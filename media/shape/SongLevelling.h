#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "media/convert/ConvertToMp3.h"
#include "media/loudness/LevelError.h"
#include "media/loudness/Loudness.h"
#include "media/loudness/Mp3Levelling.h"
#include "media/shape/ShapeDecision.h"
#include "media/shape/ShapeOptions.h"

namespace trekvoz::media {

// A source's measured loudness as the caller keeps it between runs (in the card's record), by
// the source's size and modification time: while they are the same, nothing is measured again.
struct KeptLoudness {
    std::int64_t sourceBytes = 0;
    std::int64_t sourceModifiedNs = 0;
    loudness::Loudness loudness{};

    bool operator==(const KeptLoudness&) const = default;
};

// The loudness of the song open at `fd` (at `path`): `kept` when it was measured on the source
// as it is now, else measured (MeasureSong: a decode, on the calling thread, which the caller
// chooses: the encoder pool's).
loudness::LevelExpected<KeptLoudness> LoudnessOf(int fd, const std::string& path,
                                                 const std::optional<KeptLoudness>& kept,
                                                 const std::stop_token& stop = {});

// What levelling a tagged MP3 needs before its first byte is written: its loudness and the
// steps its frames take. A failure but a stop means the song is made without levelling
// (SongShaper::Unlevelled) and the report says why (NotLevelledLine).
struct LevelledMp3 {
    KeptLoudness loudness;
    loudness::Mp3Levelling levelling;
};
loudness::LevelExpected<LevelledMp3> PlanLevelledMp3(int fd, const std::string& path,
                                                     const TaggedMp3& layout,
                                                     const std::optional<KeptLoudness>& kept,
                                                     const std::stop_token& stop = {});

// How the converter makes the song `decision` converts: its bit rate and rate, no tag of its
// own (the stream puts the decision's around its frames), and, for a levelled song, the gain of
// `loudness` on the decoded samples.
convert::ConvertOptions ConversionOptions(const ShapeDecision& decision,
                                          const ShapeOptions& options,
                                          const std::optional<loudness::Loudness>& loudness,
                                          std::string stagingFolder);

}  // namespace trekvoz::media
