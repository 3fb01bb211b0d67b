#pragma once

#include <string>
#include <utility>
#include <vector>

#include "media/tags/TagValues.h"

namespace trekvoz::media {

// The tags that plain fields give, keyed as TagLib's unified keys are (TITLE, ARTIST, ALBUM,
// TRACKNUMBER "3/12", DATE "1989-05-12" or "1989", GENRE, ...), read as a tag's would be: for
// what FFmpeg's metadata tells of a song TagLib reads no tag of.
TagValues TagValuesOfFields(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace trekvoz::media
