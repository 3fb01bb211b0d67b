#include "core/playlists/PlaylistFormat.h"

#include <gtest/gtest.h>

#include "tests/core/playlists/TestPlaylists.h"

namespace trekvoz::playlists {
namespace {

TEST(PlaylistFormatTest, TakesTheContentWhereItSaysAndTheExtensionElse) {
    using F = PlaylistFormat;
    // The three XML samples are used twice: under their own extension and under a foreign or
    // missing one, where the root element has to decide.
    const std::string xspf =
        "<?xml version=\"1.0\"?>\n<playlist version=\"1\"><trackList/></playlist>";
    const std::string wpl = "<?wpl version=\"1.0\"?>\r\n<smil><body><seq/></body></smil>";
    const std::string asx = "<Asx version=\"3.0\"><entry/></Asx>";
    // The rows below use designated initializers, which must follow the order of these fields.
    struct Case {
        const char* name;
        std::string bytes;
        const char* extension;
        PlaylistFormat format;
    };
    // Recognised content wins over the name: a [playlist] header, a known XML root or #EXTM3U
    // decides under any extension. Without such a sign the name counts, so "File1=a.mp3" under
    // .Pls stays PLS. Text that is not XML cannot belong to an XML name, so plain lines under
    // .xspf are read as M3U. XML with an unknown root, and an empty file, keep the format of the
    // name.
    const Case cases[] = {
        {.name = "M3U by name", .bytes = "a.mp3\n", .extension = ".m3u", .format = F::M3u},
        {.name = "M3U8 by name, any letter case",
         .bytes = "a.mp3\n",
         .extension = ".M3U8",
         .format = F::M3u},
        {.name = "PLS by name, without its header",
         .bytes = "File1=a.mp3\n",
         .extension = ".Pls",
         .format = F::Pls},
        {.name = "XSPF by name", .bytes = xspf, .extension = ".xspf", .format = F::Xspf},
        {.name = "WPL by name", .bytes = wpl, .extension = ".WPL", .format = F::Wpl},
        {.name = "ASX by name", .bytes = asx, .extension = ".asx", .format = F::Asx},
        {.name = "unknown name: lines", .bytes = "a.mp3\n", .extension = ".txt", .format = F::M3u},
        {.name = "no extension: lines", .bytes = "a.mp3\n", .extension = "", .format = F::M3u},
        {.name = "PLS by content behind blank lines",
         .bytes = "\r\n  \r\n[playlist]\r\nFile1=a.mp3\r\n",
         .extension = ".m3u",
         .format = F::Pls},
        {.name = "PLS header in any letter case",
         .bytes = " [PlayList] \nFile1=a.mp3\n",
         .extension = "",
         .format = F::Pls},
        {.name = "PLS in UTF-16",
         .bytes = Utf16(u"[playlist]\r\nFile1=a.mp3\r\n"),
         .extension = ".m3u",
         .format = F::Pls},
        {.name = "XSPF under an .m3u name", .bytes = xspf, .extension = ".m3u", .format = F::Xspf},
        {.name = "WPL under a .pls name", .bytes = wpl, .extension = ".pls", .format = F::Wpl},
        {.name = "ASX under no name", .bytes = asx, .extension = "", .format = F::Asx},
        {.name = "XSPF in UTF-16",
         .bytes = Utf16(u"<playlist><trackList/></playlist>"),
         .extension = ".m3u",
         .format = F::Xspf},
        {.name = "an M3U under a .pls name",
         .bytes = "#EXTM3U\n#EXTINF:1,a\na.mp3\n",
         .extension = ".pls",
         .format = F::M3u},
        {.name = "lines under an .xspf name",
         .bytes = "a.mp3\n",
         .extension = ".xspf",
         .format = F::M3u},
        {.name = "XML of another kind keeps the name's parser",
         .bytes = "<html><body/></html>",
         .extension = ".xspf",
         .format = F::Xspf},
        {.name = "XML of another kind under an .m3u name",
         .bytes = "<html><body/></html>",
         .extension = ".m3u",
         .format = F::M3u},
        {.name = "empty file", .bytes = "", .extension = ".pls", .format = F::Pls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChoosePlaylistFormat(c.bytes, c.extension), c.format);
    }
}

// By content alone, whatever the name: what is no text is no playlist, unless a PLS or an
// XML playlist says it is one.
TEST(PlaylistFormatTest, TellsAPlaylistFromAFileThatIsNone) {
    using namespace std::string_literals;
    using F = PlaylistFormat;
    const std::string elf =
        "\x7F"
        "ELF\x02\x01\x01\0\0\0\0\0\xFF\xFF\r\n\x1B[0m\0\n"s;
    const std::string controls =
        "\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E"
        "a.mp3\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* extension;
        std::optional<PlaylistFormat> format;
    };
    const Case cases[] = {
        {"a program under an .m3u name", elf, ".m3u", std::nullopt},
        {"a program under an .m3u8 name", elf, ".m3u8", std::nullopt},
        {"a program under a .pls name", elf, ".pls", std::nullopt},
        {"a program under an .xspf name", elf, ".xspf", std::nullopt},
        {"mostly control bytes, no NUL", controls, ".m3u", std::nullopt},
        {"a header, then a NUL", "#EXTM3U\n#EXTINF:1,a\na.mp3\0\n"s, ".m3u", std::nullopt},
        {"UTF-16 without its mark", "a\0.\0m\0p\0\x33\0\n\0"s, ".m3u", std::nullopt},
        {"UTF-16 behind its mark", Utf16(u"a.mp3\r\n"), ".m3u", F::M3u},
        {"a PLS header, then a NUL", "[playlist]\nFile1=a\0.mp3\n"s, ".bin", F::Pls},
        {"an XSPF holding a NUL", "<playlist><trackList>\0</trackList></playlist>"s, "", F::Xspf},
        {"an empty file", "", ".m3u", F::M3u},
        {"a header alone", "#EXTM3U\r\n", ".m3u", F::M3u},
        {"a DOS end-of-file mark", "a.mp3\r\n\x1A", ".m3u", F::M3u},
        {"Windows-1251 with tabs", "\t\xCF\xE5\xF1\xED\xFF.mp3\r\n", ".m3u", F::M3u},
        {"half control bytes",
         "\x01\x02\x03"
         "ab\n",
         ".m3u", F::M3u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChoosePlaylistFormat(c.bytes, c.extension), c.format);
    }
}

std::vector<PlaylistEntry> Read(std::string_view bytes, std::string_view extension) {
    return Parsed(ParsePlaylist, *ChoosePlaylistFormat(bytes, extension), bytes, extension);
}

TEST(PlaylistFormatTest, ParsesWithTheParserOfTheFormat) {
    // The content has to win here: read as M3U lines, this text would give "[playlist]" and
    // "File1=a.mp3" as two files.
    EXPECT_EQ(Read("[playlist]\nFile1=a.mp3\n", ".m3u"),
              (std::vector<PlaylistEntry>{Entry("a.mp3")}));
    // With neither an extension nor a <?wpl?> line, the smil root alone leads to the WPL parser.
    EXPECT_EQ(Read("<smil><body><seq><media src=\"a.mp3\"/></seq></body></smil>", ""),
              (std::vector<PlaylistEntry>{Entry("a.mp3")}));
    // The form tells how a location is to be understood: always a URI in XSPF, a line of its own
    // kind in M3U, and a path or a URL in the other three.
    EXPECT_EQ(LocationFormOf(PlaylistFormat::Xspf), LocationForm::Uri);
    EXPECT_EQ(LocationFormOf(PlaylistFormat::M3u), LocationForm::M3uLine);
    for (const PlaylistFormat other :
         {PlaylistFormat::Pls, PlaylistFormat::Wpl, PlaylistFormat::Asx})
        EXPECT_EQ(LocationFormOf(other), LocationForm::PathOrUrl);
    // .m3u8 is UTF-8 whatever its bytes; .m3u falls back to Windows-1251.
    EXPECT_EQ(Read("\xCF\xE5\xF1\xED\xFF.mp3", ".m3u8").front().location,
              "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.mp3");
    // The same five bytes as above, now read as Windows-1251 letters. The upper-case name shows
    // that the letter case of the extension does not matter for the decoding either.
    EXPECT_EQ(Read("\xCF\xE5\xF1\xED\xFF.mp3", ".M3U").front().location, "Песня.mp3");
}

}  // namespace
}  // namespace trekvoz::playlists
