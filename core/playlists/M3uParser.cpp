/*
 * Walks the two readings of an M3U in step and hands KeepEntry each line that is neither blank nor
 * a directive. What an #EXTINF says waits in the pending variables until the next entry takes it,
 * across blank lines and other directives; a second #EXTINF before then replaces the first.
 */
#include "core/playlists/M3uParser.h"

#include <algorithm>

#include "core/playlists/PlaylistText.h"

namespace trekvoz::playlists {

namespace {

constexpr std::string_view kExtinf = "#EXTINF:";

struct TrackInfo {
    std::string title;
    std::optional<std::int64_t> lengthSeconds;
};

// "#EXTINF:<seconds>[ attributes],<title>"; a comma inside quoted attribute values
// (tvg-name="a, b") does not start the title.
TrackInfo ParseExtinf(std::string_view directive) {
    directive.remove_prefix(kExtinf.size());
    TrackInfo info;
    const std::string_view length =
        directive.substr(std::min(directive.find_first_not_of(" \t"), directive.size()));
    // The length ends at the first blank or comma: '#EXTINF:215 tvg-name="a, b",Song' gives 215
    // here and "Song" below. A "-1" gives no length.
    info.lengthSeconds = ParseSeconds(length.substr(0, length.find_first_of(", \t")));
    bool quoted = false;
    for (std::size_t i = 0; i < directive.size(); ++i) {
        if (directive[i] == '"') quoted = !quoted;
        if (directive[i] == ',' && !quoted) {
            info.title = TrimBlanks(directive.substr(i + 1));
            break;
        }
    }
    return info;
}

}  // namespace

void ParseM3u(std::string_view bytes, bool utf8ByName, EntrySink& sink) {
    const DecodedText decoded = DecodePlaylistText(bytes, utf8ByName);
    LineReader lines(decoded.text);
    LineReader western(decoded.western);
    TrackInfo pending;
    std::string pendingWesternTitle;
    while (const std::optional<std::string_view> line = lines.Next()) {
        // Read before any line is skipped, or the two readings would fall out of step.
        const std::string_view westernLine = western.Next().value_or("");
        const std::string_view content = TrimBlanks(*line);
        if (content.empty()) continue;
        if (content.front() == '#') {
            if (content.starts_with(kExtinf)) {
                pending = ParseExtinf(content);
                // Both readings have one code point per byte, so the directive parses alike.
                if (!westernLine.empty())
                    pendingWesternTitle = ParseExtinf(TrimBlanks(westernLine)).title;
            }
            continue;
        }
        KeepEntry(sink, {std::string(*line), std::string(westernLine), std::move(pending.title),
                         pending.lengthSeconds, std::move(pendingWesternTitle)});
        // The old length and the moved-from title must not reach the next entry, which may have no
        // #EXTINF of its own.
        pending = {};
        pendingWesternTitle.clear();
    }
}

}  // namespace trekvoz::playlists
