// XSPF, WPL and ASX: the three XML playlists.
#include <gtest/gtest.h>

#include <chrono>

#include "core/playlists/AsxParser.h"
#include "core/playlists/WplParser.h"
#include "core/playlists/XspfParser.h"
#include "platform/text/Windows1251.h"
#include "tests/core/playlists/TestPlaylists.h"

namespace trekvoz::playlists {
namespace {

using Entries = std::vector<PlaylistEntry>;
using namespace std::string_literals;

// One row of a table test, shared by the tests of all three formats. It has no encoding flag,
// because these parsers take nothing but the bytes.
struct Case {
    const char* name;
    std::string bytes;
    Entries entries;
};

TEST(XspfParserTest, ReadsThePlaylistsOfCommonPlayers) {
    // Only a location directly inside a track counts, so the one in VLC's extension is skipped,
    // and of two in one track the first wins. Durations are milliseconds: 287400 gives 287
    // seconds. Locations come out as written, with percent escapes and surrounding blanks kept.
    // Text may reach the parser in pieces: the one before the CDATA section, the section itself
    // and the rest must join into one location.
    const Case cases[] = {
        {"VLC: file URLs, durations in milliseconds, extensions of its own",
         R"(<?xml version="1.0" encoding="UTF-8"?>
<playlist xmlns="http://xspf.org/ns/0/" xmlns:vlc="http://www.videolan.org/vlc/playlist/ns/0/" version="1">
	<title>Плейлист</title>
	<trackList>
		<track>
			<location>file:///home/user/Music/%D0%9A%D0%B8%D0%BD%D0%BE/Kino.mp3</location>
			<title>Группа крови</title>
			<duration>287400</duration>
			<extension application="http://www.videolan.org/vlc/playlist/0">
				<vlc:id>0</vlc:id>
				<location>not this</location>
			</extension>
		</track>
		<track>
			<location>http://radio.example.net/stream</location>
		</track>
	</trackList>
	<extension application="http://www.videolan.org/vlc/playlist/0">
		<vlc:item tid="0"/>
	</extension>
</playlist>
)",
         {Entry("file:///home/user/Music/%D0%9A%D0%B8%D0%BD%D0%BE/Kino.mp3", "Группа крови", 287),
          Entry("http://radio.example.net/stream")}},
        {"Clementine and Strawberry style: relative locations, tags in any order",
         R"(<?xml version="1.0" encoding="UTF-8"?>
<playlist version="1" xmlns="http://xspf.org/ns/0/"><trackList>
<track><title>Звезда</title><creator>Кино</creator><album>Звезда по имени Солнце</album><duration>226000</duration><location>../Music/Кино/Звезда.mp3</location></track>
<track><location>Sigur%20R%C3%B3s/Hopp%C3%ADpolla.flac</location><location>second.flac</location><image>cover.jpg</image></track>
</trackList></playlist>)",
         {Entry("../Music/Кино/Звезда.mp3", "Звезда", 226),
          Entry("Sigur%20R%C3%B3s/Hopp%C3%ADpolla.flac")}},
        {"the declared encoding, CDATA and blanks around a location",
         platform::EncodeWindows1251(
             "<?xml version=\"1.0\" encoding=\"windows-1251\"?><playlist><trackList><track>"
             "<location>\n  Песня.mp3\n</location></track><track><location><![CDATA[a&b.mp3]]>"
             "</location></track></trackList></playlist>"),
         {Entry("\n  Песня.mp3\n"), Entry("a&b.mp3")}},
        {"UTF-16",
         Utf16(u"<playlist><trackList><track><location>Песня.mp3</location></track>"
               u"</trackList></playlist>"),
         {Entry("Песня.mp3")}},
        {"beyond the BMP, in pieces; a lone surrogate of broken UTF-16 reads as \"?\"",
         Utf16(u"<playlist><trackList><track><location>a\xD800.mp3</location><title>\xDC00x"
               u"</title></track><track><location>\U0001F3B5 <![CDATA[Live]]>.mp3</location>"
               u"</track></trackList></playlist>"),
         {Entry("a?.mp3", "?x"), Entry("\U0001F3B5 Live.mp3")}},
        {"tracks with no location, or outside the track list, are no entries",
         "<playlist><track><location>stray.mp3</location></track><trackList><track><title>T"
         "</title></track><track><location></location></track></trackList></playlist>",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parsed(ParseXspf, c.bytes), c.entries);
    }
}

