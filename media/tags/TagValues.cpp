#include "media/tags/TagValues.h"

#include <algorithm>
#include <string_view>

#include "platform/text/Ascii.h"

namespace trekvoz::media {

const TagPicture* TagValues::Cover() const {
    if (pictures.empty()) return nullptr;
    const auto front = std::find_if(pictures.begin(), pictures.end(), [](const TagPicture& p) {
        return p.type == TagPicture::kFrontCover;
    });
    return front != pictures.end() ? &*front : &pictures.front();
}

void TagValues::MapTexts(const std::function<std::string(const std::string&)>& map) {
    for (std::string* text :
         {&title, &artist, &albumArtist, &album, &genre, &composer, &comment, &lyrics})
        *text = map(*text);
    for (Credit& credit : involvedPeople) {
        credit.role = map(credit.role);
        credit.person = map(credit.person);
    }
    for (UserText& text : userTexts) text.value = map(text.value);
    for (TagPicture& picture : pictures) picture.description = map(picture.description);
}

void TagValues::DropReplayGain() {
    std::erase_if(userTexts,
                  [](const UserText& text) { return IsReplayGainName(text.description); });
}

bool IsReplayGainName(const std::string& description) {
    constexpr std::string_view kPrefix = "replaygain_";
    return platform::EqualsIgnoringAsciiCase(
        std::string_view(description).substr(0, kPrefix.size()), kPrefix);
}

}  // namespace trekvoz::media
