// A song's tags read, written for the player and laid out again, from memory, on any bytes.
#include <taglib/tbytevectorstream.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/Check.h"
#include "media/tags/OnStream.h"
#include "media/tags/PlayerTag.h"
#include "platform/text/Utf8.h"

namespace {

using namespace trekvoz;

void CheckTexts(const media::TagValues& tags) {
    for (const std::string* text : {&tags.title, &tags.artist, &tags.albumArtist, &tags.album,
                                    &tags.genre, &tags.composer, &tags.comment, &tags.lyrics})
        fuzz::Check(platform::IsValidUtf8(*text));
    for (const media::UserText& text : tags.userTexts)
        fuzz::Check(platform::IsValidUtf8(text.description) && platform::IsValidUtf8(text.value));
}

// The audio lies inside the file, and a layout equals its source only by its own bytes.
void CheckLayout(const media::TagExpected<media::TaggedMp3>& layout, std::size_t size) {
    if (!layout.ok()) return;
    fuzz::Check(layout->audioLength > 0 && layout->audioOffset + layout->audioLength <= size);
    fuzz::Check(!layout->sameAsSource || layout->OutputSize() == size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TagLib::ByteVector bytes(reinterpret_cast<const char*>(data),
                                   static_cast<unsigned>(size));
    TagLib::ByteVectorStream song(bytes);
    const media::TagExpected<media::TagValues> tags = media::ReadTags(song);
    if (tags.ok()) {
        CheckTexts(*tags);
        const std::string head = media::RenderPlayerTag(*tags);
        fuzz::Check(head.compare(0, 5, std::string("ID3\x03\x00", 5)) == 0);
        fuzz::Check(media::RenderId3v1(*tags).size() == 128);
        // What was written reads back.
        const TagLib::ByteVector written(head.data(), static_cast<unsigned>(head.size()));
        TagLib::ByteVectorStream again(written);
        (void)media::ReadTags(again);
    }
    TagLib::ByteVectorStream kept(bytes);
    CheckLayout(media::LayOutWithoutReplayGain(kept), size);
    TagLib::ByteVectorStream tagged(bytes);
    CheckLayout(media::LayOutTaggedMp3(tagged, "", ""), size);
    return 0;
}
