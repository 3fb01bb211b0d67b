#include "core/PlaylistReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/system/FileSystem.h"
#include "platform/text/Utf8.h"
#include "platform/text/Windows1251.h"
#include "tests/core/playlists/TestPlaylists.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Unprivileged.h"

namespace trekvoz {
namespace {

using testing::kCommaNumbers;
using testing::kPointNumbers;
using testing::TempDir;
using namespace std::string_literals;

// The texts of a list entry, comparable as a whole and printable, so that a failed comparison
// shows which entry differs.
struct Entry {
    std::string name, size, source;
    bool operator==(const Entry&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
        return out << "{" << e.name << " | " << e.size << " | " << e.source << "}";
    }
};
using Entries = std::vector<Entry>;

// Flattens the list in its own order, so comparing two results checks the order of the entries
// too.
Entries EntriesOf(TrackList& list) {
    Entries entries;
    list.ForEachEntry([&](const TrackEntry& entry) {
        entries.push_back({entry.name, entry.sizeText, entry.source});
    });
    return entries;
}

// What the list holds for a line that leads to no file: the line itself as the name, and fixed
// marks in place of size and source.
Entry Missing(const std::string& line) {
    return {line, "Не найден!", "!!!"};
}

// A folder with a playlist beside five tracks: a.mp3 of 1 MB, the others empty.
class PlaylistReaderTest : public ::testing::Test {
  protected:
    PlaylistReaderTest() {
        // 1048576 bytes are exactly 1 MB and show as "1", which sets this track apart from the
        // empty ones that show "0".
        dir_.write("a.mp3", std::string(1048576, 'a'));
        for (const char* name : {"b.mp3", "c.mp3", "d.mp3", "e.mp3"}) dir_.write(name, "");
    }

    // The playlist is always list.m3u beside the tracks, so bare file names resolve. Each call
    // replaces the one before.
    Entries Load(const std::string& bytes) { return Read(dir_.write("list.m3u", bytes)); }

    // Starts with a new list on every call, so nothing carries over between the cases of a test.
    static Entries Read(const std::string& playlist) {
        TrackList list;
        ReadPlaylistEntries(list, playlist, kCommaNumbers);
        return EntriesOf(list);
    }

    // The source is the full path in the temporary folder, since the playlist names its tracks
    // relative to that folder.
    Entry Found(const std::string& name, const char* size = "0") const {
        return {name, size, dir_.at(name)};
    }

