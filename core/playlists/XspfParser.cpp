/*
 * Turns each XSPF track into a playlist entry; one without a location gives none, while a missing
 * title becomes empty text.
 */
#include "core/playlists/XspfParser.h"

#include "core/playlists/XmlRecords.h"

namespace trekvoz::playlists {

void ParseXspf(std::string_view bytes, EntrySink& sink) {
    // The order of these fields fixes the indexes below: track[2] is the duration.
    const XmlRecordSpec spec{{"playlist", "trackList", "track"}, {"location", "title", "duration"}};
    ReadXmlRecords(bytes, spec, [&](XmlRecord& track) {
        if (!track[0]) return;
        KeepEntry(sink, {std::move(*track[0]),
                         {},
                         track[1] ? std::string(TrimBlanks(*track[1])) : std::string(),
                         track[2] ? ParseSeconds(*track[2], 1000) : std::nullopt,
                         {}});
    });
}

}  // namespace trekvoz::playlists
