// An XML playlist read in parts at once gives the records of one reader, wherever the parts
// start. The first byte chooses the record spec, the next two where to split in two, the
// fourth where a third part starts after that.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/playlists/XmlRecords.h"
#include "fuzz/Check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    if (size < 4) return 0;
    const playlists::XmlRecordSpec specs[] = {
        {{"playlist", "trackList", "track"}, {"location", "title", "duration"}},
        {{"smil", "body", "seq", "media"}, {"@src"}},
        {{"asx", "entry"}, {"ref@href", "title"}, /*ignoreCase=*/true},
    };
    const playlists::XmlRecordSpec& spec = specs[data[0] % 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
    const std::size_t around = (std::size_t(data[1]) << 8 | data[2]) % (bytes.size() + 1);
    const std::size_t third = around + data[3] % (bytes.size() - around + 1);
    std::vector<playlists::XmlRecord> inOne, inTwo, inThree;
    playlists::ReadXmlRecords(bytes, spec,
                              [&](playlists::XmlRecord& record) { inOne.push_back(record); });
    playlists::ReadXmlRecordsInParts(
        bytes, spec, [&](playlists::XmlRecord& record) { inTwo.push_back(record); }, {around},
        /*settled=*/true);
    playlists::ReadXmlRecordsInParts(
        bytes, spec, [&](playlists::XmlRecord& record) { inThree.push_back(record); },
        {around, third}, /*settled=*/true);
    fuzz::Check(inOne == inTwo);
    fuzz::Check(inOne == inThree);
    return 0;
}
