#pragma once

#include <stop_token>

#include "media/mp3/Mp3Frame.h"
#include "platform/system/Expected.h"

namespace trekvoz::media {

// What an MP3's frames say of its sound: what a player's limits are held against.
struct Mp3Stream {
    MpegVersion version = MpegVersion::One;
    int rate = 0;  // Hz: 32,000 to 48,000 in MPEG-1, half that in MPEG-2, a quarter in 2.5
    // The average bit rate in whole kbit/s, rounded; 0 for free format, whose headers give none.
    int averageKbps = 0;

    bool operator==(const Mp3Stream&) const = default;
};

enum class Mp3StreamCause {
    NotMp3,      // no Layer III frame where the audio starts
    Unreadable,  // a read failed
    Stopped,     // the caller's stop
};

struct Mp3StreamError {
    Mp3StreamCause cause = Mp3StreamCause::NotMp3;
    int error = 0;  // the errno of a failed read
};

template <typename T>
using Mp3StreamExpected = platform::Expected<T, Mp3StreamError>;

// Reads the stream of the MP3 open at `fd` (with pread: the offset stays): its first frame
// after an ID3v2 tag (the tag's size read from its header), and the average bit rate from
// its Xing or VBRI header, else from a walk over its frames in stretches, to the first bytes
// that are no frame of the same stream (its tags at the end). `stop` is tested between them.
Mp3StreamExpected<Mp3Stream> ReadMp3Stream(int fd, const std::stop_token& stop = {});

}  // namespace trekvoz::media
