#include "core/playlists/WplParser.h"

#include "core/playlists/XmlRecords.h"

namespace trekvoz::playlists {

ParsedPlaylist ParseWpl(std::string_view bytes) {
    ParsedPlaylist parsed;
    const XmlRecordSpec spec{{"smil", "body", "seq", "media"}, {"@src"}};
    ReadXmlRecords(bytes, spec, [&](XmlRecord& media) {
        if (media[0]) KeepEntry(parsed.entries, {std::move(*media[0]), {}, {}, {}});
    });
    return parsed;
}

}  // namespace trekvoz::playlists
