#include "core/playlists/AsxParser.h"

#include "core/playlists/XmlRecords.h"

namespace trekvoz::playlists {

ParsedPlaylist ParseAsx(std::string_view bytes) {
    ParsedPlaylist parsed;
    const XmlRecordSpec spec{{"asx", "entry"}, {"ref@href", "title"}, /*ignoreCase=*/true};
    ReadXmlRecords(bytes, spec, [&](XmlRecord& entry) {
        if (!entry[0]) return;
        KeepEntry(parsed.entries,
                  {std::move(*entry[0]), {}, std::string(TrimBlanks(entry[1].value_or(""))), {}});
    });
    return parsed;
}

}  // namespace trekvoz::playlists
