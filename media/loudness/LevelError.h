#pragma once

#include <string>
#include <utility>

#include "platform/system/Expected.h"

namespace trekvoz::media::loudness {

// Why a song's loudness is not levelled. The song is then written as it is.
enum class LevelCause {
    Silent,        // nothing in it reaches the measure's gate
    Undecodable,   // its sound can't be decoded (`detail` says why, in Russian)
    Stopped,       // the user's stop
    NotMp3,        // no MPEG audio frame where its audio starts
    NotLayerIII,   // MPEG audio, but Layer I or II
    FreeFormat,    // Layer III without a bit rate in its headers
    DamagedFrame,  // a frame that breaks the chain, fails its CRC, or changed since it was read
    Unreadable,    // the file can't be read, or ends before its audio does (`error`: the errno)
};

struct LevelError {
    LevelError(LevelCause why = LevelCause::DamagedFrame, std::string what = {},
               int errorNumber = 0)
        : cause(why), detail(std::move(what)), error(errorNumber) {}

    LevelCause cause;
    std::string detail;
    int error;
};

template <typename T>
using LevelExpected = platform::Expected<T, LevelError>;

// The report's line for a song written as it is, in Russian: «громкость не выровнена: …».
std::string NotLevelledLine(const LevelError& error);

}  // namespace trekvoz::media::loudness
