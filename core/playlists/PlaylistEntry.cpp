/*
 * Trims, checks and converts what the parsers read, so that an entry reaching a sink through
 * KeepEntry has a non-blank location of bounded size.
 */
#include "core/playlists/PlaylistEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace trekvoz::playlists {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

}  // namespace

void KeepEntry(EntrySink& sink, PlaylistEntry entry) {
    if (TrimBlanks(entry.location).empty() || entry.location.size() > kMaxLocationBytes) return;
    // Both western fields go together: the same location read twice adds no file to try, and its
    // title counts only with it.
    if (entry.western.size() > kMaxLocationBytes || entry.western == entry.location) {
        entry.western.clear();
        entry.westernTitle.clear();
    }
    sink.Take(std::move(entry));
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::optional<std::int64_t> ParseSeconds(std::string_view text, double scale) {
    text = TrimBlanks(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    // "-0.4" rounds to minus zero and passes as 0, while "-1" fails. Written as a negated range,
    // the test below also turns away a NaN.
    value = std::nearbyint(value / scale);
    // Ten years is more than any track; beyond that the number is noise.
    if (!(value >= 0 && value <= 315576000.0)) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

}  // namespace trekvoz::playlists
