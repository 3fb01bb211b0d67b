#include "media/tags/ReadTags.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <optional>

#include "media/tags/Id3v2Tags.h"
#include "media/tags/Latin1Mending.h"
#include "media/tags/OnStream.h"
#include "media/tags/PropertyTags.h"

namespace trekvoz::media {
namespace {

using namespace TagLib;

std::string BytesOf(const ByteVector& bytes) {
    return std::string(bytes.data(), bytes.size());
}

// An ID3v2 tag that TagLib read nothing from: one whose first frame (at the start of the file,
// where tags are) is neither a frame nor padding.
std::optional<TagError> Id3v2Damage(MPEG::File& file) {
    if (!file.hasID3v2Tag()) return std::nullopt;
    const ID3v2::Header& header = *file.ID3v2Tag()->header();
    if (!file.ID3v2Tag()->frameList().isEmpty() || header.extendedHeader()) return std::nullopt;
    file.seek(0);
    const ByteVector start = file.readBlock(ID3v2::Header::size() + 1);
    const bool atStart = start.startsWith(ID3v2::Header::fileIdentifier());
    if (atStart && header.tagSize() > 0 && start.size() > ID3v2::Header::size() &&
        start.at(ID3v2::Header::size()) != 0)
        return TagError{TagCause::DamagedTag};
    return std::nullopt;
}

TagExpected<TagValues> ReadMpeg(MPEG::File& file) {
    if (const std::optional<TagError> damage = Id3v2Damage(file)) return *damage;
    ID3v2::Tag* id3v2 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    ID3v1::Tag* id3v1 = file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr;
    MendLatin1Texts(id3v2, id3v1, nullptr);
    TagValues tags = id3v2 ? FromId3v2(*id3v2) : TagValues{};
    if (file.hasAPETag()) FillGaps(tags, FromProperties(file.APETag()->properties(), true));
    if (id3v1) FillGaps(tags, FromProperties(id3v1->properties(), false));
    return tags;
}

std::vector<TagPicture> PicturesOf(const List<FLAC::Picture*>& pictures) {
    std::vector<TagPicture> all;
    for (const FLAC::Picture* picture : pictures)
        all.push_back({BytesOf(picture->data()), Utf8(picture->mimeType()),
                       static_cast<int>(picture->type()), Utf8(picture->description())});
    return all;
}

// Ogg Vorbis, Opus, FLAC and Speex: a Vorbis comment, with METADATA_BLOCK_PICTURE pictures.
TagValues FromXiph(Ogg::XiphComment* comment) {
    if (!comment) return {};
    TagValues tags = FromProperties(comment->properties(), true);
    tags.pictures = PicturesOf(comment->pictureList());
    return tags;
}

TagValues ReadFlac(FLAC::File& file) {
    TagValues tags = FromXiph(file.hasXiphComment() ? file.xiphComment() : nullptr);
    if (std::vector<TagPicture> blocks = PicturesOf(file.pictureList()); !blocks.empty())
        tags.pictures = std::move(blocks);  // the PICTURE blocks, where FLAC keeps them
    ID3v2::Tag* id3v2 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    ID3v1::Tag* id3v1 = file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr;
    MendLatin1Texts(id3v2, id3v1, nullptr);
    if (id3v2) FillGaps(tags, FromId3v2(*id3v2));
    if (id3v1) FillGaps(tags, FromProperties(id3v1->properties(), false));
    return tags;
}

std::string MimeOf(MP4::CoverArt::Format format) {
    switch (format) {
        case MP4::CoverArt::JPEG:
            return "image/jpeg";
        case MP4::CoverArt::PNG:
            return "image/png";
        case MP4::CoverArt::BMP:
            return "image/bmp";
        case MP4::CoverArt::GIF:
            return "image/gif";
        default:
            return {};
    }
}

TagValues ReadMp4(MP4::File& file) {
    MP4::Tag* tag = file.tag();
    if (!tag) return {};
    TagValues tags = FromProperties(tag->properties(), true);
    for (const MP4::CoverArt& cover : tag->item("covr").toCoverArtList()) {
        TagPicture& picture = tags.pictures.emplace_back();  // MP4 covers are front covers
        picture.bytes = BytesOf(cover.data());
        picture.mime = MimeOf(cover.format());
    }
    return tags;
}

TagValues ReadAsf(ASF::File& file) {
    ASF::Tag* tag = file.tag();
    if (!tag) return {};
    TagValues tags = FromProperties(tag->properties(), true);
    for (const ASF::Attribute& attribute : tag->attribute("WM/Picture")) {
        const ASF::Picture picture = attribute.toPicture();
        if (!picture.isValid()) continue;
        tags.pictures.push_back({BytesOf(picture.picture()), Utf8(picture.mimeType()),
                                 static_cast<int>(picture.type()), Utf8(picture.description())});
    }
    return tags;
}

TagValues ReadWav(RIFF::WAV::File& file) {
    ID3v2::Tag* id3v2 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    RIFF::Info::Tag* info = file.hasInfoTag() ? file.InfoTag() : nullptr;
    MendLatin1Texts(id3v2, nullptr, info);
    TagValues tags = id3v2 ? FromId3v2(*id3v2) : TagValues{};
    if (info) FillGaps(tags, FromProperties(info->properties(), false));
    return tags;
}

TagValues ReadApe(APE::File& file) {
    ID3v1::Tag* id3v1 = file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr;
    MendLatin1Texts(nullptr, id3v1, nullptr);
    TagValues tags =
        file.hasAPETag() ? FromProperties(file.APETag()->properties(), true) : TagValues{};
    if (id3v1) FillGaps(tags, FromProperties(id3v1->properties(), false));
    return tags;
}

}  // namespace

TagExpected<TagValues> ReadTags(IOStream& stream) {
    if (StartsWithCutId3v2(stream)) return TagError{TagCause::CutTag};
    const std::unique_ptr<File> file = OpenTagLibFile(stream);
    if (!file) return TagError{TagCause::NoTagType};
    if (!file->isValid()) return TagError{TagCause::DamagedFile};
    if (auto* mpeg = dynamic_cast<MPEG::File*>(file.get())) return ReadMpeg(*mpeg);
    if (auto* flac = dynamic_cast<FLAC::File*>(file.get())) return ReadFlac(*flac);
    if (auto* mp4 = dynamic_cast<MP4::File*>(file.get())) return ReadMp4(*mp4);
    if (auto* asf = dynamic_cast<ASF::File*>(file.get())) return ReadAsf(*asf);
    if (auto* wav = dynamic_cast<RIFF::WAV::File*>(file.get())) return ReadWav(*wav);
    if (auto* ape = dynamic_cast<APE::File*>(file.get())) return ReadApe(*ape);
    return FromXiph(dynamic_cast<Ogg::XiphComment*>(file->tag()));
}

TagExpected<TagValues> ReadSongTags(int fd) {
    return OverDescriptor(fd, [](IOStream& stream) { return ReadTags(stream); });
}

}  // namespace trekvoz::media
