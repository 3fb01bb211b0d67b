#include "media/tags/PropertyTags.h"

#include <taglib/id3v2frame.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/text/Ascii.h"

namespace trekvoz::media {
namespace {

// Keys that describe how the source was encoded or stored, not the song: wrong on the MP3 it
// becomes (an AAC's encoder delay, a cover in an old Vorbis field, Opus's own loudness).
bool DescribesTheSourceFile(const std::string& key) {
    static constexpr std::array<std::string_view, 6> kPrefixes = {
        "ENCODER", "ITUN", "COVERART", "METADATA_BLOCK_PICTURE", "R128_", "WAVEFORMATEXTENSIBLE"};
    for (const std::string_view prefix : kPrefixes)
        if (platform::EqualsIgnoringAsciiCase(std::string_view(key).substr(0, prefix.size()),
                                              prefix))
            return true;
    return false;
}

// The number a text starts with; 0 for none.
unsigned LeadingNumber(std::string_view text) {
    unsigned number = 0;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

NumberOfTotal NumberOfTotalIn(const std::string& text) {
    NumberOfTotal value{LeadingNumber(text), 0};
    if (const std::size_t slash = text.find('/'); slash != std::string::npos)
        value.total = LeadingNumber(std::string_view(text).substr(slash + 1));
    return value;
}

// "1988", "1988-05", "1988-05-12", "1988-05-12T07:00:00Z": ID3v2.4, Vorbis and MP4 all write
// the ISO form.
TagDate DateIn(std::string_view text) {
    TagDate date;
    const auto digits = [&text](std::size_t at, std::size_t count) {
        int value = 0;
        if (text.size() < at + count) return 0;
        for (const char c : text.substr(at, count)) {
            if (!platform::IsAsciiDigit(c)) return 0;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    date.year = digits(0, 4);
    if (date.year == 0) return date;
    if (text.size() >= 7 && text[4] == '-') date.month = digits(5, 2);
    if (date.month != 0 && text.size() >= 10 && text[7] == '-') date.day = digits(8, 2);
    if (date.month > 12 || date.day > 31) date.month = date.day = 0;
    return date;
}

class Fields final {
  public:
    explicit Fields(const TagLib::PropertyMap& properties) : properties_(properties) {}

    // The first of the keys that is there, its values joined.
    std::string Text(std::initializer_list<const char*> keys) const {
        for (const char* key : keys)
            if (properties_.contains(key)) return Joined(properties_[key]);
        return {};
    }
    // The first value only: a comment or lyrics in several languages are not one text.
    std::string FirstText(std::initializer_list<const char*> keys) const {
        for (const char* key : keys)
            if (properties_.contains(key) && !properties_[key].isEmpty())
                return Utf8(properties_[key].front());
        return {};
    }

  private:
    const TagLib::PropertyMap& properties_;
};

void AddCredits(const TagLib::PropertyMap& properties, TagValues& tags) {
    const TagLib::ID3v2::KeyConversionMap& roles =
        TagLib::ID3v2::TextIdentificationFrame::involvedPeopleMap();
    const TagLib::String& instrument = TagLib::ID3v2::Frame::instrumentPrefix;
    for (const auto& [key, values] : properties) {
        std::string role;
        if (roles.contains(key))
            role = Utf8(roles[key]);
        else if (key.startsWith(instrument))
            role = Utf8(key.substr(instrument.size()));
        else
            continue;
        for (const TagLib::String& person : values)
            tags.involvedPeople.push_back({role, Utf8(person)});
    }
}

// Fields read into TagValues under keys that TagLib would write as TXXX.
bool ReadAsAField(const TagLib::String& key) {
    static const std::array<TagLib::String, 8> kFields = {
        "TRACKTOTAL",   "TOTALTRACKS", "DISCTOTAL",      "TOTALDISCS",
        "ORIGINALYEAR", "DESCRIPTION", "UNSYNCEDLYRICS", "YEAR"};
    return std::find(kFields.begin(), kFields.end(), key) != kFields.end();
}

// The keys TagLib would write as a TXXX frame, under the name it gives them there
// (MUSICBRAINZ_ALBUMID as "MusicBrainz Album Id"); the rest have frames of their own.
void AddUserTexts(const TagLib::PropertyMap& properties, TagValues& tags) {
    for (const auto& [key, values] : properties) {
        if (ReadAsAField(key) || DescribesTheSourceFile(Utf8(key))) continue;
        const std::unique_ptr<TagLib::ID3v2::Frame> frame(
            TagLib::ID3v2::Frame::createTextualFrame(key, values));
        if (const auto* user =
                dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame.get()))
            tags.userTexts.push_back({Utf8(user->description()), Joined(values)});
    }
}

}  // namespace

std::string Utf8(const TagLib::String& text) {
    return text.to8Bit(true);
}

std::string Joined(const TagLib::StringList& values) {
    return Utf8(values.toString("/"));
}

TagValues FromProperties(const TagLib::PropertyMap& properties, bool userTexts) {
    const Fields fields(properties);
    TagValues tags;
    tags.title = fields.Text({"TITLE"});
    tags.artist = fields.Text({"ARTIST"});
    tags.albumArtist = fields.Text({"ALBUMARTIST"});
    tags.album = fields.Text({"ALBUM"});
    tags.track = NumberOfTotalIn(fields.Text({"TRACKNUMBER"}));
    if (tags.track.total == 0)
        tags.track.total = LeadingNumber(fields.Text({"TRACKTOTAL", "TOTALTRACKS"}));
    tags.disc = NumberOfTotalIn(fields.Text({"DISCNUMBER"}));
    if (tags.disc.total == 0)
        tags.disc.total = LeadingNumber(fields.Text({"DISCTOTAL", "TOTALDISCS"}));
    tags.date = DateIn(fields.FirstText({"DATE", "YEAR"}));
    tags.originalYear = DateIn(fields.FirstText({"ORIGINALDATE", "ORIGINALYEAR"})).year;
    tags.genre = fields.Text({"GENRE"});
    tags.composer = fields.Text({"COMPOSER"});
    tags.comment = fields.FirstText({"COMMENT", "DESCRIPTION"});
    tags.lyrics = fields.FirstText({"LYRICS", "UNSYNCEDLYRICS"});
    AddCredits(properties, tags);
    if (userTexts) AddUserTexts(properties, tags);
    return tags;
}

void FillGaps(TagValues& into, const TagValues& from) {
    const auto fill = [](auto& field, const auto& other) {
        if (field == std::remove_cvref_t<decltype(field)>{}) field = other;
    };
    fill(into.title, from.title);
    fill(into.artist, from.artist);
    fill(into.albumArtist, from.albumArtist);
    fill(into.album, from.album);
    fill(into.track, from.track);
    fill(into.disc, from.disc);
    fill(into.date, from.date);
    fill(into.originalYear, from.originalYear);
    fill(into.genre, from.genre);
    fill(into.composer, from.composer);
    fill(into.comment, from.comment);
    fill(into.lyrics, from.lyrics);
    fill(into.involvedPeople, from.involvedPeople);
    fill(into.userTexts, from.userTexts);
    fill(into.pictures, from.pictures);
}

}  // namespace trekvoz::media
