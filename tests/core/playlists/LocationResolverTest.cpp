/*
 * Checks how the text of a playlist entry becomes the path of an existing file, or a reason why
 * there is none. The fixture builds a small folder tree, Resolve runs one location against the
 * playlist in it, and tables compare the result as a whole. The form decides the reading:
 * PathOrUrl takes a percent sign in a plain path literally, Uri decodes the location as a
 * reference, and M3uLine tries the text as written before decoding it. Found paths keep the
 * location's letter case, even where the name on disk differs.
 */
#include "core/playlists/LocationResolver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "tests/support/TempDir.h"

namespace trekvoz::playlists {
namespace {

using namespace std::string_literals;
using testing::TempDir;

// Holds one result so that a single EXPECT_EQ covers path, reason and looked-up path. The stream
// operator makes a failed comparison print all three in readable form.
struct Outcome {
    std::string path;  // empty when no file was found
    MissingReason reason = MissingReason::None;
    std::string lookedUp;
    bool operator==(const Outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << "{" << o.path << " | reason " << static_cast<int>(o.reason) << " | "
                   << o.lookedUp << "}";
    }
};

Outcome Found(std::string path) {
    return {std::move(path), MissingReason::None, {}};
}
// Stream and Unreadable go without a looked-up path, as such a location gives none to try.
// NoSuchFile, Folder and NotAFile come with the path that was tried.
Outcome Missing(MissingReason reason, std::string lookedUp = {}) {
    return {{}, reason, std::move(lookedUp)};
}

// A playlist in Lists/ beside a Music/ folder whose names need decoding.
class LocationResolverTest : public ::testing::Test {
  protected:
    // The names hold what decoding can spoil: accented and Cyrillic letters, blanks, a percent
    // sign and a number sign. Folder.mp3 is a folder in spite of its extension. The playlist can
    // stay empty because the resolver is given only its path, and relative locations start from
    // its folder.
    LocationResolverTest() {
        for (const char* name : {"Beyoncé - Halo.mp3", "Песня.mp3", "a b.mp3", "Motörhead.mp3",
                                 "100% Hits.mp3", "#1.mp3"})
            dir_.write(std::string("Music/") + name, "ID3");
        dir_.mkdir("Music/Folder.mp3");
        playlist_ = dir_.write("Lists/list.m3u", "");
    }

    Outcome Resolve(const PlaylistEntry& entry, LocationForm form) {
        // Each call builds its own resolver, so no row depends on state left by an earlier one.
        Resolution resolution = LocationResolver(playlist_).Resolve(entry, form);
        // Checked here for every table at once: a found path and a reason for failure exclude each
        // other.
        if (resolution.path) {
            EXPECT_EQ(resolution.reason, MissingReason::None);
        }
        return {resolution.path.value_or(""), resolution.reason, resolution.lookedUp};
    }
    Outcome Resolve(const std::string& location, LocationForm form) {
        return Resolve(PlaylistEntry{location, {}, {}, {}, {}}, form);
    }

    // The temporary folder as seen from its volume's root, with "/" between the parts.
    std::string FromVolumeRoot() const {
        const std::string root = platform::VolumeRoot(playlist_);
        // A root of "/" is not cut off, so the result keeps its leading slash: /tmp/x stays
        // /tmp/x. If the root is /media/card, then /media/card/x becomes /x. Either result can
        // follow a drive letter directly.
        return canonical().substr(root == "/" ? 0 : root.size());
    }
    // Has symbolic links resolved. The rows with a drive letter expect this spelling of the
    // folder, the others the one dir_ gives.
    std::string canonical() const { return std::filesystem::canonical(dir_.path()).string(); }

