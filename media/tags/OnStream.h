#pragma once

// The library's work over a TagLib stream: what the functions that take a descriptor call, and
// what the fuzz target feeds from memory. TagLib's side of media/tags: included by the folder's
// own sources (and its fuzz target) only.

#include <taglib/tfile.h>
#include <taglib/tiostream.h>

#include <memory>
#include <string>

#include "media/tags/Mp3Layout.h"
#include "media/tags/TagError.h"
#include "media/tags/TagValues.h"

namespace trekvoz::media {

// TagLib 1.13 fills some of its tables on first use, unguarded: they are filled here, once,
// before any thread of ours reads a tag. Called by everything below that opens a TagLib file.
void PrepareTagLib();

// A TagLib stream over a duplicate of `fd`, since TagLib's FileStream closes what it is given.
// The duplicate shares the file's offset, which TagLib moves.
TagExpected<std::unique_ptr<TagLib::IOStream>> StreamOver(int fd);

// What `work` makes of a TagLib stream over `fd`, or why there is no stream.
template <typename Work>
auto OverDescriptor(int fd, Work work) {
    TagExpected<std::unique_ptr<TagLib::IOStream>> stream = StreamOver(fd);
    using Result = decltype(work(**stream));
    if (!stream.ok()) return Result(stream.error());
    return work(**stream);
}

// The file of the first type whose signature the stream holds, of the types the program plays;
// none for a type without tags that TagLib reads (raw ADTS AAC among them).
std::unique_ptr<TagLib::File> OpenTagLibFile(TagLib::IOStream& stream);

// Whether the stream starts with an ID3v2 tag that runs past its end: TagLib then finds no
// type, or no audio, behind it.
bool StartsWithCutId3v2(TagLib::IOStream& stream);

TagExpected<TagValues> ReadTags(TagLib::IOStream& stream);
TagExpected<TaggedMp3> LayOutTaggedMp3(TagLib::IOStream& stream, std::string head,
                                       std::string tail);
TagExpected<TaggedMp3> LayOutWithoutReplayGain(TagLib::IOStream& stream);

}  // namespace trekvoz::media
