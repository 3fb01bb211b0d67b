#include "core/playlists/PlaylistFormat.h"

#include <gtest/gtest.h>

#include "tests/core/playlists/TestPlaylists.h"

namespace trekvoz::playlists {
namespace {

TEST(PlaylistFormatTest, TakesTheContentWhereItSaysAndTheExtensionElse) {
    using F = PlaylistFormat;
    const std::string xspf =
        "<?xml version=\"1.0\"?>\n<playlist version=\"1\"><trackList/></playlist>";
    const std::string wpl = "<?wpl version=\"1.0\"?>\r\n<smil><body><seq/></body></smil>";
    const std::string asx = "<Asx version=\"3.0\"><entry/></Asx>";
    struct Case {
        const char* name;
        std::string bytes;
        const char* extension;
        PlaylistFormat format;
    };
    const Case cases[] = {
        {"M3U by name", "a.mp3\n", ".m3u", F::M3u},
        {"M3U8 by name, any letter case", "a.mp3\n", ".M3U8", F::M3u},
        {"PLS by name, without its header", "File1=a.mp3\n", ".Pls", F::Pls},
        {"XSPF by name", xspf, ".xspf", F::Xspf},
        {"WPL by name", wpl, ".WPL", F::Wpl},
        {"ASX by name", asx, ".asx", F::Asx},
        {"unknown name: lines", "a.mp3\n", ".txt", F::M3u},
        {"no extension: lines", "a.mp3\n", "", F::M3u},
        {"PLS by content behind blank lines", "\r\n  \r\n[playlist]\r\nFile1=a.mp3\r\n", ".m3u",
         F::Pls},
        {"PLS header in any letter case", " [PlayList] \nFile1=a.mp3\n", "", F::Pls},
        {"PLS in UTF-16", Utf16(u"[playlist]\r\nFile1=a.mp3\r\n"), ".m3u", F::Pls},
        {"XSPF under an .m3u name", xspf, ".m3u", F::Xspf},
        {"WPL under a .pls name", wpl, ".pls", F::Wpl},
        {"ASX under no name", asx, "", F::Asx},
        {"XSPF in UTF-16", Utf16(u"<playlist><trackList/></playlist>"), ".m3u", F::Xspf},
        {"an M3U under a .pls name", "#EXTM3U\n#EXTINF:1,a\na.mp3\n", ".pls", F::M3u},
        {"lines under an .xspf name", "a.mp3\n", ".xspf", F::M3u},
        {"XML of another kind keeps the name's parser", "<html><body/></html>", ".xspf", F::Xspf},
        {"XML of another kind under an .m3u name", "<html><body/></html>", ".m3u", F::M3u},
        {"empty file", "", ".pls", F::Pls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChoosePlaylistFormat(c.bytes, c.extension), c.format);
    }
}

std::vector<PlaylistEntry> Read(std::string_view bytes, std::string_view extension) {
    return Parsed(ParsePlaylist, ChoosePlaylistFormat(bytes, extension), bytes, extension);
}

TEST(PlaylistFormatTest, ParsesWithTheParserOfTheFormat) {
    EXPECT_EQ(Read("[playlist]\nFile1=a.mp3\n", ".m3u"),
              (std::vector<PlaylistEntry>{Entry("a.mp3")}));
    EXPECT_EQ(Read("<smil><body><seq><media src=\"a.mp3\"/></seq></body></smil>", ""),
              (std::vector<PlaylistEntry>{Entry("a.mp3")}));
    EXPECT_EQ(LocationFormOf(PlaylistFormat::Xspf), LocationForm::Uri);
    EXPECT_EQ(LocationFormOf(PlaylistFormat::M3u), LocationForm::M3uLine);
    for (const PlaylistFormat other :
         {PlaylistFormat::Pls, PlaylistFormat::Wpl, PlaylistFormat::Asx})
        EXPECT_EQ(LocationFormOf(other), LocationForm::PathOrUrl);
    // .m3u8 is UTF-8 whatever its bytes; .m3u falls back to Windows-1251.
    EXPECT_EQ(Read("\xCF\xE5\xF1\xED\xFF.mp3", ".m3u8").front().location,
              "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.mp3");
    EXPECT_EQ(Read("\xCF\xE5\xF1\xED\xFF.mp3", ".M3U").front().location, "Песня.mp3");
}

}  // namespace
}  // namespace trekvoz::playlists
