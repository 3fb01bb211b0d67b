/*
 * Tests the two steps beneath the line-based parsers: DecodePlaylistText, which turns a file's
 * bytes into UTF-8 and, where it fell back to Windows-1251, adds a Windows-1252 reading, and
 * LineReader, which cuts text into lines.
 */
#include "core/playlists/PlaylistText.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/playlists/TestPlaylists.h"

namespace trekvoz::playlists {
namespace {

using namespace std::string_literals;

TEST(DecodePlaylistTextTest, DecidesTheEncodingOnceForTheWholeFile) {
    struct Case {
        const char* name;
        std::string bytes;
        bool m3u8;
        DecodedText decoded;
    };
    // One bad byte moves the whole text to Windows-1251: in "Ж\n\xFF" the "Ж", bytes D0 96, turns
    // into "Р–". After a byte-order mark, or with the m3u8 flag, bad bytes become U+FFFD instead
    // and there is no second reading. Some literals are split because a hex escape would swallow a
    // following "a", and the s suffix keeps the NUL inside the string.
    const Case cases[] = {
        {"UTF-16 LE", Utf16(u"Песня\r\nMotörhead", false), false, {"Песня\r\nMotörhead", ""}},
        {"UTF-16 BE", Utf16(u"Песня\r\n", true), false, {"Песня\r\n", ""}},
        {"UTF-16 of odd length",
         "\xFF\xFE"
         "a\0b"s,
         false,
         {"a\uFFFD", ""}},
        {"UTF-16 BOM alone", "\xFF\xFE", false, {"", ""}},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBFПесня", false, {"Песня", ""}},
        {"UTF-8 byte-order mark, a bad byte replaced",
         "\xEF\xBB\xBF"
         "ab\xFF",
         false,
         {"ab\uFFFD", ""}},
        {".m3u8: UTF-8 whatever its bytes", "Ж\xCF", true, {"Ж\uFFFD", ""}},
        {"valid UTF-8 as it is", "Песня ♫\n", false, {"Песня ♫\n", ""}},
        {"ASCII", "a.mp3\r\n", false, {"a.mp3\r\n", ""}},
        {"Windows-1251, with the Windows-1252 reading beside it",
         "\xCF\xE5\xF1\xED\xFF\r\nMot\xF6rhead",
         false,
         {"Песня\r\nMotцrhead", "Ïåñíÿ\r\nMotörhead"}},
        {"decided for the whole text, not per line", "Ж\n\xFF", false, {"Р–\nя", "Ð–\nÿ"}},
        {"bytes each code page leaves undefined",
         "a\x98z\x81",
         false,
         {"a\uFFFDz\xD0\x83", "a˜z\uFFFD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText decoded = DecodePlaylistText(c.bytes, c.m3u8);
        EXPECT_EQ(decoded.text, c.decoded.text);
        EXPECT_EQ(decoded.western, c.decoded.western);
    }
}

TEST(LineReaderTest, EndsLinesAtCrLfLfAndALoneCr) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF is one break, but any other pair is two. In "a\r\r\n" the first CR ends "a", and the
    // second joins the LF to end an empty line.
    const Case cases[] = {
        {"empty text has no line", "", {}},
        {"last line without a break", "a\nb", {"a", "b"}},
        {"break at the very end adds none", "a\nb\n", {"a", "b"}},
        {"lone break is one empty line", "\n", {""}},
        {"empty lines count", "a\n\n\r\nb", {"a", "", "", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR alone, as old Mac players write", "a\rb\rc\r", {"a", "b", "c"}},
        {"CR before CR LF", "a\r\r\n", {"a", ""}},
        {"LF then CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"NUL is a character", "a\0b\n"s, {"a\0b"s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineReader reader(c.text);
        std::vector<std::string> lines;
        // An empty line is a present but empty view, so it does not stop the loop; the missing
        // value at the end of the text does.
        while (const std::optional<std::string_view> line = reader.Next())
            lines.emplace_back(*line);
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
}  // namespace trekvoz::playlists
