#include "tests/media/tags/TagFixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <memory>

#include "media/tags/ReadTags.h"
#include "tests/media/convert/SongWriter.h"
#include "tests/support/TempDir.h"

namespace trekvoz::testing {
namespace {

using TagLib::String;

String Utf8(const std::string& text) {
    return String(text, String::UTF8);
}

String Bytes(const std::string& bytes) {
    return String(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())),
                  String::Latin1);
}

std::string BytesOf(const TagLib::ByteVector& bytes) {
    return std::string(bytes.data(), bytes.size());
}

// The whole size of the ID3v2 tag FFmpeg's muxer puts first: ten bytes of header and a
// syncsafe size.
std::size_t Id3v2Size(const std::string& file) {
    if (file.compare(0, 3, "ID3") != 0 || file.size() < 10) return 0;
    std::size_t size = 0;
    for (int i = 6; i < 10; ++i) size = size << 7 | (static_cast<unsigned char>(file[i]) & 0x7F);
    return 10 + size;
}

std::string MakePlainMp3Audio() {
    const TempDir dir;
    SongSpec spec;
    spec.muxer = "mp3";
    spec.encoder = "libmp3lame";
    if (!WriteSongFile(dir.at("a.mp3"), spec)) ADD_FAILURE() << "FFmpeg wrote no MP3";
    const std::string file = TempDir::read(dir.at("a.mp3"));
    std::string audio = file.substr(std::min(Id3v2Size(file), file.size()));
    if (audio.size() < 2 || audio[0] != '\xFF' || (audio[1] & 0xE0) != 0xE0)
        ADD_FAILURE() << "no MPEG frame after FFmpeg's tag";
    return audio;
}

}  // namespace

const std::string& PlainMp3Audio() {
    static const std::string audio = MakePlainMp3Audio();
    return audio;
}

Id3v2Builder& Id3v2Builder::Text(const char* id, const std::string& utf8,
                                 TagLib::String::Type encoding) {
    auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(id, encoding);
    frame->setText(Utf8(utf8));
    return Frame(std::move(frame));
}

Id3v2Builder& Id3v2Builder::Latin1Bytes(const char* id, const std::string& bytes) {
    auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(id, String::Latin1);
    frame->setText(Bytes(bytes));
    return Frame(std::move(frame));
}

Id3v2Builder& Id3v2Builder::Latin1Comment(const std::string& bytes) {
    auto frame = std::make_unique<TagLib::ID3v2::CommentsFrame>(String::Latin1);
    frame->setLanguage("rus");
    frame->setText(Bytes(bytes));
    return Frame(std::move(frame));
}

Id3v2Builder& Id3v2Builder::Latin1UserText(const std::string& description,
                                           const std::string& bytes) {
    auto frame = std::make_unique<TagLib::ID3v2::UserTextIdentificationFrame>(String::Latin1);
    frame->setDescription(Utf8(description));
    frame->setText(Bytes(bytes));
    return Frame(std::move(frame));
}

Id3v2Builder& Id3v2Builder::List(const char* id, const std::vector<std::string>& utf8) {
    auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(id, String::UTF8);
    TagLib::StringList fields;
    for (const std::string& text : utf8) fields.append(Utf8(text));
    frame->setText(fields);
    return Frame(std::move(frame));
}

Id3v2Builder& Id3v2Builder::UserText(const std::string& description, const std::string& value) {
    auto frame = std::make_unique<TagLib::ID3v2::UserTextIdentificationFrame>(String::UTF8);
    frame->setDescription(Utf8(description));
    frame->setText(Utf8(value));
    return Frame(std::move(frame));
}

Id3v2Builder& Id3v2Builder::Comment(const std::string& utf8) {
    auto frame = std::make_unique<TagLib::ID3v2::CommentsFrame>(String::UTF8);
    frame->setLanguage("rus");
    frame->setText(Utf8(utf8));
    return Frame(std::move(frame));
}

Id3v2Builder& Id3v2Builder::Lyrics(const std::string& utf8) {
    auto frame = std::make_unique<TagLib::ID3v2::UnsynchronizedLyricsFrame>(String::UTF8);
    frame->setLanguage("rus");
    frame->setText(Utf8(utf8));
    return Frame(std::move(frame));
}

Id3v2Builder& Id3v2Builder::Picture(int type, const std::string& bytes) {
    auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    frame->setMimeType("image/jpeg");
    frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(type));
    frame->setDescription(type == 3 ? "Front" : "Back");
    frame->setPicture(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
    return Frame(std::move(frame));
}

