#pragma once

#include <string>
#include <utility>

#include "platform/system/Expected.h"

namespace trekvoz::media {

// Why a song that has a picture gets no cover.
enum class CoverCause {
    Undecodable,  // neither a JPEG nor a PNG that FFmpeg decodes: damaged, or another format
    TooLarge,     // the folder's picture file is larger than any cover (kPictureBytes)
    Unreadable,   // the folder's picture file can't be read
    NotShrunk,    // decoded, but FFmpeg could not scale or encode it (out of memory)
};

struct CoverError {
    CoverError(CoverCause why = CoverCause::Undecodable, std::string pictureFile = {})
        : cause(why), file(std::move(pictureFile)) {}

    CoverCause cause;
    std::string file;  // the folder's picture file; empty for the song's own picture
};

template <typename T>
using CoverExpected = platform::Expected<T, CoverError>;

// The cause for the user, in Russian.
std::string CauseText(const CoverError& error);

}  // namespace trekvoz::media