    TempDir dir_;
};

TEST_F(PlaylistReaderTest, ResolvesEveryLineThatIsNoDirective) {
    struct Case {
        const char* name;
        std::string playlist;
        Entries entries;
    };
    // A line starting with # is never a file, and every other line that is not blank is one,
    // whether or not an information line precedes it. So in the list where b.mp3 lacks its
    // #EXTINF, c.mp3 and d.mp3 are still found. Blanks around a name are tried as part of it
    // first: " a.mp3 \t" names nothing as read and is then found as a.mp3, while " gone.mp3 "
    // fails both ways and is listed with its blanks.
    const Case cases[] = {
        {"empty file", "", {}},
        {"header alone", "#EXTM3U\n", {}},
        {"header and information line", "#EXTM3U\r\n#EXTINF:1,A\r\n", {}},
        {"one track", "#EXTM3U\n#EXTINF:1,A\na.mp3\n", {Found("a.mp3", "1")}},
        {"two tracks in order",
         "#EXTM3U\r\n#EXTINF:1,B\r\nb.mp3\r\n#EXTINF:1,A\r\na.mp3\r\n",
         {Found("b.mp3"), Found("a.mp3", "1")}},
        {"last line without a break", "#EXTM3U\n#EXTINF:1,A\na.mp3", {Found("a.mp3", "1")}},
        {"trailing information line", "#EXTM3U\n#EXTINF\nb.mp3\n#EXTINF\n", {Found("b.mp3")}},
        {"plain list gives every line",
         "a.mp3\nb.mp3\nc.mp3\nd.mp3\ne.mp3\n",
         {Found("a.mp3", "1"), Found("b.mp3"), Found("c.mp3"), Found("d.mp3"), Found("e.mp3")}},
        {"a missing information line shifts nothing",
         "#EXTM3U\n#EXTINF:1,A\na.mp3\nb.mp3\n#EXTINF:1,C\nc.mp3\n#EXTINF:1,D\nd.mp3\n",
         {Found("a.mp3", "1"), Found("b.mp3"), Found("c.mp3"), Found("d.mp3")}},
        {"other directives and comments are no files",
         "#EXTM3U\n#PLAYLIST:x\n#EXTINF:1,A\n#EXTVLCOPT:a=b\n#EXTGRP:g\na.mp3\n# note\n",
         {Found("a.mp3", "1")}},
        {"blank lines, trailing ones too, are skipped",
         "#EXTM3U\n\n  \nb.mp3\n\n\n\n",
         {Found("b.mp3")}},
        {"blanks around a line are dropped when it names nothing as read",
         "#EXTM3U\n#EXTINF\n a.mp3 \t\n",
         {Found("a.mp3", "1")}},
        {"a line that names nothing keeps its blanks",
         "#EXTM3U\n gone.mp3 \n",
         {Missing(" gone.mp3 ")}},
        {"CR alone ends a line",
         "#EXTM3U\r#EXTINF\ra.mp3\rb.mp3",
         {Found("a.mp3", "1"), Found("b.mp3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.playlist), c.entries);
    }
}

TEST_F(PlaylistReaderTest, TakesEachKindOfLineFromTheRightPlace) {
    // A track and a folder with a track's name, both outside the playlist's own folder, so that
    // relative lines must climb with "..".
    dir_.write("Music/Song.mp3", "");
    dir_.mkdir("Music/Folder.mp3");
    const std::string playlist = dir_.write("Lists/list.m3u", "");
    const std::string lists = dir_.at("Lists/");
    const std::string top = dir_.path().string();
    // The temporary folder's path seen from its volume's root, written the Windows way.
    const std::string root = platform::VolumeRoot(playlist);
    // Root-relative lines come back as canonical paths, so the expected values need the folder
    // with its symbolic links resolved.
    const std::string canonical = std::filesystem::canonical(dir_.path()).string();
    // Cuts the volume's root off but keeps the leading slash. With a canonical path of /tmp/t, the
    // root "/" leaves /tmp/t and the root /tmp leaves /t.
    const std::string fromRootSlashed = canonical.substr(root == "/" ? 0 : root.size());
    std::string fromRoot = fromRootSlashed;
    std::replace(fromRoot.begin(), fromRoot.end(), '/', '\\');
    // Avoids one slash too many when the root is "/" and a path is appended to it.
    const std::string rootNoSlash = root == "/" ? "" : root;
    struct Case {
        const char* name;
        std::string line;
        std::string resolved;
    };
    // Relative lines keep their ".." steps and the letter case of the line. The steps are folded
    // as text: gone\..\..\a.mp3 resolves although no folder "gone" exists. A drive letter is
    // dropped, whatever alphabet it comes from, and the rest taken from the volume's root. Two
    // leading backslashes stay two slashes, as in //tmp/t/a.mp3. The line with a NUL is given with
    // its length, 13, since the literal would otherwise end at the NUL; it must not pass for the
    // existing a.mp3. "Error" is the answer for a line that names no file.
    const Case cases[] = {
        {.name = "relative",
         .line = "..\\Music\\Song.mp3",
         .resolved = lists + "../Music/Song.mp3"},
        {.name = "through a missing folder",
         .line = "gone\\..\\..\\a.mp3",
         .resolved = lists + "gone/../../a.mp3"},
        {.name = "other letter case keeps the line's",
         .line = "..\\MUSIC\\song.MP3",
         .resolved = lists + "../MUSIC/song.MP3"},
        {.name = "absolute", .line = top + "/Music/Song.mp3", .resolved = top + "/Music/Song.mp3"},
        {.name = "root-relative", .line = fromRoot + "\\a.mp3", .resolved = canonical + "/a.mp3"},
        {.name = "two backslashes",
         .line = "\\" + fromRoot + "\\a.mp3",
         .resolved = rootNoSlash + "/" + fromRootSlashed + "/a.mp3"},
        {.name = "drive letter",
         .line = "C:" + fromRoot + "\\Music\\Song.mp3",
         .resolved = canonical + "/Music/Song.mp3"},
        {.name = "Cyrillic drive letter",
         .line = "Д:" + fromRoot + "\\a.mp3",
         .resolved = canonical + "/a.mp3"},
        {.name = "drive letter of a missing file",
         .line = "C:" + fromRoot + "\\gone.mp3",
         .resolved = "Error"},
        {.name = "folder is no file", .line = "..\\Music\\Folder.mp3", .resolved = "Error"},
        {.name = "missing", .line = "gone.mp3", .resolved = "Error"},
        {.name = "NUL cuts no name short",
         .line = std::string("..\\a.mp3\0.txt", 13),
         .resolved = "Error"},
        {.name = "empty line", .line = "", .resolved = "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveTrackPath(c.line, playlist), c.resolved) << c.line;
    }
}

TEST_F(PlaylistReaderTest, RootRelativeLinesStayOnThePlaylistsOwnVolume) {
    // A folder name with a blank shows that mountinfo's escapes are read.
    const std::string card = dir_.mkdir("my card");
    // Must come before the files are written: they then land on the new volume, while files put
    // there earlier would be hidden by the mount.
    const testing::TmpfsMount mount(card, "1m");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << mount.error();
    dir_.write("my card/Music/a.mp3", "");
    const std::string playlist = dir_.write("my card/Lists/list.m3u", "");
    dir_.write("Music/a.mp3", "");  // the same path on the outer volume must not be taken
    const std::string canonical = std::filesystem::canonical(card).string();
    // The root is the mount point, so \Music\a.mp3 means the file on the card. The second line
    // adds a drive letter and another letter case, and keeps that case in its result.
    EXPECT_EQ(ResolveTrackPath("\\Music\\a.mp3", playlist), canonical + "/Music/a.mp3");
    EXPECT_EQ(ResolveTrackPath("E:\\MUSIC\\a.mp3", playlist), canonical + "/MUSIC/a.mp3");
}

TEST_F(PlaylistReaderTest, ReadsEachEncodingAPlaylistComesIn) {
    // Only the names matter in this test, so the files are empty and every size is "0".
    dir_.write("Песня.mp3", "");
    dir_.write("Ёлка ♫ café.mp3", "");
    for (const char* name : {"Motörhead.mp3", "Sigur Rós.mp3", "Beyoncé.mp3"}) dir_.write(name, "");
    struct Case {
        const char* name;
        std::string playlist;
        Entries entries;
    };
    // The byte F6 is "ц" in Windows-1251 and "ö" in Windows-1252. With Motörhead.mp3 on disk the
    // line is read the second way; for "Mot\xF6rhead 2.mp3" there is no file under either reading,
    // and the entry shows the Cyrillic one. The choice is made per line, so Cyrillic names in
    // between are still found. A byte that Windows-1251 leaves undefined, such as 98, and the odd
    // last byte of a UTF-16 text both become U+FFFD, so that entry is missing but the lines before
    // it stand.
    const Case cases[] = {
        {"Windows-1251, other letter case",
         "#EXTM3U\r\n#EXTINF:1,\xCF\xE5\xF1\xED\xFF\r\n\xCF\xC5\xD1\xCD\xDF.mp3\r\n",
         {{"ПЕСНЯ.mp3", "0", dir_.at("ПЕСНЯ.mp3")}}},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF#EXTM3U\n#EXTINF\nПесня.mp3\n",
         {Found("Песня.mp3")}},
        {"letters Windows-1251 lacks",
         "#EXTM3U\n#EXTINF\nЁлка ♫ café.mp3\n#EXTINF\nҐ ♫.mp3\n",
         {Found("Ёлка ♫ café.mp3"), Missing("Ґ ♫.mp3")}},
        {"bytes that are no UTF-8",
         "#EXTM3U\n#EXTINF\n\xFF\xFE\x98.mp3\n",
         {Missing("яю\xEF\xBF\xBD.mp3")}},
        {"Western names in Windows-1252, line by line beside Cyrillic ones",
         "#EXTM3U\r\nMot\xF6rhead.mp3\r\n\xCF\xE5\xF1\xED\xFF.mp3\r\nSigur R\xF3s.mp3\r\n"
         "Beyonc\xE9.mp3\r\nMot\xF6rhead 2.mp3\r\n",
         {Found("Motörhead.mp3"), Found("Песня.mp3"), Found("Sigur Rós.mp3"), Found("Beyoncé.mp3"),
          Missing("Motцrhead 2.mp3")}},
        {"UTF-16 LE",
         playlists::Utf16(u"#EXTM3U\r\n#EXTINF:1,x\r\nПесня.mp3\r\n"),
         {Found("Песня.mp3")}},
        {"UTF-16 BE", playlists::Utf16(u"Ёлка ♫ café.mp3\n", true), {Found("Ёлка ♫ café.mp3")}},
        {"UTF-16 of odd length",
         playlists::Utf16(u"a.mp3\nb.mp3") + "\n",
         {Found("a.mp3", "1"), Missing("b.mp3\uFFFD")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.playlist), c.entries);
    }
}

// What the reader listed when it took lines by position: line 1 dropped, then lines 3, 5,
// 7, ... resolved, lines split at LF (a CR before it dropped), bytes read as UTF-8 when they
// all are, else as Windows-1251.
Entries ListedByPosition(const std::string& bytes, const std::string& playlist) {
    // The byte-order mark is three bytes long. Left in, it would become part of the first line.
    std::string text = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    TrackList list;
    std::vector<std::string> lines;
    std::istringstream in(platform::IsValidUtf8(text) ? text : platform::DecodeWindows1251(text));
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
    }
    // Index 0 is the header and index 1 the first information line, so the first file is at index
    // 2 and each further one two lines on.
    for (std::size_t i = 2; i < lines.size(); i += 2) {
        const std::string path = ResolveTrackPath(lines[i], playlist);
        // A line that does not resolve still becomes an entry, so the list has one entry for each
        // pair of lines.
        if (path == kUnresolved)
            AddMissingEntry(list, lines[i]);
        else
            AddTrackFile(list, path, kCommaNumbers);
    }
    return EntriesOf(list);
}

// A well-formed Winamp playlist (header, then information and file line pairs) lists exactly
// what the position reader listed.
TEST_F(PlaylistReaderTest, WinampPlaylistsListWhatThePositionReaderListed) {
    // Sizes chosen for their rounding: 3744563 bytes are 3.571 MB and show as "3,57", and 131072
    // bytes are exactly 0.125 MB and show as "0,12".
    dir_.write("Кино/Группа крови.mp3", std::string(3744563, 'k'));
    dir_.write("Кино/Звезда по имени Солнце.mp3", "");
    dir_.write("ДДТ - Осень.mp3", std::string(131072, 'd'));
    dir_.write("Hits #1 (2004).mp3", "");
    const std::string lists = dir_.mkdir("Списки") + "/";
    const std::string root = platform::VolumeRoot(lists);
    // The temporary folder as seen from its volume's root, with backslashes, for lines such as
    // C:\folder\a.mp3 and \folder\b.mp3.
    std::string fromRoot =
        std::filesystem::canonical(dir_.path()).string().substr(root == "/" ? 0 : root.size());
    std::replace(fromRoot.begin(), fromRoot.end(), '/', '\\');
    // Builds the regular layout the position reader depends on: one header line, then exactly two
    // lines per track. The text is UTF-8 and is encoded afterwards where a case needs it.
    const auto winamp = [](const std::vector<std::pair<std::string, std::string>>& tracks,
                           const char* lineEnd) {
        std::string text = std::string("#EXTM3U") + lineEnd;
        for (const auto& [title, file] : tracks)
            text.append("#EXTINF:215,").append(title).append(lineEnd).append(file).append(lineEnd);
        return text;
    };
    struct Case {
        const char* name;
        std::string bytes;
        // Keeps a case from passing because both readers found nothing.
        std::size_t found;  // of the entries listed
    };
    const Case cases[] = {
        {"Windows-1251, relative Cyrillic names, one missing",
         platform::EncodeWindows1251(winamp({{"Кино - Группа крови", "..\\Кино\\Группа крови.mp3"},
                                             {"ДДТ - Осень", "..\\ддт - осень.MP3"},
                                             {"Нет", "..\\Кино\\Нет такой.mp3"},
                                             {"Звезда", "..\\Кино\\Звезда по имени Солнце.mp3"}},
                                            "\r\n")),
         3},
        {"drive letters and root-relative lines",
         platform::EncodeWindows1251(winamp({{"A", "C:" + fromRoot + "\\a.mp3"},
                                             {"B", fromRoot + "\\b.mp3"},
                                             {"Осень", "D:" + fromRoot + "\\ДДТ - Осень.mp3"}},
                                            "\r\n")),
         3},
        {"UTF-8 with its byte-order mark, a stream, LF",
         "\xEF\xBB\xBF" + winamp({{"Hits", "../Hits #1 (2004).mp3"},
                                  {"Radio", "http://radio.example.net:8000/stream"},
                                  {"Звезда", "../Кино/Звезда по имени Солнце.mp3"}},
                                 "\n"),
         2},
        {"the last line without a break",
         [&] {
             std::string text = winamp({{"A", "..\\a.mp3"}, {"C", "..\\c.mp3"}}, "\r\n");
             // Takes off the final CR LF, two bytes, so that the last file name ends with the text
             // itself.
             text.resize(text.size() - 2);
             return text;
         }(),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lies in its own folder beside the others, so the relative lines have to go up one level
        // first. Both readers get this same path to resolve against.
        const std::string playlist = dir_.write("Списки/winamp.m3u", c.bytes);
        const Entries byPosition = ListedByPosition(c.bytes, playlist);
        TrackList list;
        ReadPlaylistEntries(list, playlist, kCommaNumbers);
        EXPECT_EQ(EntriesOf(list), byPosition);
        // A missing entry is recognised by the mark that stands in place of its source.
        const auto found = std::count_if(byPosition.begin(), byPosition.end(),
                                         [](const Entry& e) { return e.source != "!!!"; });
        EXPECT_EQ(static_cast<std::size_t>(found), c.found);
    }
    // One of them written out: the sizes, the case of the line, the missing entry's name.
    const std::string playlist = dir_.write("Списки/winamp.m3u", cases[0].bytes);
    // The comparison above would not notice a change that affects both readers, because they share
    // the functions that resolve a path and add an entry. Fixed expected texts do.
    EXPECT_EQ(ListedByPosition(cases[0].bytes, playlist),
              (Entries{{"Группа крови.mp3", "3,57", lists + "../Кино/Группа крови.mp3"},
                       {"ддт - осень.MP3", "0,12", lists + "../ддт - осень.MP3"},
                       Missing("..\\Кино\\Нет такой.mp3"),
                       {"Звезда по имени Солнце.mp3", "0",
                        lists + "../Кино/Звезда по имени Солнце.mp3"}}));
}

// An entry with the details the playlist gave and why it is missing.
struct Row {
    Entry entry;
    std::string title;
    // Empty when the playlist gives no length, or a negative one such as #EXTINF:-1.
    std::optional<std::int64_t> seconds;
    MissingReason reason;
    // The decoded full path that was tried in vain. It stays empty for tracks that were found, for
    // streams and for files on another host, where no local path was tried.
    std::string lookedUp;
    bool operator==(const Row&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Row& r) {
        // An absent length prints as -2, so that it cannot be mistaken for a -1 taken from a
        // playlist.
        return out << r.entry << " " << r.title << " " << r.seconds.value_or(-2) << " "
                   << static_cast<int>(r.reason) << " " << r.lookedUp;
    }
};

// One playlist of each format naming Cyrillic and Western files, as the players write them:
// the files found, the titles and lengths kept, and why each missing entry is missing.
TEST_F(PlaylistReaderTest, ReadsEveryFormatWithItsTitlesAndWhyAnEntryIsMissing) {
    dir_.write("Музыка/Кино - Звезда.mp3", std::string(1048576, 'z'));
    dir_.write("Музыка/ДДТ - Осень.mp3", "");
    // The same name in two folders: one is reached by the WPL playlist, the other by the two
    // Western ones.
    dir_.write("Музыка/Motörhead - Ace.mp3", "");
    dir_.write("Western/Motörhead - Ace.mp3", "");
    dir_.write("Aimer/春 - marie/01.flac", "");
    dir_.write("Aimer/春 - marie/02 100%.flac", "");
    const std::string top = dir_.path().string();
    const std::string canonical = std::filesystem::canonical(dir_.path()).string();
    const std::string root = platform::VolumeRoot(top + "/");
    const std::string fromRoot = canonical.substr(root == "/" ? 0 : root.size());
    const std::string music = top + "/Музыка/";
    // This row and the next are shared by several formats, which must all lead to the same title,
    // length and path.
    const Row zvezda{{"Кино - Звезда.mp3", "1", music + "Кино - Звезда.mp3"},
                     "Кино - Звезда",
                     226,
                     MissingReason::None,
                     ""};
    const Row osen{{"ДДТ - Осень.mp3", "0", music + "ДДТ - Осень.mp3"},
                   "ДДТ - Осень",
                   200,
                   MissingReason::None,
                   ""};
    struct Case {
        const char* file;
        std::string bytes;
        std::vector<Row> rows;
    };
    // The PLS playlist gives File2 before File1, and the entries follow the numbers, not the
    // lines. XSPF lengths are in milliseconds, so 200000 becomes 200 seconds. Percent-encoding is
    // undone once: "02%20100%25.flac" is the file "02 100%.flac". A missing entry keeps its
    // location as written, still encoded, while the path looked up is the decoded one. In ASX,
    // tags and attributes count in any letter case, and a file address naming another host is
    // unreadable rather than missing.
    const Case cases[] = {
        {"list.m3u8",
         "#EXTM3U\n#EXTINF:226,Кино - Звезда\nМузыка/Кино - Звезда.mp3\n#EXTINF:-1,Радио\n"
         "http://radio.example.net/live\n#EXTINF:10,Нет\nМузыка/Нет.mp3\n",
         {zvezda,
          {Missing("http://radio.example.net/live"), "Радио", {}, MissingReason::Stream, ""},
          {Missing("Музыка/Нет.mp3"), "Нет", 10, MissingReason::NoSuchFile,
           top + "/Музыка/Нет.mp3"}}},
        // VLC writes relative entries percent-encoded: every song is found.
        {"vlc.m3u8",
         "#EXTM3U\n#EXTINF:226,Кино - Звезда\n#EXTVLCOPT:start-time=0\n"
         "%D0%9C%D1%83%D0%B7%D1%8B%D0%BA%D0%B0/"
         "%D0%9A%D0%B8%D0%BD%D0%BE%20-%20%D0%97%D0%B2%D0%B5%D0%B7%D0%B4%D0%B0.mp3\n"
         "#EXTINF:301,Aimer - 春はゆく\nAimer/%E6%98%A5%20-%20marie/01.flac\n"
         "#EXTINF:10,Aimer - 100%\nAimer/%E6%98%A5%20-%20marie/02%20100%25.flac\n",
         {zvezda,
          {{"01.flac", "0", top + "/Aimer/春 - marie/01.flac"},
           "Aimer - 春はゆく",
           301,
           MissingReason::None,
           ""},
          {{"02 100%.flac", "0", top + "/Aimer/春 - marie/02 100%.flac"},
           "Aimer - 100%",
           10,
           MissingReason::None,
           ""}}},
        {"list.pls",
         playlists::Utf16(
             u"[playlist]\r\nFile2=Музыка\\ДДТ - Осень.mp3\r\nTitle2=ДДТ - Осень\r\n"
             u"Length2=200\r\nFile1=Музыка\\Кино - Звезда.mp3\r\nTitle1=Кино - Звезда\r\n"
             u"Length1=226\r\nNumberOfEntries=2\r\n"),
         {zvezda, osen}},
        {"list.xspf",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" "
         "xmlns=\"http://xspf.org/ns/0/"
         "\"><trackList>\n<track><location>%D0%9C%D1%83%D0%B7%D1%8B%D0%BA%D0%B0/"
         "%D0%94%D0%94%D0%A2%20-%20%D0%9E%D1%81%D0%B5%D0%BD%D1%8C.mp3</location><title>ДДТ - Осень"
         "</title><duration>200000</duration></track>\n<track><location>file://" +
             top +
             "/%D0%9C%D1%83%D0%B7%D1%8B%D0%BA%D0%B0</location></track>\n</trackList></playlist>",
         {osen,
          {Missing("file://" + top + "/%D0%9C%D1%83%D0%B7%D1%8B%D0%BA%D0%B0"),
           "",
           {},
           MissingReason::Folder,
           top + "/Музыка"}}},
        {"list.wpl",
         "<?wpl version=\"1.0\"?>\r\n<smil><head><title>Дорога</title></head><body><seq>"
         "<media src=\"Музыка\\Кино - Звезда.mp3\"/><media src=\"Музыка\\Mot&#246;rhead - "
         "Ace.mp3\"/>"
         "</seq></body></smil>",
         {{zvezda.entry, "", {}, MissingReason::None, ""},
          {{"Motörhead - Ace.mp3", "0", music + "Motörhead - Ace.mp3"},
           "",
           {},
           MissingReason::None,
           ""}}},
        {"list.asx",
         "<ASX VERSION=\"3.0\"><ENTRY><TITLE>Осень</TITLE><REF HREF=\"file:///C:" + fromRoot +
             "/%D0%9C%D1%83%D0%B7%D1%8B%D0%BA%D0%B0/"
             "%D0%94%D0%94%D0%A2%20-%20%D0%9E%D1%81%D0%B5%D0%BD%D1%8C.mp3\"/>"
             "</ENTRY><Entry><Ref href=\"mms://media.example.com/live\"/></Entry>"
             "<entry><ref href=\"file://other.example.com/share/a.mp3\"/></entry></ASX>",
         {{{"ДДТ - Осень.mp3", "0", canonical + "/Музыка/ДДТ - Осень.mp3"},
           "Осень",
           {},
           MissingReason::None,
           ""},
          {Missing("mms://media.example.com/live"), "", {}, MissingReason::Stream, ""},
          {Missing("file://other.example.com/share/a.mp3"),
           "",
           {},
           MissingReason::Unreadable,
           ""}}},
        // A title is read the way the location that named the file was read.
        {"western.m3u",
         "#EXTM3U\r\n#EXTINF:1,Mot\xF6rhead - Ace\r\nWestern\\Mot\xF6rhead - Ace.mp3\r\n"
         "#EXTINF:200,\xC4\xC4\xD2 - \xCE\xF1\xE5\xED\xFC\r\n\xCC\xF3\xE7\xFB\xEA\xE0\\"
         "\xC4\xC4\xD2 - \xCE\xF1\xE5\xED\xFC.mp3\r\n",
         {{{"Motörhead - Ace.mp3", "0", top + "/Western/Motörhead - Ace.mp3"},
           "Motörhead - Ace",
           1,
           MissingReason::None,
           ""},
          osen}},
        {"western.pls",
         "[playlist]\r\nFile1=Western\\Mot\xF6rhead - Ace.mp3\r\nTitle1=Mot\xF6rhead - Ace\r\n"
         "File2=\xCC\xF3\xE7\xFB\xEA\xE0\\\xC4\xC4\xD2 - \xCE\xF1\xE5\xED\xFC.mp3\r\n"
         "Title2=\xC4\xC4\xD2 - \xCE\xF1\xE5\xED\xFC\r\nLength2=200\r\n",
         {{{"Motörhead - Ace.mp3", "0", top + "/Western/Motörhead - Ace.mp3"},
           "Motörhead - Ace",
           {},
           MissingReason::None,
           ""},
          osen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TrackList list;
        // Every playlist is written to the top folder, from which its relative locations start.
        // Those written by earlier cases stay there and do not matter.
        ReadPlaylistEntries(list, dir_.write(c.file, c.bytes), kCommaNumbers);
        std::vector<Row> rows;
        // Details are read for every entry, so missing ones must carry them too.
        list.ForEachEntry([&](const TrackEntry& e) {
            rows.push_back({{e.name, e.sizeText, e.source},
                            e.details->title,
                            e.details->lengthSeconds,
                            e.details->missing,
                            e.details->lookedUp});
        });
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(PlaylistReaderTest, BadInputGivesMissingEntriesNotACrash) {
    // No path is that long: the line names no file and is not listed.
    const std::string longLine(1 << 20, 'x');
    EXPECT_EQ(Load("#EXTM3U\n#EXTINF\n" + longLine + "\n#EXTINF\na.mp3\n"),
              (Entries{Found("a.mp3", "1")}));

    // As deep as a path can be: ".." steps folded without running out of stack.
    const std::string deep = "#EXTM3U\n#EXTINF\n" + std::string(1000, '/') + [] {
        std::string s;
        for (int i = 0; i < 600; ++i) s += "x/../";
        return s;
    }() + dir_.at("a.mp3") + "\n";
    EXPECT_EQ(Load(deep).size(), 1u);
}

// A file that is no playlist is refused whole, and lists nothing even where a line of it
// would name a file; a playlist with no entries is read, and lists nothing.
TEST_F(PlaylistReaderTest, AFileThatIsNoPlaylistIsRefusedWholeAnEmptyPlaylistIsNot) {
    std::filesystem::create_symlink("/proc/self/pagemap", dir_.at("endless.m3u"));
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        std::optional<PlaylistRefusal> refusal;
    };
    const Case cases[] = {
        {"a program", "song.m3u",
         "\x7F"
         "ELF\x02\x01\x01\0\0\0\0\0\r\na.mp3\r\n"s,
         PlaylistRefusal::NotAPlaylist},
        {"a line holding a NUL", "nul.m3u8", "#EXTM3U\n#EXTINF\na.mp3\n\0\n"s,
         PlaylistRefusal::NotAPlaylist},
        {"a file that never ends", "endless.m3u", "", PlaylistRefusal::TooLarge},
        {"a header alone", "empty.m3u", "#EXTM3U\r\n", std::nullopt},
        {"an empty PLS", "empty.pls", "[playlist]\nNumberOfEntries=0\n", std::nullopt},
        {"an empty XSPF", "empty.xspf",
         "<?xml version=\"1.0\"?><playlist version=\"1\"><trackList/></playlist>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.bytes.empty() ? dir_.at(c.file) : dir_.write(c.file, c.bytes);
        const auto content = ReadPlaylistBytes(path);
        EXPECT_EQ(content.ok() ? std::nullopt : std::optional(content.error()), c.refusal);
        EXPECT_EQ(Read(path), Entries{});
    }
}

TEST_F(PlaylistReaderTest, UnreadablePlaylistGivesNoEntries) {
    // The child runs as another user and must be able to enter the folder, or the open playlist
    // would fail as well and prove nothing.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    const std::string locked = dir_.write("locked.m3u", "#EXTM3U\n#EXTINF\na.mp3\n");
    const std::string open = dir_.write("open.m3u", "#EXTM3U\n#EXTINF\na.mp3\n");
    // File modes do not stop root from reading, which is why the loads below run in an
    // unprivileged child.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    // The lambda runs in a child process, where a failed expectation would not reach this test, so
    // the outcome comes back as a number.
    const std::optional<int> result = testing::RunUnprivileged([&] {
        TrackList list;
        ReadPlaylistEntries(list, locked, kPointNumbers);
        if (!list.NameQueue.IsEmpty()) return 2;
        // The same list is used again, so a count of one shows both that the open playlist was
        // read and that the locked one added nothing.
        ReadPlaylistEntries(list, open, kPointNumbers);
        return list.NameQueue.Count() == 1 ? 0 : 3;
    });
    if (!result) GTEST_SKIP() << "cannot run a child process as user 65534";
    EXPECT_EQ(*result, 0);  // 2: the locked playlist was read; 3: the open one was not
}

// Where no thread can be had, the playlist is parsed first and its files looked up after: a
// child as user 65534, allowed no process but itself, gets the entries of a normal load.
TEST_F(PlaylistReaderTest, WithoutAThreadForTheParserTheEntriesAreTheSame) {
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    // Mixes relative, missing, absolute and stream entries, so the comparison covers the found and
    // the missing ones as well as their order.
    const std::string playlist =
        dir_.write("list.m3u", "#EXTM3U\n#EXTINF:1,A\na.mp3\nmissing.mp3\nb.mp3\n" +
                                   dir_.at("c.mp3") + "\nhttp://radio.example/x\n");
    // Loaded before the child starts, while threads can still be had, and checked by itself so
    // that two equally wrong results cannot match.
    const Entries normal = Read(playlist);
    ASSERT_EQ(normal, (Entries{Found("a.mp3", "1"), Missing("missing.mp3"), Found("b.mp3"),
                               Found("c.mp3"), Missing("http://radio.example/x")}));
    const std::optional<int> result = testing::RunUnprivileged([&] {
        // On Linux this limit counts the threads of a user and does not bind root, so it takes
        // effect just because the child has another user.
        const rlimit onlyItself{1, 1};
        if (setrlimit(RLIMIT_NPROC, &onlyItself) != 0) return 2;
        try {
            // Tries the limit out: if a thread still starts, the load below would take the normal
            // way and the test would show nothing.
            std::thread([] {}).join();
            return 3;
        } catch (const std::system_error&) {
        }
        // Reaching this point means that std::thread threw, as it does when the system refuses a
        // thread.
        return Read(playlist) == normal ? 0 : 4;
    });
    if (!result) GTEST_SKIP() << "cannot run a child process as user 65534";
    // 2: the limit could not be set; 3: a thread started all the same; 4: other entries.
    EXPECT_EQ(*result, 0);
}

// 100,000 lines in a folder of 50,000 tracks, named in other letter case than on disk: the
// folder is listed once for the whole playlist, not once per line.
TEST_F(PlaylistReaderTest, LongPlaylistInOtherLetterCaseLoadsInLinearTime) {
    constexpr int kTracks = 50000;
    // Folder and start of the file name in one: with the number and .mp3 appended it gives
    // big/track 0.mp3 and so on.
    const std::string big = dir_.mkdir("big") + "/track ";
    std::string playlist = "#EXTM3U\n";
    for (int i = 0; i < kTracks; ++i) {
        const std::string track = big + std::to_string(i) + ".mp3";
        close(open(track.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        // Each track adds two lines. BIG\TRACK 7.MP3 stands for big/track 7.mp3, so neither the
        // folder nor the file matches by its exact name and both need the search that ignores
        // letter case.
        playlist += "#EXTINF:1,x\r\nBIG\\TRACK " + std::to_string(i) + ".MP3\r\n";
    }
    // The steady clock is not moved by changes of the system time. Writing the playlist file is
    // part of the measured time, creating the tracks is not.
    const auto start = std::chrono::steady_clock::now();
    const Entries entries = Load(playlist);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(entries.size(), std::size_t{kTracks});
    // The last line is still resolved to its file, as the size "0" shows, and keeps the letter
    // case of the playlist.
    EXPECT_EQ(entries.back(), (Entry{"TRACK 49999.MP3", "0", dir_.at("BIG/TRACK 49999.MP3")}));
    EXPECT_LT(seconds.count(), 90.0);  // one listing per line would take hours
}

}  // namespace
}  // namespace trekvoz
