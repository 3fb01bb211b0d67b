#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz::playlists {

// What to take from an XML playlist: every element at `path` (element names from the root
// down, compared without namespace prefix) is a record, and each field is read from it: the
// text of a child element ("title"), an attribute of the record ("@src"), or an attribute of
// a child ("ref@href"). The first occurrence of a field counts.
struct XmlRecordSpec {
    std::vector<std::string_view> path;
    std::vector<std::string_view> fields;
    bool ignoreCase = false;  // element and attribute names in any letter case
};

// One record's fields in the order XmlRecordSpec names them, in UTF-8; nothing for a field
// not there. A value longer than kMaxLocationBytes is cut to just over it, so it is still
// seen as too long without being held whole.
using XmlRecord = std::vector<std::optional<std::string>>;

// Reads the records in document order and hands each to `take`. Loads no external entity
// and bounds entity expansion; a broken file yields the records read before the fault, and
// the fields read whole of the one it broke off in.
void ReadXmlRecords(std::string_view bytes, const XmlRecordSpec& spec,
                    const std::function<void(XmlRecord&)>& take);

// The same records, read in parts at once: each after the first from the end of a record at
// or after its byte offset in `arounds` on (ReadXmlRecords cuts a large file into equal
// shares). A reader goes on alone past where the next part starts when that part can't be
// split off or has not said in time where the reader stops: `settled` makes each wait for
// that, so that a small file splits too.
void ReadXmlRecordsInParts(std::string_view bytes, const XmlRecordSpec& spec,
                           const std::function<void(XmlRecord&)>& take,
                           const std::vector<std::size_t>& arounds, bool settled);

// The name of the root element (without namespace prefix); empty when there is none.
std::string XmlRootName(std::string_view bytes);

}  // namespace trekvoz::playlists
