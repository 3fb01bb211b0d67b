#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>

#include <QString>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>

#include "media/tags/PlayerTag.h"
#include "platform/text/Ascii.h"
#include "platform/text/Windows1251.h"

namespace trekvoz::media {
namespace {

using namespace TagLib;

bool InWindows1251(char32_t codePoint) {
    static const std::unordered_set<char32_t> kCodePoints = [] {
        std::string bytes;
        for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
        const std::u32string all =
            QString::fromStdString(platform::DecodeWindows1251(bytes)).toStdU32String();
        std::unordered_set<char32_t> set(all.begin(), all.end());
        set.erase(U'\uFFFD');  // the undefined byte's mark
        return set;
    }();
    return kCodePoints.contains(codePoint);
}

// Latin letters that Unicode doesn't decompose, in their usual spelling without marks.
std::string_view PlainSpelling(char32_t letter) {
    struct Spelling {
        char32_t letter;
        std::string_view plain;
    };
    static constexpr std::array<Spelling, 20> kSpellings = {{
        {U'ß', "ss"}, {U'Æ', "AE"}, {U'æ', "ae"}, {U'Ø', "O"},  {U'ø', "o"},
        {U'Œ', "OE"}, {U'œ', "oe"}, {U'Ð', "D"},  {U'ð', "d"},  {U'Þ', "Th"},
        {U'þ', "th"}, {U'Ł', "L"},  {U'ł', "l"},  {U'Đ', "D"},  {U'đ', "d"},
        {U'ı', "i"},  {U'Ħ', "H"},  {U'ħ', "h"},  {U'ŉ', "'n"}, {U'ĸ', "k"},
    }};
    for (const Spelling& spelling : kSpellings)
        if (spelling.letter == letter) return spelling.plain;
    return {};
}

// The rule for a character Windows-1251 lacks: its compatibility decomposition without the
// marks (é → e, ő → o, ﬁ → fi, ² → 2), else the plain spelling of a Latin letter that has none
// (ß → ss, ø → o, þ → th), else "?", as the platform's encoder writes whatever is left.
std::u32string Approximation(char32_t codePoint) {
    const std::u32string decomposed = QString::fromStdU32String(std::u32string(1, codePoint))
                                          .normalized(QString::NormalizationForm_KD)
                                          .toStdU32String();
    std::u32string plain;
    std::copy_if(decomposed.begin(), decomposed.end(), std::back_inserter(plain),
                 [](char32_t part) { return !QChar::isMark(part); });
    if (!plain.empty() && std::all_of(plain.begin(), plain.end(), InWindows1251)) return plain;
    const std::string_view spelling = PlainSpelling(codePoint);
    return spelling.empty() ? U"?" : std::u32string(spelling.begin(), spelling.end());
}

std::string Windows1251Bytes(const std::string& utf8) {
    std::u32string text;
    for (const char32_t codePoint : QString::fromStdString(utf8).toStdU32String())
        text += InWindows1251(codePoint) ? std::u32string(1, codePoint) : Approximation(codePoint);
    return platform::EncodeWindows1251(QString::fromStdU32String(text).toStdString());
}

// ID3v1's fields hold bytes. TagLib renders them through its default string handler, which
// writes each character of a Latin-1 string as the byte of the same number: so the
// Windows-1251 bytes are handed over as such a string.
String AsId3v1Field(const std::string& utf8) {
    const std::string bytes = Windows1251Bytes(utf8);
    return String(ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())), String::Latin1);
}

unsigned GenreNumber(const std::string& genre) {
    const StringList genres = ID3v1::genreList();
    unsigned number = 0;
    for (const String& name : genres) {
        if (platform::EqualsIgnoringAsciiCase(name.to8Bit(true), genre)) return number;
        ++number;
    }
    return 255;  // no genre
}

}  // namespace

std::string RenderId3v1(const TagValues& tags) {
    ID3v1::Tag tag;
    tag.setTitle(AsId3v1Field(tags.title));
    tag.setArtist(AsId3v1Field(tags.artist));
    tag.setAlbum(AsId3v1Field(tags.album));
    if (tags.date.year > 0 && tags.date.year <= 9999)
        tag.setYear(static_cast<unsigned>(tags.date.year));
    if (tags.track.number <= 255) tag.setTrack(tags.track.number);
    tag.setGenreNumber(GenreNumber(tags.genre));
    const ByteVector bytes = tag.render();
    return std::string(bytes.data(), bytes.size());
}

}  // namespace trekvoz::media
