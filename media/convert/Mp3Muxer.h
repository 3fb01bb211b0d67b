#pragma once

#include "media/convert/Ffmpeg.h"
#include "media/convert/SongTags.h"

namespace trekvoz::convert {

// An MP3 muxer over `io` with one audio stream: the six tags as ID3v2.3 (UTF-16 with a
// byte-order mark where a value isn't ASCII), or no tag at all without `tags`; no ID3v1, the
// LAME/Xing frame where `io` can seek. Null when FFmpeg can't make one.
ff::Output MakeMp3Muxer(const std::optional<SongTags>& tags, AVIOContext* io);

// Writes the header: the ID3v2 tag `withTag`, and the LAME/Xing frame's place on a seekable
// output.
int WriteMp3Header(AVFormatContext& muxer, bool withTag);

// The bytes of the ID3v2 tag the muxer writes for these tags at this rate.
std::int64_t Id3TagBytes(const SongTags& tags, int rate, int channels, int kbps);

}  // namespace trekvoz::convert
