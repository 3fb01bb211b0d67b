#pragma once

#include <functional>
#include <string>
#include <vector>

namespace trekvoz::media {

// A picture a tag carries, as the tag holds it. One with nothing but its bytes set is the cover
// made for the player: a front cover in JPEG, without a description.
struct TagPicture {
    static constexpr int kFrontCover = 3;  // the picture types of ID3v2, FLAC and ASF agree

    std::string bytes;
    std::string mime = "image/jpeg";  // or "image/png", as the tag says
    int type = kFrontCover;
    std::string description;

    bool operator==(const TagPicture&) const = default;
};

// "3/12": a track or disc number and, where given, how many there are; 0 for none.
struct NumberOfTotal {
    unsigned number = 0;
    unsigned total = 0;

    bool operator==(const NumberOfTotal&) const = default;
};

// The year of the recording, and its month and day where the tag gives them; 0 for none.
struct TagDate {
    int year = 0;
    int month = 0;
    int day = 0;

    bool operator==(const TagDate&) const = default;
};

// One entry of the involved-people list: what was done ("producer", "guitar"), and by whom.
struct Credit {
    std::string role;
    std::string person;

    bool operator==(const Credit&) const = default;
};

// A text a tag holds under a name of its own: ID3 TXXX, a Vorbis, APE or ASF field of no
// standard meaning, an MP4 freeform atom.
struct UserText {
    std::string description;
    std::string value;

    bool operator==(const UserText&) const = default;
};

// The tags of one song, whichever kind of tag its file holds; every text in UTF-8, empty for
// none. Several values of one field are joined with "/", as ID3v2.3 joins them.
struct TagValues {
    std::string title, artist, albumArtist, album;
    NumberOfTotal track, disc;
    TagDate date;
    int originalYear = 0;
    std::string genre, composer, comment, lyrics;
    std::vector<Credit> involvedPeople;
    std::vector<UserText> userTexts;
    std::vector<TagPicture> pictures;  // in the tag's order

    // The front cover, else the first picture; none when there is no picture.
    const TagPicture* Cover() const;

    // Passes every text the player shows through `map` (the program's transliteration):
    // not the names of user texts, which are keys.
    void MapTexts(const std::function<std::string(const std::string&)>& map);

    // Drops the ReplayGain values, which no longer describe a song whose level was changed.
    void DropReplayGain();

    bool operator==(const TagValues&) const = default;
};

// Whether a user text's name is a ReplayGain value (REPLAYGAIN_TRACK_GAIN, in any case).
bool IsReplayGainName(const std::string& description);

}  // namespace trekvoz::media
