#pragma once

#include <stop_token>
#include <string>

#include "media/loudness/LevelError.h"
#include "media/loudness/Loudness.h"

namespace trekvoz::media::loudness {

// Measures how loud the song at `path` plays: decoded with FFmpeg's libraries and measured
// with libebur128, in the channels a player gets from it (a mono song as one channel on two
// speakers; more than two channels mixed down to stereo). Fails for a song that is silent, that
// can't be decoded, or when `stop` is requested, which is tested between blocks.
LevelExpected<Loudness> MeasureSong(const std::string& path, const std::stop_token& stop = {});

}  // namespace trekvoz::media::loudness
