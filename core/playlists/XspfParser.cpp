#include "core/playlists/XspfParser.h"

#include "core/playlists/XmlRecords.h"

namespace trekvoz::playlists {

ParsedPlaylist ParseXspf(std::string_view bytes) {
    ParsedPlaylist parsed;
    parsed.form = LocationForm::Uri;
    const XmlRecordSpec spec{{"playlist", "trackList", "track"}, {"location", "title", "duration"}};
    ReadXmlRecords(bytes, spec, [&](XmlRecord& track) {
        if (!track[0]) return;
        KeepEntry(parsed.entries, {std::move(*track[0]),
                                   {},
                                   std::string(TrimBlanks(track[1].value_or(""))),
                                   track[2] ? ParseSeconds(*track[2], 1000) : std::nullopt});
    });
    return parsed;
}

}  // namespace trekvoz::playlists
