/*
 * Turns each WPL media element into a playlist entry in document order; one without a "src"
 * attribute gives no entry.
 */
#include "core/playlists/WplParser.h"

#include "core/playlists/XmlRecords.h"

namespace trekvoz::playlists {

void ParseWpl(std::string_view bytes, EntrySink& sink) {
    const XmlRecordSpec spec{{"smil", "body", "seq", "media"}, {"@src"}};
    ReadXmlRecords(bytes, spec, [&](XmlRecord& media) {
        if (media[0]) KeepEntry(sink, {std::move(*media[0]), {}, {}, {}, {}});
    });
}

}  // namespace trekvoz::playlists
