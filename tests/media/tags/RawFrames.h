#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "media/tags/TagValues.h"

namespace trekvoz::testing {

// An ID3v2.3 frame as it stands in the bytes.
struct RawFrame {
    std::string id;
    std::string data;  // after the ten bytes of its header
};

// The frames of an ID3v2.3 tag, read here byte by byte rather than by TagLib.
std::vector<RawFrame> RawFramesOf(std::string_view tag);

bool AllAscii(std::string_view bytes);

// Latin-1 with nothing beyond ASCII, or UTF-16 with a byte-order mark and something beyond it;
// a picture with an empty description.
void ExpectPlayersEncoding(const RawFrame& frame);

// UTF-16 with its byte-order mark, as TagLib writes it.
std::string Utf16(const std::string& utf8);

// ID3v1.1, as the player reads it: Windows-1251 texts of 30 bytes, the year, an empty comment,
// the track and the genre's number (only Rock among the sources); `title` where not the tags'.
std::string ExpectedId3v1(const media::TagValues& tags, const std::string& title);

// The frames the player's tag may hold.
const std::set<std::string>& PlayersFrames();

}  // namespace trekvoz::testing
