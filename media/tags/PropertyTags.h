#pragma once

// TagLib's side of media/tags: included by the folder's own sources only.

#include <taglib/tpropertymap.h>
#include <taglib/tstring.h>

#include <string>

#include "media/tags/TagValues.h"

namespace trekvoz::media {

// TagLib's text as UTF-8.
std::string Utf8(const TagLib::String& text);

// Several values as one text, as ID3v2.3 joins them.
std::string Joined(const TagLib::StringList& values);

// The fields TagLib's unified keys carry (TITLE, TRACKNUMBER, DATE, PRODUCER, ...), from
// any kind of tag. With `userTexts`, the keys of no standard meaning become user texts: for
// tags that have no frame of their own for them (Vorbis, APE, MP4, ASF).
TagValues FromProperties(const TagLib::PropertyMap& properties, bool userTexts);

// Fills the fields `into` lacks from `from`: a file's second tag (ID3v1 after ID3v2) gives what
// the first one doesn't, as players read them.
void FillGaps(TagValues& into, const TagValues& from);

}  // namespace trekvoz::media
