#include "core/playlists/M3uParser.h"

#include <gtest/gtest.h>

#include "platform/text/Windows1251.h"
#include "tests/core/playlists/TestPlaylists.h"

namespace trekvoz::playlists {
namespace {

using Entries = std::vector<PlaylistEntry>;

// Entry() leaves both western fields empty, while the parser fills them for a Windows-1251
// playlist such as the Winamp row. Clearing them lets one comparison serve every encoding, but it
// also means that a wrong Windows-1252 reading goes unnoticed by any test that calls this.
Entries Locations(std::string_view bytes, bool m3u8 = false) {
    Entries entries = Parsed(ParseM3u, bytes, m3u8);
    for (PlaylistEntry& entry : entries) {
        entry.western.clear();
        entry.westernTitle.clear();
    }
    return entries;
}

// Playlists shaped like those common players write.
TEST(M3uParserTest, ReadsThePlaylistsOfCommonPlayers) {
    struct Case {
        const char* name;
        std::string bytes;
        bool m3u8;
        Entries entries;
    };
    // In the VLC row the option line does not use up the information before it: Halo keeps its
    // title and 212 seconds, and the stream's length of -1 becomes no length. In the AIMP row a
    // directive after a file, such as #EXTGRP, changes neither that file nor the next. The iTunes
    // row ends without a line break, and its last file still counts.
    const Case cases[] = {
        {"Winamp: Windows-1251, CR LF",
         platform::EncodeWindows1251(
             "#EXTM3U\r\n#EXTINF:215,ДДТ - Осень\r\nD:\\Music\\ДДТ\\Осень.mp3\r\n"
             "#EXTINF:187,Кино - Группа крови\r\n..\\Кино\\Группа крови.mp3\r\n"),
         false,
         {Entry("D:\\Music\\ДДТ\\Осень.mp3", "ДДТ - Осень", 215),
          Entry("..\\Кино\\Группа крови.mp3", "Кино - Группа крови", 187)}},
        {"foobar2000: .m3u8 with a byte-order mark",
         "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:245,Sigur Rós - Hoppípolla\r\n"
         "Sigur Rós\\Takk\\02 Hoppípolla.flac\r\n",
         true,
         {Entry("Sigur Rós\\Takk\\02 Hoppípolla.flac", "Sigur Rós - Hoppípolla", 245)}},
        {"VLC: file URLs, options between the information and the file, a stream",
         "#EXTM3U\n#EXTINF:212,Beyoncé - Halo\n#EXTVLCOPT:start-time=10\n"
         "file:///home/user/Music/Beyonc%C3%A9%20-%20Halo.mp3\n"
         "#EXTINF:-1,Radio\nhttp://radio.example.net:8000/stream\n",
         false,
         {Entry("file:///home/user/Music/Beyonc%C3%A9%20-%20Halo.mp3", "Beyoncé - Halo", 212),
          Entry("http://radio.example.net:8000/stream", "Radio")}},
        {"AIMP: album, artist, group and image directives",
         "#EXTM3U\r\n#PLAYLIST:Дорога\r\n#EXTALB:Альбом\r\n#EXTART:Артист\r\n"
         "#EXTINF:200,Артист - Песня\r\nПесня.mp3\r\n#EXTGRP:Rock\r\n#EXTIMG:cover.jpg\r\n"
         "#EXTINF:100,Другая\r\nДругая.mp3\r\n",
         true,
         {Entry("Песня.mp3", "Артист - Песня", 200), Entry("Другая.mp3", "Другая", 100)}},
        {"iTunes: CR alone ends the lines",
         "#EXTM3U\r#EXTINF:215,Halo\rC:\\Users\\u\\Music\\Halo.mp3\r#EXTINF:90,Intro\rIntro.mp3",
         false,
         {Entry("C:\\Users\\u\\Music\\Halo.mp3", "Halo", 215), Entry("Intro.mp3", "Intro", 90)}},
        {"Windows Media Player: a plain list, every line a file",
         "a.mp3\r\nb.mp3\r\nc.mp3\r\nd.mp3\r\ne.mp3\r\n",
         false,
         {Entry("a.mp3"), Entry("b.mp3"), Entry("c.mp3"), Entry("d.mp3"), Entry("e.mp3")}},
        {"IPTV-style attributes: a quoted comma starts no title",
         "#EXTM3U\n#EXTINF:-1 tvg-id=\"n1\" tvg-name=\"News, Sport\",Channel One\n"
         "rtsp://tv.example.org/one\n",
         false,
         {Entry("rtsp://tv.example.org/one", "Channel One")}},
        {"comments, blank lines and blanks kept as read",
         "# made by hand\n\n   \n\t# indented comment\n  a.mp3 \n\n\n",
         false,
         {Entry("  a.mp3 ")}},
        {"a missing information line shifts nothing",
         "#EXTM3U\n#EXTINF:1,A\na.mp3\nb.mp3\n#EXTINF:3,C\nc.mp3\n",
         false,
         {Entry("a.mp3", "A", 1), Entry("b.mp3"), Entry("c.mp3", "C", 3)}},
        {"UTF-16 LE",
         Utf16(u"#EXTM3U\r\n#EXTINF:1,Песня\r\nПесня.mp3\r\n"),
         false,
         {Entry("Песня.mp3", "Песня", 1)}},
        {"UTF-16 BE", Utf16(u"Песня.mp3", true), false, {Entry("Песня.mp3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Locations(c.bytes, c.m3u8), c.entries);
    }
}

TEST(M3uParserTest, ReadsLengthAndTitleFromEachInformationLine) {
    struct Case {
        const char* extinf;
        std::string title;
        std::optional<std::int64_t> seconds;
    };
    // A fraction is rounded, not cut: 215.6 gives 216. The title starts after the first comma, so
    // later commas stay in it, and blanks around it go. A length that is negative, no number or
    // too large for 64 bits is dropped alone, and the title survives. With no comma there is a
    // length but an empty title.
    const Case cases[] = {
        {"#EXTINF:215,Artist - Title", "Artist - Title", 215},
        {"#EXTINF:215.6,Title", "Title", 216},
        {"#EXTINF: 7 ,  Title  ", "Title", 7},
        {"#EXTINF:-1,Stream", "Stream", std::nullopt},
        {"#EXTINF:abc,Title, with a comma", "Title, with a comma", std::nullopt},
        {"#EXTINF:99999999999999999999,Huge", "Huge", std::nullopt},
        {"#EXTINF:215", "", 215},
        {"#EXTINF", "", std::nullopt},  // no colon: no information
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extinf);
        // One plain file line follows each information line, so an entry comes out even when the
        // information is unusable, and its fields show what was taken from it.
        EXPECT_EQ(Locations(std::string(c.extinf) + "\na.mp3\n"),
                  (Entries{Entry("a.mp3", c.title, c.seconds)}));
    }
    // Information belongs to the next file line only.
    EXPECT_EQ(Locations("#EXTINF:5,A\n#EXTINF:6,B\nb.mp3\nc.mp3\n"),
              (Entries{Entry("b.mp3", "B", 6), Entry("c.mp3")}));
}

TEST(M3uParserTest, GivesTheWindows1252ReadingOfAWindows1251Line) {
    // The byte F6 followed by a plain letter is not valid UTF-8, so the text falls back to
    // Windows-1251. There F6 is "ц", and in Windows-1252 it is "ö". Locations would clear the
    // fields this test is about.
    const Entries entries =
        Parsed(ParseM3u,
               "#EXTINF:1,Mot\xF6rhead\r\nMot\xF6rhead.mp3\r\n\xCF\xE5\xF1\xED\xFF.mp3\r\n", false);
    // Stops the test on a wrong count, since the checks below index both entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].location, "Motцrhead.mp3");
    EXPECT_EQ(entries[0].western, "Motörhead.mp3");
    EXPECT_EQ(entries[0].title, "Motцrhead");
    EXPECT_EQ(entries[0].westernTitle, "Motörhead");
    EXPECT_EQ(entries[1].location, "Песня.mp3");
    EXPECT_EQ(entries[1].western, "Ïåñíÿ.mp3");
    // A UTF-8 playlist has one reading only.
    EXPECT_EQ(Parsed(ParseM3u, "Motörhead.mp3\n", false).front().western, "");
}

TEST(M3uParserTest, KeepsNoLocationLongerThanAnyPath) {
    // The limit counts bytes and is inclusive: a line of exactly kMaxLocationBytes is kept, one
    // byte more is not.
    const std::string longest(kMaxLocationBytes, 'x');
    const std::string tooLong(kMaxLocationBytes + 1, 'x');
    // The overlong line comes first, to show that dropping it neither ends the parse nor joins its
    // tail to the next line. The CR LF after the longest line does not count towards its length.
    EXPECT_EQ(Locations(tooLong + "\n" + longest + "\r\na.mp3"),
              (Entries{Entry(longest), Entry("a.mp3")}));
    // One line of 100 MB and nothing else.
    EXPECT_EQ(Locations(std::string(100 << 20, 'y')), Entries{});
}

}  // namespace
}  // namespace trekvoz::playlists
