#pragma once

#include <taglib/id3v2tag.h>
#include <taglib/tstring.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "media/tags/Mp3Layout.h"
#include "media/tags/TagValues.h"
#include "platform/system/UniqueFd.h"

namespace trekvoz::testing {

// A second of noise as MP3 audio, as FFmpeg's LAME encoder writes it (its Info frame first),
// without any tag; made once per test program.
const std::string& PlainMp3Audio();

// An ID3v2 tag as a tagger writes one, rendered by TagLib.
class Id3v2Builder final {
  public:
    Id3v2Builder& Text(const char* id, const std::string& utf8,
                       TagLib::String::Type encoding = TagLib::String::UTF8);
    // Bytes in a frame marked Latin-1, whatever they are: an old Windows tagger's.
    Id3v2Builder& Latin1Bytes(const char* id, const std::string& bytes);
    Id3v2Builder& Latin1Comment(const std::string& bytes);
    Id3v2Builder& Latin1UserText(const std::string& description, const std::string& bytes);
    Id3v2Builder& List(const char* id, const std::vector<std::string>& utf8);
    Id3v2Builder& UserText(const std::string& description, const std::string& value);
    Id3v2Builder& Comment(const std::string& utf8);
    Id3v2Builder& Lyrics(const std::string& utf8);
    Id3v2Builder& Picture(int type, const std::string& bytes);
    Id3v2Builder& Frame(std::unique_ptr<TagLib::ID3v2::Frame> frame);

    std::string Render(TagLib::ID3v2::Version version) const;

  private:
    TagLib::ID3v2::Tag tag_;
};

// An ID3v2.2 tag, which TagLib reads but doesn't write, of frames given as their three-letter
// ids and their bytes.
std::string Id3v22Bytes(const std::vector<std::pair<std::string, std::string>>& frames);

// An ID3v1.1 tag of the given bytes (Windows-1251 as old players read it).
std::string Id3v1Bytes(const std::string& title, const std::string& artist,
                       const std::string& album, unsigned year, unsigned track, unsigned genre);

// An APEv2 tag, header and footer, of UTF-8 items.
std::string ApeBytes(const std::vector<std::pair<std::string, std::string>>& items);

// A JPEG-looking picture of `size` bytes, different for each seed: the noise FFmpeg's song
// writer attaches as a cover, with the seed 7 it takes.
std::string PictureBytes(std::size_t size, std::uint32_t seed);

// Opened the way the program opens a source before handing it over.
platform::UniqueFd OpenToRead(const std::string& path);

// The tags of the song at `path`, with a test failure when they can't be read.
media::TagValues ReadTagsOf(const std::string& path);

// What a tagged copy of the MP3 at `source` writes, collected from the sink piece by piece.
std::string StreamedOutput(const std::string& source, const media::TaggedMp3& layout);

}  // namespace trekvoz::testing

namespace trekvoz::media {

// What a failed comparison shows: the fields, and pictures by their size.
void PrintTo(const TagValues& tags, std::ostream* out);

}  // namespace trekvoz::media
