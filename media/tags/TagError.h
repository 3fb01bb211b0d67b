#pragma once

#include <string>

#include "platform/system/Expected.h"

namespace trekvoz::media {

// Why a song's tags could not be read, or a tagged song not written.
enum class TagCause {
    NoTagType,      // a type of file TagLib has no tags for (raw ADTS AAC): FFmpeg's metadata then
    Unreadable,     // the file can't be read (`error` holds the errno)
    DamagedFile,    // TagLib knows the type, but the file isn't one
    CutTag,         // the ID3v2 tag runs past the file's end
    DamagedTag,     // the ID3v2 tag holds nothing TagLib can read
    NoMpegAudio,    // no MPEG audio frame after the tags
    SourceChanged,  // the file is shorter than when it was looked at
    Stopped,        // the sink took no more
};

struct TagError {
    TagCause cause = TagCause::DamagedFile;
    int error = 0;  // the errno behind it, where there is one
};

template <typename T>
using TagExpected = platform::Expected<T, TagError>;

// The cause for the user, in Russian.
std::string CauseText(const TagError& error);

// The report's line for a song copied as it is because its tags can't be read, in Russian:
// «теги не прочитаны: …».
std::string NotReadLine(const TagError& error);

}  // namespace trekvoz::media
