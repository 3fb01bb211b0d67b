// A large XML playlist is read in parts at once; wherever the parts start, the records are
// those a single reader reads.
#include "core/playlists/XmlRecords.h"

#include <gtest/gtest.h>

#include "tests/core/playlists/TestPlaylists.h"

namespace trekvoz::playlists {
namespace {

// The single reader's records are what InTwo is measured against. The callback gets a mutable
// reference, so the record is copied out at once and later changes to the reader's own object
// don't reach the collected list.
std::vector<XmlRecord> InOne(std::string_view bytes, const XmlRecordSpec& spec) {
    std::vector<XmlRecord> records;
    ReadXmlRecords(bytes, spec, [&](XmlRecord& record) { records.push_back(record); });
    return records;
}

std::vector<XmlRecord> InTwo(std::string_view bytes, const XmlRecordSpec& spec,
                             std::size_t around) {
    std::vector<XmlRecord> records;
    ReadXmlRecordsInParts(
        bytes, spec, [&](XmlRecord& record) { records.push_back(record); }, {around},
        /*settled=*/true);
    return records;
}

std::vector<XmlRecord> InParts(std::string_view bytes, const XmlRecordSpec& spec,
                               const std::vector<std::size_t>& arounds) {
    std::vector<XmlRecord> records;
    ReadXmlRecordsInParts(
        bytes, spec, [&](XmlRecord& record) { records.push_back(record); }, arounds,
        /*settled=*/true);
    return records;
}

TEST(XmlRecordsTest, PartsReadWhatOneReaderReads) {
    const XmlRecordSpec xspf{{"playlist", "trackList", "track"}, {"location", "title"}};
    const XmlRecordSpec asx{{"asx", "entry"}, {"ref@href", "title"}, /*ignoreCase=*/true};
    const XmlRecordSpec bare{{"playlist", "trackList", "track"}, {}};
    struct Case {
        const char* name;
        const XmlRecordSpec* spec;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain, CR LF, Cyrillic and beyond the BMP", &xspf,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<playlist xmlns=\"http://xspf.org/ns/0/\">"
         "<title>Плейлист</title>\r\n<trackList>\r\n<track><location>а.mp3</location></track>\r\n"
         "<track><location>\U0001F3B5.mp3</location><title>б</title></track>\r\n"
         "<track><location>c.mp3</location></track></trackList></playlist>"},
        {"end tags in a comment, in CDATA and in a title", &xspf,
         "<playlist><trackList><track><location>a</location></track><!-- </track> -->"
         "<track><location><![CDATA[</track>]]></location></track><track><title>&lt;/track>"
         "</title><location>c</location></track><track><location>d</location></track>"
         "</trackList></playlist>"},
        {"a namespace declared on a record, a prefix on the root", &xspf,
         "<x:playlist xmlns:x=\"urn:x\"><x:trackList><track xmlns:y=\"urn:y\"><y:a/>"
         "<location>a</location></track><track><location>b</location></track>"
         "<track><location>c</location></track></x:trackList></x:playlist>"},
        {"records in two track lists and outside them", &xspf,
         "<playlist><trackList><track><location>a</location></track></trackList>"
         "<track><location>stray</location></track><trackList><track><location>b</location>"
         "</track><track><location>c</location></track></trackList></playlist>"},
        {"a track list inside a record", &xspf,
         "<playlist><trackList><track><trackList><track><location>inner</location></track>"
         "</trackList><location>a</location></track><track><location>b</location></track>"
         "</trackList></playlist>"},
        {"broken after the middle", &xspf,
         "<playlist><trackList><track><location>a</location></track><track><location>b"
         "</location></track><track><location>c</location><title>t</ti"},
        {"broken before the middle", &xspf,
         "<playlist><trackList><track><location>a</location></track><track><location>b<"
         "/location></track><track><location>c</location></track></trackList></playlist>"},
        {"a document type with an entity", &xspf,
         "<!DOCTYPE playlist [<!ENTITY e \"x.mp3\">]><playlist><trackList><track><location>&e;"
         "</location></track><track><location>b</location></track></trackList></playlist>"},
        {"declared in another encoding", &xspf,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><playlist><trackList><track><location>"
         "a</location></track><track><location>b</location></track></trackList></playlist>"},
        {"bytes that are no UTF-8", &xspf,
         "<playlist><trackList><track><location>a</location></track><track><location>b"
         "</location></track><track><location>\xE9</location></track></trackList></playlist>"},
        {"UTF-16", &xspf,
         Utf16(u"<playlist><trackList><track><location>a</location></track><track><location>"
               u"b</location></track></trackList></playlist>")},
        {"records with no fields", &bare,
         "<playlist><trackList><track/><track><location>b</location></track><track/>"
         "</trackList></playlist>"},
        {"ASX in any letter case", &asx,
         "<ASX version=\"3.0\">\r\n<Entry><Ref HREF=\"a\"/></Entry>\r\n<ENTRY><TITLE>t</TITLE>"
         "<REF href=\"b\"/></ENTRY>\r\n<entry><ref href=\"c\"/></entry>\r\n</asx>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<XmlRecord> expected = InOne(c.bytes, *c.spec);
        for (std::size_t around = 0; around <= c.bytes.size(); ++around)
            ASSERT_EQ(InTwo(c.bytes, *c.spec, around), expected) << "from byte " << around;
        // Three parts, and the same cut twice.
        for (std::size_t a = 0; a <= c.bytes.size(); a += 11)
            for (std::size_t b = a; b <= c.bytes.size(); b += 13)
                ASSERT_EQ(InParts(c.bytes, *c.spec, {a, b}), expected)
                    << "from bytes " << a << " and " << b;
    }
}

TEST(XmlRecordsTest, ALargePlaylistReadsInParts) {
    const XmlRecordSpec spec{{"playlist", "trackList", "track"}, {"location"}};
    std::string bytes = "<playlist><trackList>";
    std::vector<XmlRecord> expected;
    for (int i = 0; bytes.size() < (std::size_t(3) << 20); ++i) {
        const std::string name = "Песня " + std::to_string(i) + ".mp3";
        bytes.append("\n\t<track><location>").append(name).append("</location></track>");
        expected.push_back({name});
    }
    bytes.append("</trackList></playlist>");
    EXPECT_EQ(InOne(bytes, spec), expected);
    EXPECT_EQ(InParts(bytes, spec, {bytes.size() / 5, bytes.size() / 3, bytes.size() / 2}),
              expected);
}

}  // namespace
}  // namespace trekvoz::playlists