TEST(WplParserTest, ReadsWindowsMediaPlayerPlaylists) {
    // The src attribute arrives with its XML references resolved: "&amp;" gives "&" and "&#1055;"
    // gives "П". The title in the head names the playlist, so the entries have none. In the second
    // row only the media inside both body and seq, and with a src, makes an entry.
    const Case cases[] = {
        {"Windows Media Player 12",
         R"(<?wpl version="1.0"?>
<smil>
    <head>
        <meta name="Generator" content="Microsoft Windows Media Player -- 12.0.19041.3636"/>
        <meta name="ItemCount" content="3"/>
        <title>Дорога</title>
    </head>
    <body>
        <seq>
            <media src="..\Music\ДДТ\Осень.mp3" tid="{5D3B1A2E-0C4F-4B8E-9C4B-2B6B2A1F0E11}"/>
            <media src="C:\Users\u\Music\Rock &amp; Roll.mp3"/>
            <media src="..\Music\It&apos;s &#1055;.wma" cid="{0}"/>
        </seq>
    </body>
</smil>
)",
         {Entry("..\\Music\\ДДТ\\Осень.mp3"), Entry("C:\\Users\\u\\Music\\Rock & Roll.mp3"),
          Entry("..\\Music\\It's П.wma")}},
        {"media outside body/seq and media without src are no entries",
         "<smil><head><media src=\"head.mp3\"/></head><body><media src=\"loose.mp3\"/><seq>"
         "<media/><media src=\"a.mp3\"/></seq></body></smil>",
         {Entry("a.mp3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parsed(ParseWpl, c.bytes), c.entries);
    }
}

TEST(AsxParserTest, ReadsNamesInAnyLetterCase) {
    // Element and attribute names match in any letter case, so ENTRY, Entry and entry are the
    // same, as are HREF and Href. The first ref of an entry wins, and the fallback after it is
    // ignored. A title belongs to its entry whether it stands before or after the ref, and the
    // playlist's own title goes to no entry.
    const Case cases[] = {
        {"Windows Media Player style, upper case",
         R"(<ASX VERSION="3.0">
  <TITLE>Radio</TITLE>
  <ENTRY>
    <TITLE>Песня</TITLE>
    <REF HREF="C:\Music\Песня.wma"/>
  </ENTRY>
  <Entry><Ref href="mms://media.example.com/live"/><Ref href="http://fallback.example.com/"/></Entry>
  <entry><ref Href="file:///C:/Music/b.mp3" /><title>B</title></entry>
  <entry><title>no ref</title></entry>
</ASX>)",
         {Entry("C:\\Music\\Песня.wma", "Песня"), Entry("mms://media.example.com/live"),
          Entry("file:///C:/Music/b.mp3", "B")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parsed(ParseAsx, c.bytes), c.entries);
    }
}

// Each gives a list, maybe empty, at once and without holding more than the file.
TEST(XmlParsersTest, BadInputGivesTheEntriesReadBeforeIt) {
    const std::string bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE playlist [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
        "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
        "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g "
        "\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
        "<playlist><trackList><track><location>a.mp3</location></track>"
        "<track><location>&g;</location></track></trackList></playlist>";
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE playlist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<playlist><trackList><track><location>&x;b.mp3</location></track></trackList></playlist>";
    std::string deep = "<playlist><trackList><track><location>a.mp3</location></track>";
    for (int i = 0; i < 100000; ++i) deep += "<track>";
    std::string deepClosed = deep;
    for (int i = 0; i < 100000; ++i) deepClosed += "</track>";
    deepClosed += "<track><location>b.mp3</location></track></trackList></playlist>";
    const std::string longest(kMaxLocationBytes, 'x');
    const Case cases[] = {
        {"cut off inside a track: its whole location counts",
         "<playlist><trackList><track><location>a.mp3</location></track><track><location>b.mp3"
         "</location><title>B",
         {Entry("a.mp3"), Entry("b.mp3")}},
        {"cut off inside a location: that one does not",
         "<playlist><trackList><track><location>a.mp3</location></track><track><location>b.m",
         {Entry("a.mp3")}},
        {"broken markup",
         "<playlist><trackList><track><location>a.mp3</location></track><tr<<>",
         {Entry("a.mp3")}},
        {"an entity bomb", bomb, {Entry("a.mp3")}},
        {"an external entity is never loaded", external, {Entry("b.mp3")}},
        {"nested 100,000 deep, never closed", deep, {Entry("a.mp3")}},
        {"nested 100,000 deep and closed", deepClosed, {Entry("a.mp3"), Entry("b.mp3")}},
        {"locations longer than any path are not kept",
         "<playlist><trackList><track><location>" + longest +
             "</location></track><track>"
             "<location>" +
             longest + "y</location></track><track><location>" + std::string(100 << 20, 'z') +
             "</location></track></trackList></playlist>",
         {Entry(longest)}},
        {"binary garbage", "\x00\xFF<\x01>\xFE<playlist>\0"s, {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        Entries entries = Parsed(ParseXspf, c.bytes);
        for (PlaylistEntry& entry : entries)  // the external entity's text, if ever read
            EXPECT_EQ(entry.location.find("root:"), std::string::npos);
        EXPECT_EQ(entries, c.entries);
        // A blow-up (an entity bomb expanded, a quadratic walk) takes minutes; a case read
        // in linear time takes a few seconds even under ThreadSanitizer on a busy machine.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  30.0);
    }
    // The same faults in the other two formats.
    EXPECT_EQ(
        Parsed(ParseWpl, "<smil><body><seq><media src=\"a.mp3\"/><media src=\"b.mp3\"></seq>"),
        (Entries{Entry("a.mp3"), Entry("b.mp3")}));
    EXPECT_EQ(
        Parsed(ParseAsx,
               "<asx><entry><ref href=\"a.mp3\"/></entry><entry><ref href=\"http://x/?a=1&b=2\"/>"),
        (Entries{Entry("a.mp3")}));
}

}  // namespace
}  // namespace trekvoz::playlists
