#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trekvoz::convert {

// The six tags a converted song carries; every other one, and every picture, is dropped.
struct SongTags {
    std::optional<std::string> title{}, artist{}, album{}, track{}, year{}, genre{};

    bool operator==(const SongTags&) const = default;
};

// A tag as a source holds it: key and UTF-8 value.
using TagEntry = std::pair<std::string, std::string>;

// The six tags from a source's entries, the earlier entry winning (the container's before the
// audio stream's). Keys match without regard to case; the track is `track` or `TRACKNUMBER`,
// the year the first four digits of `date` or `year`. Each value is cut to kMaxTagLength code
// points.
SongTags TagsFrom(const std::vector<TagEntry>& entries);

inline constexpr std::size_t kMaxTagLength = 1024;

// `text` cut to at most `count` code points, never inside one.
std::string_view CutToCodePoints(std::string_view text, std::size_t count);

}  // namespace trekvoz::convert
