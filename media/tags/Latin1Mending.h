#pragma once

// TagLib's side of media/tags: included by the folder's own sources only.

namespace TagLib {
namespace ID3v1 {
class Tag;
}
namespace ID3v2 {
class Tag;
}
namespace RIFF::Info {
class Tag;
}
}  // namespace TagLib

namespace trekvoz::media {

// Reads again, in the tags as TagLib read them, every text they store as Latin-1 (the Latin-1
// frames of the ID3v2 tag, the ID3v1 and RIFF INFO fields), when all of them together are
// text in another code page (GuessCodePage). TagLib read them as Latin-1, which keeps their
// bytes one to one; its global string hooks are left alone, since they see one field at a
// time. Any of the tags may be missing.
void MendLatin1Texts(TagLib::ID3v2::Tag* id3v2, TagLib::ID3v1::Tag* id3v1,
                     TagLib::RIFF::Info::Tag* info);

}  // namespace trekvoz::media
