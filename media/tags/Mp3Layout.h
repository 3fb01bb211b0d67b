#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "media/tags/TagError.h"

namespace trekvoz::media {

// What a tagged copy of an MP3 writes: `head`, then the source's audio byte for byte, then
// `tail`. The audio runs from the first MPEG frame to the file's end less its APE tag and its
// ID3v1 tag; whatever tags the source had around it are replaced.
struct TaggedMp3 {
    std::string head;               // the ID3v2 tag
    std::uint64_t audioOffset = 0;  // in the source
    std::uint64_t audioLength = 0;
    std::string tail;           // the ID3v1 tag (and an APE tag kept from the source)
    bool sameAsSource = false;  // the output would be the source itself: copy it as it is

    std::uint64_t OutputSize() const { return head.size() + audioLength + tail.size(); }
};

// The layout of a copy of the MP3 open at `fd` with a new head and tail (RenderPlayerTag,
// RenderId3v1 or nothing). The descriptor's offset moves.
TagExpected<TaggedMp3> LayOutTaggedMp3(int fd, std::string head, std::string tail);

// The layout of a copy that keeps the source's own tags as they are, their versions too, less
// the ReplayGain values (TXXX REPLAYGAIN_* and RVA2 frames, REPLAYGAIN_* APE items), which no
// longer describe a song whose level was changed. A tag with nothing to drop is kept byte for
// byte; one with something is rendered again by TagLib (ID3v2.2 as 2.3, which TagLib writes
// in its place).
TagExpected<TaggedMp3> LayOutWithoutReplayGain(int fd);

// Takes the next bytes of the output; false to stop.
using ByteSink = std::function<bool(std::string_view bytes)>;

// Streams the output of `layout` into `sink`, reading the source's audio from `fd` (with
// pread: the offset stays) in pieces of kStreamPiece bytes at most. The bytes written, which
// are layout.OutputSize(); SourceChanged when the source ends early, Stopped when the sink
// took no more.
TagExpected<std::uint64_t> StreamTaggedMp3(int fd, const TaggedMp3& layout, const ByteSink& sink);

inline constexpr std::size_t kStreamPiece = 256 * 1024;

}  // namespace trekvoz::media
