#pragma once

#include <string>
#include <utility>

#include "platform/system/Expected.h"

namespace trekvoz::convert {

// Why a song could not be looked at or converted.
enum class ConvertCause {
    UnknownFormat,     // nothing FFmpeg reads
    NoAudio,           // read, but no audio stream it can decode
    Damaged,           // too much of the audio could not be decoded
    Protected,         // not one of the first packets decodes: encrypted, or as good as
    SourceUnreadable,  // the file can't be opened or read (`error` holds the errno)
    NotRegularFile,    // a folder, a device, a FIFO or a socket where the song was
    StagingFailed,     // the staging file in the cache folder can't be made or written
    Stopped,           // the user's stop
};

struct ConvertError {
    ConvertError(ConvertCause why = ConvertCause::UnknownFormat, int errorNumber = 0,
                 std::string cacheFolder = {})
        : cause(why), error(errorNumber), folder(std::move(cacheFolder)) {}

    ConvertCause cause;
    int error;           // the errno behind it, where there is one
    std::string folder;  // the cache folder, for a staging failure
    std::string log;     // what FFmpeg said meanwhile, for whoever looks deeper
};

template <typename T>
using ConvertExpected = platform::Expected<T, ConvertError>;

// The song's cause for the user, in Russian; never FFmpeg's own words.
std::string CauseText(const ConvertError& error);

}  // namespace trekvoz::convert
