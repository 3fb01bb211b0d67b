#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/playlists/PlaylistEntry.h"

namespace trekvoz::playlists {

// Readable failures: an entry as {location | western | title | length | western title}.
inline void PrintTo(const PlaylistEntry& entry, std::ostream* out) {
    *out << "{" << entry.location << " | " << entry.western << " | " << entry.title << " | ";
    if (entry.lengthSeconds)
        *out << *entry.lengthSeconds;
    else
        *out << "-";
    *out << " | " << entry.westernTitle << "}";
}

// An entry with only a location, or with a title and a length too.
inline PlaylistEntry Entry(std::string location, std::string title = {},
                           std::optional<std::int64_t> seconds = std::nullopt) {
    return {std::move(location), {}, std::move(title), seconds, {}};
}

// The entries a parser hands on: Parsed(ParseM3u, bytes, false).
template <typename Parser, typename... Args>
std::vector<PlaylistEntry> Parsed(Parser parse, Args&&... args) {
    EntryList list;
    parse(std::forward<Args>(args)..., list);
    return std::move(list.entries);
}

// UTF-16 bytes of BMP text, behind their byte-order mark.
inline std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

}  // namespace trekvoz::playlists
