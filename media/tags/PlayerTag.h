#pragma once

#include <string>

#include "media/tags/TagValues.h"

namespace trekvoz::media {

// The ID3v2.3 tag that players read, rendered by TagLib (with 1,024 bytes of padding):
// TIT2 TPE1 TPE2 TALB TRCK TPOS TYER TDAT TORY TCON TCOM IPLS COMM USLT, a TXXX per user text,
// an APIC per picture, in that order; nothing else. A frame is Latin-1 when its every character
// is ASCII, else UTF-16 with a byte-order mark: some players read no UTF-8, and Latin-1 beyond
// ASCII is the code page they guess wrong. The caller shapes the values first: the pictures to
// write (a cover made for the player, the source's own, or none), the texts transliterated.
std::string RenderPlayerTag(const TagValues& tags);

// An ID3v1.1 tag for players that read nothing else: title, artist and album in Windows-1251
// (30 bytes each, cut), the year, the track number and the genre's number where the genre is
// one of ID3v1's (255 where not). A character Windows-1251 lacks is transliterated: see the
// rule in the source.
std::string RenderId3v1(const TagValues& tags);

}  // namespace trekvoz::media
