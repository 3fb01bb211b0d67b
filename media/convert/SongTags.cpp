#include "media/convert/SongTags.h"

#include <algorithm>
#include <array>

#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

namespace trekvoz::convert {
namespace {

// The first four digits in a row, as "1999" in "1999-05-01" or "May 1999".
std::optional<std::string> YearOf(std::string_view date) {
    for (std::size_t i = 0; i + 4 <= date.size(); ++i) {
        const auto four = date.substr(i, 4);
        if (std::ranges::all_of(four, platform::IsAsciiDigit)) return std::string(four);
    }
    return std::nullopt;
}

}  // namespace

std::string_view CutToCodePoints(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!platform::IsUtf8Continuation(text[i]) && seen++ == count) return text.substr(0, i);
    }
    return text;
}

SongTags TagsFrom(const std::vector<TagEntry>& entries) {
    SongTags tags;
    struct Field {
        std::array<std::string_view, 2> keys;
        std::optional<std::string> SongTags::*member;
    };
    static constexpr Field kFields[] = {
        {{"title", "title"}, &SongTags::title}, {{"artist", "artist"}, &SongTags::artist},
        {{"album", "album"}, &SongTags::album}, {{"track", "tracknumber"}, &SongTags::track},
        {{"date", "year"}, &SongTags::year},    {{"genre", "genre"}, &SongTags::genre},
    };
    for (const TagEntry& entry : entries) {
        const std::string& value = entry.second;
        for (const Field& field : kFields) {
            auto& slot = tags.*field.member;
            const auto matches = [&](std::string_view k) {
                return platform::EqualsIgnoringAsciiCase(k, entry.first);
            };
            if (slot || std::ranges::none_of(field.keys, matches)) continue;
            if (field.member == &SongTags::year) {
                slot = YearOf(value);
            } else if (!value.empty()) {
                slot = std::string(CutToCodePoints(value, kMaxTagLength));
            }
        }
    }
    return tags;
}

}  // namespace trekvoz::convert
