#pragma once

namespace trekvoz::media::loudness {

// How loud a song plays: its EBU R128 integrated loudness, and the highest peak a player's
// reconstruction of its samples reaches.
struct Loudness {
    double lufs = 0;        // integrated loudness, LUFS
    double truePeakDb = 0;  // dBTP: 0 is full scale

    bool operator==(const Loudness&) const = default;
};

// ReplayGain 2's reference loudness.
inline constexpr double kTargetLufs = -18;

}  // namespace trekvoz::media::loudness