Id3v2Builder& Id3v2Builder::Frame(std::unique_ptr<TagLib::ID3v2::Frame> frame) {
    tag_.addFrame(frame.release());  // the tag owns its frames
    return *this;
}

std::string Id3v2Builder::Render(TagLib::ID3v2::Version version) const {
    return BytesOf(tag_.render(version));
}

std::string Id3v22Bytes(const std::vector<std::pair<std::string, std::string>>& frames) {
    std::string body;
    for (const auto& [id, bytes] : frames) {
        const std::size_t size = bytes.size();
        body += id;
        for (const int shift : {16, 8, 0})
            body.push_back(static_cast<char>((size >> shift) & 0xFF));
        body += bytes;
    }
    std::string tag("ID3\x02\0\0", 6);
    for (const int shift : {21, 14, 7, 0})
        tag.push_back(static_cast<char>((body.size() >> shift) & 0x7F));  // syncsafe
    return tag + body;
}

std::string Id3v1Bytes(const std::string& title, const std::string& artist,
                       const std::string& album, unsigned year, unsigned track, unsigned genre) {
    TagLib::ID3v1::Tag tag;
    tag.setTitle(Bytes(title));
    tag.setArtist(Bytes(artist));
    tag.setAlbum(Bytes(album));
    tag.setYear(year);
    tag.setTrack(track);
    tag.setGenreNumber(genre);
    return BytesOf(tag.render());
}

std::string ApeBytes(const std::vector<std::pair<std::string, std::string>>& items) {
    TagLib::APE::Tag tag;
    for (const auto& [key, value] : items) tag.addValue(Utf8(key), Utf8(value), false);
    return BytesOf(tag.render());
}

std::string PictureBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes;
    while (bytes.size() < size)
        bytes.push_back(static_cast<char>((seed = seed * 69069u + 1) >> 24));
    bytes.replace(0, std::min<std::size_t>(size, 4),
                  std::string_view("\xFF\xD8\xFF\xE0", 4).substr(0, size));
    return bytes;
}

platform::UniqueFd OpenToRead(const std::string& path) {
    platform::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) ADD_FAILURE() << "cannot open " << path;
    return fd;
}

media::TagValues ReadTagsOf(const std::string& path) {
    const media::TagExpected<media::TagValues> tags = media::ReadSongTags(OpenToRead(path).get());
    EXPECT_TRUE(tags.ok()) << path << ": " << (tags.ok() ? "" : CauseText(tags.error()));
    return tags.ok() ? *tags : media::TagValues{};
}

std::string StreamedOutput(const std::string& source, const media::TaggedMp3& layout) {
    std::string output;
    const media::TagExpected<std::uint64_t> written =
        media::StreamTaggedMp3(OpenToRead(source).get(), layout, [&output](std::string_view bytes) {
            output.append(bytes);
            return true;
        });
    EXPECT_TRUE(written.ok());
    EXPECT_EQ(written.ok() ? *written : 0, output.size());
    return output;
}

}  // namespace trekvoz::testing

namespace trekvoz::media {

void PrintTo(const TagValues& tags, std::ostream* out) {
    *out << "{title \"" << tags.title << "\", artist \"" << tags.artist << "\", album artist \""
         << tags.albumArtist << "\", album \"" << tags.album << "\", track " << tags.track.number
         << "/" << tags.track.total << ", disc " << tags.disc.number << "/" << tags.disc.total
         << ", date " << tags.date.year << "-" << tags.date.month << "-" << tags.date.day
         << ", original " << tags.originalYear << ", genre \"" << tags.genre << "\", composer \""
         << tags.composer << "\", comment \"" << tags.comment << "\", lyrics \"" << tags.lyrics
         << "\", people";
    for (const Credit& credit : tags.involvedPeople)
        *out << " [" << credit.role << ": " << credit.person << "]";
    *out << ", user texts";
    for (const UserText& text : tags.userTexts)
        *out << " [" << text.description << " = " << text.value << "]";
    *out << ", pictures";
    for (const TagPicture& picture : tags.pictures)
        *out << " [" << picture.bytes.size() << " bytes " << picture.mime << " type "
             << picture.type << " \"" << picture.description << "\"]";
    *out << "}";
}

}  // namespace trekvoz::media
