#include "media/tags/Latin1Mending.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <functional>
#include <string>
#include <vector>

#include "media/tags/CodePage.h"

namespace trekvoz::media {
namespace {

using TagLib::String;
using Strings = std::vector<String>;

// The Latin-1 texts of one frame or field, and how to put their mended forms back.
struct Latin1Texts {
    Strings texts;
    std::function<void(const Strings&)> put;
};

// A frame's texts after its description (a TXXX's first field), and back.
Strings Tail(const Strings& texts) {
    return texts.empty() ? texts : Strings(texts.begin() + 1, texts.end());
}

TagLib::StringList ListOf(const Strings& texts) {
    TagLib::StringList list;
    for (const String& text : texts) list.append(text);
    return list;
}

Strings StringsOf(const TagLib::StringList& list) {
    return Strings(list.begin(), list.end());
}

// COMM and USLT: a description and a text.
template <typename Frame>
Latin1Texts DescribedText(Frame* frame) {
    return {{frame->description(), frame->text()}, [frame](const Strings& texts) {
                frame->setDescription(texts[0]);
                frame->setText(texts[1]);
                frame->setTextEncoding(String::UTF8);
            }};
}

// Latin-1 texts of the ID3v2 frames that have a text encoding of their own.
void AddFrame(TagLib::ID3v2::Frame* frame, std::vector<Latin1Texts>& all) {
    using namespace TagLib::ID3v2;
    if (auto* user = dynamic_cast<UserTextIdentificationFrame*>(frame)) {
        if (user->textEncoding() != String::Latin1) return;
        all.push_back({StringsOf(user->fieldList()), [user](const Strings& texts) {
                           user->setDescription(texts.empty() ? String() : texts.front());
                           user->setText(ListOf(Tail(texts)));
                           user->setTextEncoding(String::UTF8);
                       }});
    } else if (auto* text = dynamic_cast<TextIdentificationFrame*>(frame)) {
        if (text->textEncoding() != String::Latin1) return;
        all.push_back({StringsOf(text->fieldList()), [text](const Strings& texts) {
                           text->setText(ListOf(texts));
                           text->setTextEncoding(String::UTF8);
                       }});
    } else if (auto* comment = dynamic_cast<CommentsFrame*>(frame)) {
        if (comment->textEncoding() == String::Latin1) all.push_back(DescribedText(comment));
    } else if (auto* lyrics = dynamic_cast<UnsynchronizedLyricsFrame*>(frame)) {
        if (lyrics->textEncoding() == String::Latin1) all.push_back(DescribedText(lyrics));
    } else if (auto* picture = dynamic_cast<AttachedPictureFrame*>(frame)) {
        if (picture->textEncoding() != String::Latin1) return;
        all.push_back({{picture->description()}, [picture](const Strings& t) {
                           picture->setDescription(t[0]);
                           picture->setTextEncoding(String::UTF8);
                       }});
    }
}

void AddId3v1(TagLib::ID3v1::Tag* tag, std::vector<Latin1Texts>& all) {
    all.push_back(
        {{tag->title(), tag->artist(), tag->album(), tag->comment()}, [tag](const Strings& t) {
             tag->setTitle(t[0]);
             tag->setArtist(t[1]);
             tag->setAlbum(t[2]);
             tag->setComment(t[3]);
         }});
}

void AddInfo(TagLib::RIFF::Info::Tag* tag, std::vector<Latin1Texts>& all) {
    for (const auto& [id, text] : tag->fieldListMap())
        all.push_back({{text}, [tag, id = id](const Strings& t) { tag->setFieldText(id, t[0]); }});
}

// TagLib read each byte as the code point of the same number: to8Bit gives the bytes back.
std::string BytesOf(const String& latin1) {
    return latin1.to8Bit(false);
}

}  // namespace

void MendLatin1Texts(TagLib::ID3v2::Tag* id3v2, TagLib::ID3v1::Tag* id3v1,
                     TagLib::RIFF::Info::Tag* info) {
    std::vector<Latin1Texts> all;
    if (id3v2)
        for (TagLib::ID3v2::Frame* frame : id3v2->frameList()) AddFrame(frame, all);
    if (id3v1) AddId3v1(id3v1, all);
    if (info) AddInfo(info, all);

    std::string pooled;
    for (const Latin1Texts& texts : all)
        for (const String& text : texts.texts) pooled.append(BytesOf(text)).push_back('\n');
    const TagCodePage page = GuessCodePage(pooled);
    if (page == TagCodePage::Latin1) return;

    for (const Latin1Texts& texts : all) {
        Strings mended;
        for (const String& text : texts.texts)
            mended.emplace_back(DecodeInCodePage(BytesOf(text), page), String::UTF8);
        texts.put(mended);
    }
}

}  // namespace trekvoz::media
