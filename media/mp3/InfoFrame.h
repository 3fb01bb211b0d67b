#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "media/mp3/Mp3Frame.h"

namespace trekvoz::media {

// The frame an encoder puts first to tell the song's length and seek table (Xing, Info or
// VBRI): it carries no sound. LAME (and FFmpeg after it) extends the Xing one with a tag of
// its own, which keeps a CRC of the music and one of itself.
struct InfoFrame {
    std::optional<std::size_t> lameTag;  // where LAME's tag starts in the frame
    // What the header counts, where it does: the frames of sound, and the stream's bytes.
    std::optional<std::uint32_t> frames;
    std::optional<std::uint32_t> bytes;
};

// The Info frame `frame` is, if it is one; `frame` holds the whole frame.
std::optional<InfoFrame> FindInfoFrame(std::span<const std::uint8_t> frame,
                                       const Mp3Header& header);

}  // namespace trekvoz::media
