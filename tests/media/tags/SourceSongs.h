#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "media/tags/TagValues.h"
#include "tests/support/TempDir.h"

namespace trekvoz::testing {

// A song as the user's library holds it, with the tags a tagger (or FFmpeg) gave it.
struct SourceSong {
    const char* name;
    std::function<std::string(const TempDir&)> write;  // into the folder; its path
    std::function<media::TagValues()> tags;            // what its tags say
    bool mp3 = true;              // its audio is the MP3 to tag; else a converted song's would be
    std::string id3v1Title = {};  // its title in an ID3v1 tag, where not the title's Windows-1251
};

// The kinds of sources the program meets: ID3v2.4 in UTF-8, ID3v2.3 in Latin-1 frames that
// hold Windows-1251 and that hold Latin-1, ID3v2.2, ID3v1 alone, APE alone, no tag, several tags
// that fill each other's gaps, FLAC, Opus, M4A and WMA.
const std::vector<SourceSong>& SourceSongs();

const SourceSong& SourceSongNamed(std::string_view name);

void PrintTo(const SourceSong& song, std::ostream* out);

// Windows-1251 bytes of UTF-8 text.
std::string Cp1251(const std::string& utf8);

}  // namespace trekvoz::testing