    TempDir dir_;
    std::string playlist_;
};

TEST_F(LocationResolverTest, FindsFileUrlsInEverySpellingPlayersWrite) {
    const std::string top = dir_.path().string();
    const std::string lists = dir_.at("Lists/");
    const std::string onVolume = canonical() + "/Music/a b.mp3";
    const std::string fromRoot = FromVolumeRoot();
    struct Case {
        const char* name;
        std::string location;
        Outcome outcome;
    };
    // The first rows are spellings that find a file, the next ones local paths without a regular
    // file, the last ones URLs that name no local path. A bare "#" or "?" starts a fragment or a
    // query and makes the URL Unreadable, even though #1.mp3 exists; "%23" is the spelling that
    // finds it. Broken escapes such as "%zz" do not spoil the URL but stay in the path. A stream
    // is told by its scheme, in either letter case.
    const Case cases[] = {
        {"three slashes, UTF-8 percent-encoded",
         "file:///" + top.substr(1) + "/Music/Beyonc%C3%A9%20-%20Halo.mp3",
         Found(top + "/Music/Beyoncé - Halo.mp3")},
        {"Cyrillic, in other letter case",
         "file://" + top + "/music/%d0%bf%d0%b5%d1%81%d0%bd%d1%8f.MP3",
         Found(top + "/music/песня.MP3")},
        {"localhost", "file://localhost" + top + "/Music/a%20b.mp3", Found(top + "/Music/a b.mp3")},
        {"scheme in capitals", "FILE://" + top + "/Music/a%20b.mp3", Found(top + "/Music/a b.mp3")},
        {"drive letter", "file:///C:" + fromRoot + "/Music/a%20b.mp3", Found(onVolume)},
        {"drive letter with a bar", "file:///C|" + fromRoot + "/Music/a%20b.mp3", Found(onVolume)},
        {"drive letter after localhost", "file://localhost/d:" + fromRoot + "/Music/a%20b.mp3",
         Found(onVolume)},
        {"drive letter, Windows separators", "file:///C:" + fromRoot + "\\Music\\a%20b.mp3",
         Found(onVolume)},
        {"no slashes: relative to the playlist", "file:../Music/a%20b.mp3",
         Found(lists + "../Music/a b.mp3")},
        {"an encoded percent sign", "file://" + top + "/Music/100%25%20Hits.mp3",
         Found(top + "/Music/100% Hits.mp3")},
        {"an encoded number sign", "file://" + top + "/Music/%231.mp3",
         Found(top + "/Music/#1.mp3")},
        {"broken percent escapes stay as written", "file://" + top + "/Music/100%zz%4",
         Missing(MissingReason::NoSuchFile, top + "/Music/100%zz%4")},
        {"a folder", "file://" + top + "/Music/Folder.mp3",
         Missing(MissingReason::Folder, top + "/Music/Folder.mp3")},
        {"the root", "file:///", Missing(MissingReason::Folder, "/")},
        {"a device", "file:///dev/null", Missing(MissingReason::NotAFile, "/dev/null")},
        {"a decoded NUL", "file://" + top + "/Music/a%00b.mp3", Missing(MissingReason::Unreadable)},
        {"another host", "file://server/share/a.mp3", Missing(MissingReason::Unreadable)},
        {"a query", "file://" + top + "/Music/a%20b.mp3?t=1", Missing(MissingReason::Unreadable)},
        {"a fragment", "file://" + top + "/Music/#1.mp3", Missing(MissingReason::Unreadable)},
        {"no path", "file:", Missing(MissingReason::Unreadable)},
        {"broken URL", "http://[bad/x", Missing(MissingReason::Unreadable)},
        {"http", "http://radio.example.net:8000/stream", Missing(MissingReason::Stream)},
        {"https", "https://example.com/a.mp3", Missing(MissingReason::Stream)},
        {"rtsp", "rtsp://tv.example.org/one", Missing(MissingReason::Stream)},
        {"mms", "mms://media.example.com/live", Missing(MissingReason::Stream)},
        {"rtmp", "RTMP://live.example.com/app", Missing(MissingReason::Stream)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resolve(c.location, LocationForm::PathOrUrl), c.outcome) << c.location;
    }
}

// Most players write file URLs of plain characters; those are read without a parse, and must
// read as QUrl reads them, which it does for the same URL in capitals.
TEST_F(LocationResolverTest, ReadsPlainFileUrlsAsQUrlDoes) {
    // All of these may stand in a URL path without an escape, so the name must come back
    // unchanged. It has no "%", "?", "#" or blank, which would mean something else in a URL or
    // need encoding.
    const std::string plain = "it's_(live)@1+1=2,~$&!;.mp3";
    dir_.write("Music/" + plain, "");
    const std::string top = dir_.path().string();
    const std::string music = top + "/Music/";
    struct Case {
        const char* name;
        std::string path;  // after "file://"
        Outcome outcome;
    };
    const Case cases[] = {
        {"marks and signs", music + plain, Found(music + plain)},
        {"dot segments", top + "/Lists/./../Music/" + plain,
         Found(top + "/Lists/./../Music/" + plain)},
        {"slashes doubled", "/" + music + "/" + plain, Found("/" + music + "/" + plain)},
        {"a drive letter", "/C:" + FromVolumeRoot() + "/Music/" + plain,
         Found(canonical() + "/Music/" + plain)},
        {"a colon and an at sign in a name", music + "a:b@c.mp3",
         Missing(MissingReason::NoSuchFile, music + "a:b@c.mp3")},
        {"a folder", top + "/Music/", Missing(MissingReason::Folder, top + "/Music/")},
        {"the root", "/", Missing(MissingReason::Folder, "/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row runs four times, two schemes by two forms, and has one outcome for all of them.
        for (const char* scheme : {"file://", "FILE://"})
            for (const LocationForm form : {LocationForm::PathOrUrl, LocationForm::Uri})
                EXPECT_EQ(Resolve(scheme + c.path, form), c.outcome) << scheme << c.path;
    }
}

TEST_F(LocationResolverTest, TakesPlainPathsByWindowsRules) {
    const std::string lists = dir_.at("Lists/");
    const std::string fromRoot = FromVolumeRoot();
    // The same folder with its separators turned, so /tmp/x becomes \tmp\x, to follow a drive
    // letter as a Windows player writes it.
    std::string windows = fromRoot;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    struct Case {
        const char* name;
        std::string location;
        Outcome outcome;
    };
    // Backslashes separate folders, and the result is the playlist's folder followed by the line,
    // so ".." stays in it. The NUL row needs the s suffix: a string made from the plain literal
    // would end at the NUL and name the existing "a b.mp3".
    const Case cases[] = {
        {"relative", "..\\Music\\a b.mp3", Found(lists + "../Music/a b.mp3")},
        {"percent signs are characters", "..\\Music\\100% Hits.mp3",
         Found(lists + "../Music/100% Hits.mp3")},
        {"a drive letter is no URL scheme", "C:" + windows + "\\Music\\a b.mp3",
         Found(canonical() + "/Music/a b.mp3")},
        {"missing, with the path looked up", "..\\Music\\gone.mp3",
         Missing(MissingReason::NoSuchFile, lists + "../Music/gone.mp3")},
        {"a folder", "..\\Music", Missing(MissingReason::Folder, lists + "../Music")},
        {"a NUL", "..\\Music\\a b.mp3\0.txt"s, Missing(MissingReason::Unreadable)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resolve(c.location, LocationForm::PathOrUrl), c.outcome);
    }
}

TEST_F(LocationResolverTest, ReadsXspfLocationsAsReferencesAgainstThePlaylist) {
    const std::string top = dir_.path().string();
    const std::string lists = dir_.at("Lists/");
    struct Case {
        const char* name;
        std::string location;
        Outcome outcome;
    };
    // A relative reference is resolved against the playlist's own URL, which folds
    // "Lists/../Music" into "Music". A location with backslashes is read as a plain path instead,
    // so its ".." stays. Blanks are accepted both bare and encoded. A missing file is reported
    // under its decoded name: "gone%20away.mp3" was looked up as "gone away.mp3".
    const Case cases[] = {
        {"relative and percent-encoded", "../Music/Beyonc%C3%A9%20-%20Halo.mp3",
         Found(top + "/Music/Beyoncé - Halo.mp3")},
        {"relative, blanks not encoded", "../Music/a b.mp3", Found(top + "/Music/a b.mp3")},
        {"an encoded number sign", "../Music/%231.mp3", Found(top + "/Music/#1.mp3")},
        {"a bare number sign is a fragment", "../Music/#1.mp3", Missing(MissingReason::Unreadable)},
        {"an absolute path", top + "/Music/a b.mp3", Found(top + "/Music/a b.mp3")},
        {"Windows separators", "..\\Music\\a b.mp3", Found(lists + "../Music/a b.mp3")},
        {"a drive path", "D:" + FromVolumeRoot() + "/Music/a b.mp3",
         Found(canonical() + "/Music/a b.mp3")},
        {"a file URL", "file://" + top + "/Music/a%20b.mp3", Found(top + "/Music/a b.mp3")},
        {"a stream", "http://radio.example.net/stream", Missing(MissingReason::Stream)},
        {"missing", "gone%20away.mp3", Missing(MissingReason::NoSuchFile, lists + "gone away.mp3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resolve(c.location, LocationForm::Uri), c.outcome);
    }
}

// VLC writes the relative entries of its M3U playlists percent-encoded.
TEST_F(LocationResolverTest, LooksM3uLinesUpAgainPercentDecoded) {
    // Beside "é.mp3", the bytes "%E9" stand for (a Latin-1 name) and the U+FFFD a decoder
    // might make of them.
    for (const char* name : {"Aimer/春 - marie/01.flac", "100%25.mp3", "100%.mp3", "q.mp3", "é.mp3",
                             "\xE9.mp3", "\uFFFD.mp3"})
        dir_.write(std::string("Music/") + name, "");
    // The extra files catch wrong decoding. A decoder that took just the low four bits of "g"
    // would read "%g1" as 0x71, which is "q", and find q.mp3. With both 100%25.mp3 and 100%.mp3
    // present, decoding too early would find the second when the first is meant.
    const std::string lists = dir_.at("Lists/");
    std::string windows = FromVolumeRoot();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    struct Case {
        const char* name;
        std::string line;
        Outcome outcome;
    };
    // The decoded line is tried only after the written one has missed, and it counts only if it
    // names a file. So "Folder%2Emp3" gives NoSuchFile rather than Folder, and a miss reports the
    // written path with its escapes. "%2F" is decoded before the path is split, so it separates
    // folders. A line whose bytes would not be UTF-8 once decoded, like "%E9", is left as written.
    const Case cases[] = {
        {"CJK and blanks encoded", "../Music/Aimer/%E6%98%A5%20-%20marie/01.flac",
         Found(lists + "../Music/Aimer/春 - marie/01.flac")},
        {"Cyrillic, in other letter case", "../music/%D0%BF%D0%B5%D1%81%D0%BD%D1%8F.MP3",
         Found(lists + "../music/песня.MP3")},
        {"%25 is a percent sign", "../Music/100%25%20Hits.mp3",
         Found(lists + "../Music/100% Hits.mp3")},
        {"a name really holding %25 is found as written", "../Music/100%25.mp3",
         Found(lists + "../Music/100%25.mp3")},
        {"%2F is a separator", "..%2FMusic%2Fa%20b.mp3", Found(lists + "../Music/a b.mp3")},
        {"%23 is a number sign", "../Music/%231.mp3", Found(lists + "../Music/#1.mp3")},
        {"a drive path", "C:" + windows + "\\Music\\a%20b.mp3",
         Found(canonical() + "/Music/a b.mp3")},
        {"%E9 is no UTF-8: not decoded", "../Music/%E9.mp3",
         Missing(MissingReason::NoSuchFile, lists + "../Music/%E9.mp3")},
        {"a percent sign that starts no escape stays", "../Music/%g1.mp3",
         Missing(MissingReason::NoSuchFile, lists + "../Music/%g1.mp3")},
        {"a decoded NUL names nothing", "../Music/a%00b.mp3",
         Missing(MissingReason::NoSuchFile, lists + "../Music/a%00b.mp3")},
        {"a miss names the path as written", "../Music/gone%20away.mp3",
         Missing(MissingReason::NoSuchFile, lists + "../Music/gone%20away.mp3")},
        {"a decoded folder is no file", "../Music/Folder%2Emp3",
         Missing(MissingReason::NoSuchFile, lists + "../Music/Folder%2Emp3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resolve(c.line, LocationForm::M3uLine), c.outcome) << c.line;
    }
    // Other formats write paths as they are: there a "%" is a character.
    EXPECT_EQ(Resolve("../Music/a%20b.mp3", LocationForm::PathOrUrl),
              Missing(MissingReason::NoSuchFile, lists + "../Music/a%20b.mp3"));
}

TEST_F(LocationResolverTest, TriesTheLineWithoutBlanksThenItsWesternReading) {
    const std::string lists = dir_.at("Lists/");
    struct Case {
        const char* name;
        PlaylistEntry entry;
        Outcome outcome;
    };
    const Case cases[] = {
        {"blanks around",
         {" \t..\\Music\\a b.mp3  ", {}, {}, {}, {}},
         Found(lists + "../Music/a b.mp3")},
        {"the Windows-1252 reading names the file",
         {"..\\Music\\Motцrhead.mp3", "..\\Music\\Motörhead.mp3", {}, {}, {}},
         Found(lists + "../Music/Motörhead.mp3")},
        {"with blanks too",
         {"..\\Music\\Motцrhead.mp3 ", "..\\Music\\Motörhead.mp3 ", {}, {}, {}},
         Found(lists + "../Music/Motörhead.mp3")},
        {"neither: the reason of the line without blanks",
         {" ..\\Music\\Folder.mp3", " ..\\Music\\Folder.mp3x", {}, {}, {}},
         Missing(MissingReason::Folder, lists + "../Music/Folder.mp3")},
        {"a stream stays a stream",
         {" http://x.example/ ", {}, {}, {}, {}},
         Missing(MissingReason::Stream)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resolve(c.entry, LocationForm::PathOrUrl), c.outcome);
    }
}

}  // namespace
}  // namespace trekvoz::playlists
