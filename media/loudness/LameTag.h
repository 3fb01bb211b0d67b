#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "media/loudness/Mp3Frame.h"

namespace trekvoz::media::loudness {

// The frame an encoder puts first to tell the song's length and seek table (Xing, Info or
// VBRI): it carries no sound. LAME (and FFmpeg after it) extends the Xing one with a tag of
// its own, which keeps a CRC of the music and one of itself.
struct InfoFrame {
    std::optional<std::size_t> lameTag;  // where LAME's tag starts in the frame
};

// The Info frame `frame` is, if it is one; `frame` holds the whole frame.
std::optional<InfoFrame> FindInfoFrame(std::span<const std::uint8_t> frame,
                                       const Mp3Header& header);

// For a levelled song: zeroes the tag's ReplayGain fields (peak, radio and audiophile gain),
// which no longer describe it, stores `musicCrc` when given, and recomputes the tag's CRC.
void RewriteLameTag(std::span<std::uint8_t> frame, std::size_t lameTag,
                    std::optional<std::uint16_t> musicCrc);

}  // namespace trekvoz::media::loudness
