#pragma once

#include <stop_token>
#include <string>

#include "media/convert/ConvertError.h"
#include "media/convert/SongTags.h"

namespace trekvoz::convert {

class SourceReader;

// What a look at a song tells, from its headers.
struct AudioFacts {
    std::string container;  // FFmpeg's name of the format, e.g. "flac", "ogg", "mp3"
    std::string codec;      // of the audio stream, e.g. "flac", "opus", "mp3"
    bool isMp3 = false;     // read by the MP3 demuxer and MPEG Layer III: copied as it is
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;            // the length, 0 when nothing tells it
    bool lengthEstimated = false;  // guessed by FFmpeg from the bit rate
    SongTags tags;
};

// Looks at a song without decoding it, unless nothing but decoding tells its length. The stop
// cuts a blocked open or read.
ConvertExpected<AudioFacts> ProbeSong(const std::string& path, std::stop_token stop = {});

// The facts of an opened song.
AudioFacts FactsOf(const SourceReader& reader);

}  // namespace trekvoz::convert
