#include "media/tags/PlayerTag.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2header.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace trekvoz::media {
namespace {

using namespace TagLib;

bool AllAscii(std::initializer_list<std::string_view> texts) {
    return std::all_of(texts.begin(), texts.end(), [](std::string_view text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    });
}

String::Type EncodingFor(std::initializer_list<std::string_view> texts) {
    return AllAscii(texts) ? String::Latin1 : String::UTF16;
}

std::string BytesOf(const ByteVector& bytes) {
    return std::string(bytes.data(), bytes.size());
}

String Text(std::string_view utf8) {
    return String(std::string(utf8), String::UTF8);
}

// `value` in `width` digits, zeros in front: ID3v2.3 wants TYER, TDAT and TORY so.
std::string Digits(int value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

std::string NumberText(const NumberOfTotal& value) {
    if (value.number == 0) return {};
    std::string text = std::to_string(value.number);
    // Appended piece by piece: "/" + std::to_string() makes GCC 12 at -O3 warn of an overlap
    // that can't happen.
    if (value.total != 0) {
        text += '/';
        text += std::to_string(value.total);
    }
    return text;
}

// One of TagLib's frames, rendered as ID3v2.3: the version is its header's, which only the frame
// itself may set.
template <typename Frame>
class V23 final : public Frame {
  public:
    using Frame::Frame;

    ByteVector Render() const {
        this->header()->setVersion(3);
        return this->render();
    }
};

// The tag's frames in the order they are added, rendered by TagLib one by one. Not as an
// ID3v2::Tag rendered as v2.3: TagLib 1.13 makes TCON anew there, in Latin-1 whatever it holds.
class Frames final {
  public:
    void AddText(const char* id, std::string_view text) {
        if (text.empty()) return;
        V23<ID3v2::TextIdentificationFrame> frame(id, EncodingFor({text}));
        frame.setText(Text(text));
        body_.append(frame.Render());
    }

    void AddDate(const TagDate& date, int originalYear) {
        const auto fits = [](int year) { return year > 0 && year <= 9999; };
        if (fits(date.year)) AddText("TYER", Digits(date.year, 4));
        if (fits(date.year) && date.month != 0 && date.day != 0)
            AddText("TDAT", Digits(date.day, 2) + Digits(date.month, 2));
        if (fits(originalYear)) AddText("TORY", Digits(originalYear, 4));
    }

    // IPLS: role and person, pair after pair, the v2.3 form of TIPL and TMCL.
    void AddCredits(const std::vector<Credit>& credits) {
        if (credits.empty()) return;
        StringList fields;
        bool ascii = true;
        for (const Credit& credit : credits) {
            fields.append(Text(credit.role));
            fields.append(Text(credit.person));
            ascii = ascii && AllAscii({credit.role, credit.person});
        }
        V23<ID3v2::TextIdentificationFrame> frame("IPLS", ascii ? String::Latin1 : String::UTF16);
        frame.setText(fields);
        body_.append(frame.Render());
    }

    // COMM and USLT, with no description, in the language most players look for.
    template <typename Frame>
    void AddLongText(std::string_view text) {
        if (text.empty()) return;
        V23<Frame> frame(EncodingFor({text}));
        frame.setLanguage("eng");
        frame.setText(Text(text));
        body_.append(frame.Render());
    }

    void AddUserText(const UserText& text) {
        if (text.value.empty()) return;
        V23<ID3v2::UserTextIdentificationFrame> frame(EncodingFor({text.description, text.value}));
        frame.setDescription(Text(text.description));
        frame.setText(Text(text.value));
        body_.append(frame.Render());
    }

    void AddPicture(const TagPicture& picture) {
        if (picture.bytes.empty()) return;
        V23<ID3v2::AttachedPictureFrame> frame;
        frame.setTextEncoding(EncodingFor({picture.description}));
        frame.setMimeType(Text(picture.mime));
        const bool known =
            picture.type >= 0 && picture.type <= ID3v2::AttachedPictureFrame::PublisherLogo;
        frame.setType(static_cast<ID3v2::AttachedPictureFrame::Type>(
            known ? picture.type : ID3v2::AttachedPictureFrame::Other));
        frame.setDescription(Text(picture.description));
        frame.setPicture(
            ByteVector(picture.bytes.data(), static_cast<unsigned>(picture.bytes.size())));
        body_.append(frame.Render());
    }

    // The header and the frames, padded as TagLib pads a new tag.
    std::string Render() const {
        ID3v2::Header header;
        header.setMajorVersion(3);
        header.setTagSize(body_.size() + kPadding);
        return BytesOf(header.render()) + BytesOf(body_) + std::string(kPadding, '\0');
    }

  private:
    static constexpr unsigned kPadding = 1024;

    ByteVector body_;
};

}  // namespace

std::string RenderPlayerTag(const TagValues& tags) {
    Frames frames;
    frames.AddText("TIT2", tags.title);
    frames.AddText("TPE1", tags.artist);
    frames.AddText("TPE2", tags.albumArtist);
    frames.AddText("TALB", tags.album);
    frames.AddText("TRCK", NumberText(tags.track));
    frames.AddText("TPOS", NumberText(tags.disc));
    frames.AddDate(tags.date, tags.originalYear);
    frames.AddText("TCON", tags.genre);
    frames.AddText("TCOM", tags.composer);
    frames.AddCredits(tags.involvedPeople);
    frames.AddLongText<ID3v2::CommentsFrame>(tags.comment);
    frames.AddLongText<ID3v2::UnsynchronizedLyricsFrame>(tags.lyrics);
    for (const UserText& text : tags.userTexts) frames.AddUserText(text);
    for (const TagPicture& picture : tags.pictures) frames.AddPicture(picture);
    return frames.Render();
}

}  // namespace trekvoz::media
