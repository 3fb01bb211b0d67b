#pragma once

#include "media/tags/TagError.h"
#include "media/tags/TagValues.h"

namespace trekvoz::media {

// The tags of the song open at `fd` (opened by the caller, for reading), read with TagLib: ID3v2
// (2.2 to 2.4), ID3v1 and APE in MP3, Vorbis comments in FLAC, Ogg Vorbis and Opus, MP4 atoms,
// ASF, ID3v2 and INFO in WAV, APE in Monkey's Audio. Where a file holds several, the first
// gives each field and the others fill what it lacks (ID3v2, APE, then ID3v1). Latin-1 texts
// written in another code page are mended (MendLatin1Texts). NoTagType for a type TagLib has no
// tags for (raw ADTS AAC): its tags are FFmpeg's to read. The descriptor's offset moves.
TagExpected<TagValues> ReadSongTags(int fd);

}  // namespace trekvoz::media
