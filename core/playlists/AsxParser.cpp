/*
 * Hands the element and field names to the shared XML record reader and turns each record into a
 * playlist entry.
 */
#include "core/playlists/AsxParser.h"

#include "core/playlists/XmlRecords.h"

namespace trekvoz::playlists {

void ParseAsx(std::string_view bytes, EntrySink& sink) {
    const XmlRecordSpec spec{{"asx", "entry"}, {"ref@href", "title"}, /*ignoreCase=*/true};
    ReadXmlRecords(bytes, spec, [&](XmlRecord& entry) {
        // Fields come in the order the spec names them: 0 is the location, 1 the title. A record
        // without a location is dropped.
        if (!entry[0]) return;
        KeepEntry(sink, {std::move(*entry[0]),
                         {},
                         entry[1] ? std::string(TrimBlanks(*entry[1])) : std::string(),
                         {},
                         {}});
    });
}

}  // namespace trekvoz::playlists
