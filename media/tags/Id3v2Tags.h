#pragma once

// TagLib's side of media/tags: included by the folder's own sources only.

#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>

#include "media/tags/TagValues.h"

namespace trekvoz::media {

// An ID3v2 tag's fields, its involved people and musicians (TIPL and TMCL, IPLS in v2.3) and
// user texts (TXXX) as the frames hold them, and its pictures (APIC).
TagValues FromId3v2(const TagLib::ID3v2::Tag& tag);

// A ReplayGain frame: a TXXX REPLAYGAIN_*, an RVA2 or its ID3v2.3 form RVAD.
bool IsReplayGainFrame(const TagLib::ID3v2::Frame& frame);

}  // namespace trekvoz::media
