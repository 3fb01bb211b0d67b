/*
 * Feeds PLS text to ParsePls and checks how numbered File, Title and Length keys are gathered into
 * entries. The tables compare whole entries, the next test looks at the second reading of
 * Windows-1251 values, and the last one uses extreme inputs to show that the result grows with the
 * distinct numbers in the file, not with their size.
 */
#include "core/playlists/PlsParser.h"

#include <gtest/gtest.h>

#include "tests/core/playlists/TestPlaylists.h"

namespace trekvoz::playlists {
namespace {

using Entries = std::vector<PlaylistEntry>;

// Keeps the western fields, so a table row in Windows-1251 would also have to list its
// Windows-1252 reading. The rows here are UTF-8 or UTF-16, which have none.
Entries Read(std::string_view bytes) {
    return Parsed(ParsePls, bytes, false);
}

TEST(PlsParserTest, ReadsThePlaylistsOfCommonPlayers) {
    struct Case {
        const char* name;
        std::string bytes;
        Entries entries;
    };
    // Numbers are compared by value and at any size. 18446744073709551616 is 2 to the 64th and
    // 4294967296 is 2 to the 32nd: cut to 64 or 32 bits they would fall together with File0, and
    // sorted as text the larger would come before 2. Blanks after "=" are dropped, while a blank
    // at the end of a location stays. A title without a file, or a File key with an empty value,
    // makes no entry.
    const Case cases[] = {
        {"Winamp: Windows paths, CR LF",
         "[playlist]\r\nFile1=C:\\Music\\Кино\\Звезда.mp3\r\nTitle1=Кино - "
         "Звезда\r\nLength1=226\r\n"
         "File2=..\\a.mp3\r\nTitle2=A\r\nLength2=-1\r\nNumberOfEntries=2\r\nVersion=2\r\n",
         {Entry("C:\\Music\\Кино\\Звезда.mp3", "Кино - Звезда", 226), Entry("..\\a.mp3", "A")}},
        {"Audacious: file URLs, LF",
         "[playlist]\nNumberOfEntries=2\nFile1=file:///home/user/Music/"
         "%D0%9F%D0%B5%D1%81%D0%BD%D1%8F.mp3\n"
         "Title1=Песня\nLength1=200\nFile2=file:///home/user/Music/Beyonc%C3%A9.ogg\n",
         {Entry("file:///home/user/Music/%D0%9F%D0%B5%D1%81%D0%BD%D1%8F.mp3", "Песня", 200),
          Entry("file:///home/user/Music/Beyonc%C3%A9.ogg")}},
        {"VLC: a stream",
         "[playlist]\nFile1=http://radio.example.net:8000/live\nTitle1=Radio\nLength1=-1\n"
         "NumberOfEntries=1\nVersion=2\n",
         {Entry("http://radio.example.net:8000/live", "Radio")}},
        {"UTF-16 with its byte-order mark",
         Utf16(u"[playlist]\r\nFile1=Песня.mp3\r\n"),
         {Entry("Песня.mp3")}},
        {"keys in any letter case, blanks around \"=\"",
         "[Playlist]\nFILE1 = a.mp3 \ntitle1=  A\nLENGTH1 =5\n",
         {Entry("a.mp3 ", "A", 5)}},
        {"entries in the order of their numbers, not of the lines",
         "[playlist]\nFile3=c.mp3\nFile1=a.mp3\nTitle3=C\nFile2=b.mp3\n",
         {Entry("a.mp3"), Entry("b.mp3"), Entry("c.mp3", "C")}},
        {"a repeated number takes its last value; leading zeros name the same number",
         "[playlist]\nFile1=a.mp3\nFile01=b.mp3\nFile2=c.mp3\n",
         {Entry("b.mp3"), Entry("c.mp3")}},
        {"numbers past every integer type",
         "[playlist]\nFile18446744073709551616=z.mp3\nFile4294967296=y.mp3\nFile2=x.mp3\nFile0=w."
         "mp3\n",
         {Entry("w.mp3"), Entry("x.mp3"), Entry("y.mp3"), Entry("z.mp3")}},
        {"no header: the keys still count", "File1=a.mp3\n", {Entry("a.mp3")}},
        {"other sections, other keys and broken keys are skipped",
         "[playlist]\nFile1=a.mp3\n;File2=b.mp3\nFile=c.mp3\nFiles3=d.mp3\nFile4x=e.mp3\n"
         "File5=\nTitle6=no file\nnot a key\n[other]\nFile7=f.mp3\n",
         {Entry("a.mp3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.bytes), c.entries);
    }
}

TEST(PlsParserTest, GivesTheWindows1252ReadingOfAWindows1251Value) {
    // The title's bytes are not valid UTF-8 either, and one decision covers the whole file, so
    // location and title are both read as Windows-1251.
    const Entries entries =
        Read("[playlist]\r\nFile1=Mot\xF6rhead.mp3\r\nTitle1=\xCF\xE5\xF1\xED\xFF\r\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].location, "Motцrhead.mp3");
    EXPECT_EQ(entries[0].western, "Motörhead.mp3");
    EXPECT_EQ(entries[0].title, "Песня");
}

TEST(PlsParserTest, MemoryFollowsTheLinesNotTheNumbers) {
    std::string repeated = "[playlist]\n";
    // All 100,000 lines name the same number, so each replaces the value before it and one entry
    // is left.
    for (int i = 0; i < 100000; ++i) repeated += "File1=a.mp3\n";
    EXPECT_EQ(Read(repeated), (Entries{Entry("a.mp3")}));
    // A number of a million digits is one entry, ordered after every shorter one.
    EXPECT_EQ(Read("File9" + std::string(1000000, '9') + "=b.mp3\nFile99=a.mp3\n"),
              (Entries{Entry("a.mp3"), Entry("b.mp3")}));
}

}  // namespace
}  // namespace trekvoz::playlists
