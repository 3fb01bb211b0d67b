#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "copy/plan/CopyPlan.h"
#include "copy/record/CardRecord.h"
#include "media/convert/ConvertToMp3.h"
#include "media/shape/ShapedSongSource.h"
#include "media/shape/SongLevelling.h"
#include "platform/system/UniqueFd.h"
#include "platform/write/CopyError.h"

namespace trekvoz {

// What the card gets for an item made for the player: the bytes the card writer copies (none:
// the source is copied as it is), and what making them found.
struct MadeForPlayer {
    platform::UniqueFd source;  // the song, read by the bytes (a staging file is its own)
    std::optional<media::ShapedSongSource> bytes;
    std::optional<media::KeptLoudness> loudness;  // the source's, measured or kept, when levelled
    std::optional<std::string> notLevelled;       // the report's line, when not levelled
};

// A tagged MP3 (Tags): its source opened, and levelled where asked by `levelled`, measured and
// planned before (LevellingFeed). A levelling that failed makes it as it would be made without
// (Unlevelled); one stopped gives the copy up.
platform::CopyExpected<MadeForPlayer> MakeTaggedSong(
    const PlanItem& item,
    const std::optional<media::loudness::LevelExpected<media::LevelledMp3>>& levelled,
    const std::stop_token& stop);

// How a conversion shaped for the player is made (its tags left to the stream, a levelled one's
// gain on its samples), and what measuring its loudness found: on the calling thread, the
// encoder's, unless `kept` is its source's loudness as it is now.
struct ShapedConversion {
    convert::ConvertOptions options;
    std::optional<media::KeptLoudness> loudness;
    std::optional<std::string> notLevelled;
};
ShapedConversion ConversionFor(const PlanItem& item, const convert::ConvertOptions& base,
                               const std::optional<media::KeptLoudness>& kept,
                               const std::stop_token& stop);

// A conversion shaped for the player: its decision's tags around the staging file's frames.
MadeForPlayer AroundConvertedSong(const PlanItem& item, const convert::ConvertedSong& song,
                                  const std::stop_token& stop);

// The loudness the card's record kept for the item's source as it is now: the record's entry
// for the item's target, made from the same source of the same size and time.
std::optional<media::KeptLoudness> KeptLoudnessOf(const CardRecord& record, const PlanItem& item);

}  // namespace trekvoz
