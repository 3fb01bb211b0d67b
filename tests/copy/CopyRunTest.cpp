#include "copy/CopyRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "copy/plan/OwnSubfolder.h"
#include "copy/record/CardRecord.h"
#include "copy/texts/CopyReport.h"
#include "platform/system/UniqueFd.h"
#include "platform/text/Windows1251.h"
#include "platform/write/ContentHash.h"
#include "platform/write/ReadBack.h"
#include "tests/copy/CopyRunFixture.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz {
namespace {

namespace fs = std::filesystem;
using testing::CopyRunFixture;
using testing::kPointNumbers;
using testing::RecordingWindow;
using testing::ScriptedDialogs;
using testing::TempDir;
using Message = ScriptedDialogs::Message;
using Kind = ScriptedDialogs::MessageKind;
using Lines = std::vector<std::string>;

// For tests of a single scene. The tables make a CopyRunFixture for each row instead, so that no
// row sees the files or the list of the one before.
class CopyRunTest : public ::testing::Test, public CopyRunFixture {};

TEST(CopyRunNamingTest, TranslitAndPrefixCombinations) {
    struct Case {
        bool translit, prefixed;
        const char* target;
    };
    // The parts act independently. Transliteration changes letters and turns the space into an
    // underscore, in the prefix as well as in the song's name, while the prefix is the playlist's
    // name and an underscore.
    const Case cases[] = {
        {.translit = true, .prefixed = true, .target = "Doroga_Letniy_dozhd'.mp3"},
        {.translit = false, .prefixed = true, .target = "Дорога_Летний дождь.mp3"},
        {.translit = true, .prefixed = false, .target = "Letniy_dozhd'.mp3"},
        {.translit = false, .prefixed = false, .target = "Летний дождь.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CopyRunFixture f;
        f.window.translit = c.translit;
        f.window.prefixed =
            c.prefixed;  // the Siemens playlist stays off: the prefix is put all the same
        f.Found("Летний дождь.mp3");
        f.RunOnce();
        // The card's record appears beside the songs after a run even when no playlist is written.
        // The names are compared in sorted order, and the leading dot puts the record before the
        // letters.
        EXPECT_EQ(TempDir::Names(f.card), (Lines{".trekvoz.json", c.target}));
        EXPECT_EQ(TempDir::read(f.card + "/" + c.target), "Летний дождь.mp3");
    }
}

// Entries that a card would take for one file are two files on it, each listed under its own
// name; the same file listed twice is copied once and listed twice.
TEST(CopyRunClashTest, NamesACardWouldMixUpAreNumbered) {
    // The lines of the .mpl go with the entries by position, one for each, while the names on the
    // card are a sorted set in which a repeated source appears once.
    struct Case {
        const char* name;
        Lines entries;  // below the music folder; a repeated path is the same file again
        bool translit;
        Lines mplLines;
        Lines onCard;  // besides the .mpl
    };
    // The first entry keeps its name and later ones get the lowest free number, compared without
    // regard to letter case and after transliteration and the replacing of refused characters. In
    // the row with the taken suffix, song.mp3 clashes with Song.mp3, finds number 2 used by the
    // second entry and becomes song (3).mp3. The record's own name counts as taken from the start,
    // so one song alone can be numbered.
    const Case cases[] = {
        {.name = "the same name in two folders",
         .entries = {"a/Song.mp3", "b/Song.mp3"},
         .translit = false,
         .mplLines = {"Song.mp3", "Song (2).mp3"},
         .onCard = {"Song (2).mp3", "Song.mp3"}},
        {.name = "names differing in letter case",
         .entries = {"a/Песня.mp3", "b/ПЕСНЯ.MP3"},
         .translit = false,
         .mplLines = {"Песня.mp3", "ПЕСНЯ (2).MP3"},
         .onCard = {"ПЕСНЯ (2).MP3", "Песня.mp3"}},
        {.name = "names transliterated alike",
         .entries = {"Мыло.mp3", "Мило.mp3"},
         .translit = true,
         .mplLines = {"Milo.mp3", "Milo_(2).mp3"},
         .onCard = {"Milo.mp3", "Milo_(2).mp3"}},
        {.name = "the same source twice",
         .entries = {"a/Song.mp3", "a/Song.mp3"},
         .translit = false,
         .mplLines = {"Song.mp3", "Song.mp3"},
         .onCard = {"Song.mp3"}},
        {.name = "a file named as the card's record",
         .entries = {"a/.TREKVOZ.json"},
         .translit = false,
         .mplLines = {".TREKVOZ (2).json"},
         .onCard = {".TREKVOZ (2).json"}},
        {.name = "a suffix already taken",
         .entries = {"a/Song.mp3", "b/Song (2).mp3", "c/song.mp3"},
         .translit = false,
         .mplLines = {"Song.mp3", "Song (2).mp3", "song (3).mp3"},
         .onCard = {"Song (2).mp3", "Song.mp3", "song (3).mp3"}},
        {.name = "names the card refuses, alike once made safe",
         .entries = {"a/Что?.mp3", "b/Что_.mp3", "c/Что*.mp3"},
         .translit = false,
         .mplLines = {"Что_.mp3", "Что_ (2).mp3", "Что_ (3).mp3"},
         .onCard = {"Что_ (2).mp3", "Что_ (3).mp3", "Что_.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyRunFixture f;
        f.window.writeMpl = true;
        f.window.translit = c.translit;
        std::vector<std::string> sources;
        // For a repeated path this writes the same file again with the same contents and adds a
        // second entry for it, which is what the row with one source twice needs.
        for (const std::string& entry : c.entries) sources.push_back(f.Found(entry));
        f.RunOnce();
        ASSERT_TRUE(f.window.Completed());

        std::string mpl;
        // The .mpl is a bare list of names, each ended by a carriage return and a line feed, and
        // it is compared as Windows-1251 bytes. Names with Cyrillic letters would not match if it
        // were written in UTF-8.
        for (const std::string& line : c.mplLines) mpl += line + "\r\n";
        const std::string mplName = c.translit ? "Doroga.mpl" : "Дорога.mpl";
        EXPECT_EQ(TempDir::read(f.card + "/" + mplName), platform::EncodeWindows1251(mpl));
        Lines expected = c.onCard;
        expected.push_back(mplName);
        expected.push_back(".trekvoz.json");
        // The expected names are put together from three sources, so they have to be sorted before
        // they can equal the listing of the folder.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(TempDir::Names(f.card), expected);
        // Each line names the copy of its own entry.
        for (std::size_t i = 0; i < sources.size(); ++i)
            EXPECT_EQ(TempDir::read(f.card + "/" + c.mplLines[i]), TempDir::read(sources[i]));
    }
}

// The .m3u8 lists the files the .mpl lists, under the same names, with the titles and lengths
// of the source playlist.
TEST(CopyRunPlaylistsTest, TheM3u8ListsWhatTheMplListsWithTitlesAndLengths) {
    struct Listed {
        std::string entry;  // below the music folder; "gone/..." is a missing entry
        std::string title;
        std::optional<std::int64_t> seconds;
    };
    struct Case {
        const char* name;
        bool translit, prefixed, onlyMp3;
        std::vector<Listed> entries;
        Lines names;  // on the card, in list order
        std::string m3u8;
    };
    const Case cases[] = {
        {.name = "translit and prefix: names as on the card, titles as the playlist gave them",
         .translit = true,
         .prefixed = true,
         .onlyMp3 = false,
         .entries = {{"Летний дождь.mp3", "ДДТ - Летний дождь", 215},
                     {"Осень.mp3", "", std::nullopt}},
         .names = {"Doroga_Letniy_dozhd'.mp3", "Doroga_Osen'.mp3"},
         .m3u8 = "#EXTM3U\n#EXTINF:215,ДДТ - Летний дождь\nDoroga_Letniy_dozhd'.mp3\n"
                 "#EXTINF:-1,Doroga_Osen'\nDoroga_Osen'.mp3\n"},
        {.name = "Cyrillic names in UTF-8, where the .mpl has Windows-1251",
         .translit = false,
         .prefixed = true,
         .onlyMp3 = false,
         .entries = {{"Летний дождь.mp3", "", 3}},
         .names = {"Дорога_Летний дождь.mp3"},
         .m3u8 = "#EXTM3U\n#EXTINF:3,Дорога_Летний дождь\nДорога_Летний дождь.mp3\n"},
        {.name = "clashing names numbered as written",
         .translit = true,
         .prefixed = false,
         .onlyMp3 = false,
         .entries = {{"Мыло.mp3", "Мыло", 1}, {"Мило.mp3", "Мило", 2}},
         .names = {"Milo.mp3", "Milo_(2).mp3"},
         .m3u8 = "#EXTM3U\n#EXTINF:1,Мыло\nMilo.mp3\n#EXTINF:2,Мило\nMilo_(2).mp3\n"},
        {.name = "the same file twice: listed twice, each with its own title",
         .translit = false,
         .prefixed = false,
         .onlyMp3 = false,
         .entries = {{"a/Song.mp3", "Утро", 1}, {"a/Song.mp3", "Вечер", 2}},
         .names = {"Song.mp3", "Song.mp3"},
         .m3u8 = "#EXTM3U\n#EXTINF:1,Утро\nSong.mp3\n#EXTINF:2,Вечер\nSong.mp3\n"},
        {.name = "missing entries and the mp3 filter left out as in the .mpl",
         .translit = false,
         .prefixed = false,
         .onlyMp3 = true,
         .entries = {{"gone/x.mp3", "Икс", 1},
                     {"voice.wav", "Голос", 2},
                     {"LOUD.MP3", "Громко", 3}},
         .names = {"LOUD.MP3"},
         .m3u8 = "#EXTM3U\n#EXTINF:3,Громко\nLOUD.MP3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyRunFixture f;
        f.window.writeMpl = f.window.writeM3u8 = true;
        f.window.translit = c.translit;
        f.window.prefixed = c.prefixed;
        f.state.OnlyMp3 = c.onlyMp3;
        for (const Listed& e : c.entries) {
            if (e.entry.starts_with("gone/"))
                AddMissingEntry(f.state.tracks(), e.entry,
                                {e.title, e.seconds, MissingReason::NoSuchFile, {}, 0});
            else
                f.Found(e.entry, e.title, e.seconds);
        }
        f.RunOnce();
        ASSERT_TRUE(f.window.Completed());

        const std::string base = c.translit ? "Doroga" : "Дорога";
        std::string mpl;
        for (const std::string& name : c.names) mpl += name + "\r\n";
        EXPECT_EQ(TempDir::read(f.card + "/" + base + ".mpl"), platform::EncodeWindows1251(mpl));
        EXPECT_EQ(TempDir::read(f.card + "/" + base + ".m3u8"), c.m3u8);
        Lines expected = c.names;
        expected.push_back(base + ".mpl");
        expected.push_back(base + ".m3u8");
        expected.push_back(".trekvoz.json");
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(TempDir::Names(f.card), expected);
    }
}

// Numbering is for clashes within the list; a file that was on the card before gives way to the
// song. The names match in spite of the letter case: SONG.MP3 keeps its spelling on the card and
// gets the new contents, while the playlist writes the name as the list has it.
TEST_F(CopyRunTest, AFileOnTheCardIsReplacedNotNumberedAround) {
    window.writeMpl = true;
    dir.write("card/SONG.MP3", "old");
    Found("a/Song.mp3");
    RunOnce();
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "SONG.MP3", "Дорога.mpl"}));
    EXPECT_EQ(TempDir::read(card + "/SONG.MP3"), "a/Song.mp3");
    EXPECT_EQ(TempDir::read(card + "/Дорога.mpl"), "Song.mp3\r\n");
}

TEST_F(CopyRunTest, CompletedRunWithSubfolderAndPlaylist) {
    window.writeMpl = window.makeSubfolder = window.translit = window.prefixed = true;
    const std::string first = Found("Летний дождь.mp3");
    // Stands between two found songs to show that a missing entry is passed over in the calls, on
    // the card and in the playlist without disturbing the order of the others.
    AddMissingEntry(state.tracks(), "/gone/Зима.mp3");
    const std::string second = Found("Осень.mp3");
    const std::string sub = card + "/Doroga/";

    RunOnce();
    // Each song is announced by its source path and in list order, between one begin and one end.
    EXPECT_EQ(window.calls, (Lines{"begin", "show " + first, "show " + second, "end"}));
    EXPECT_EQ(TempDir::Names(sub), (Lines{".trekvoz.json", "Doroga.mpl", "Doroga_Letniy_dozhd'.mp3",
                                          "Doroga_Osen'.mp3"}));
    EXPECT_EQ(TempDir::read(sub + "Doroga_Osen'.mp3"), "Осень.mp3");
    EXPECT_EQ(TempDir::read(sub + "Doroga.mpl"),
              "Doroga_Letniy_dozhd'.mp3\r\nDoroga_Osen'.mp3\r\n");
    // Back to the folder chosen before the run: no sub-folder, no added "/".
    EXPECT_EQ(state.DestFolder, card);
    EXPECT_TRUE(state.tracks().SourceQueue.IsEmpty());
    // Unlike an existing sub-folder, a sub-folder the run made itself leaves the option checked.
    EXPECT_TRUE(window.makeSubfolder);
}

// The run is refused before it begins: one dialog, no call to the window, no report, and the list
// is still there for another attempt.
TEST_F(CopyRunTest, EmptyDestinationIsAnError) {
    Found("a.mp3");
    state.DestFolder.clear();
    RunOnce();
    EXPECT_EQ(dialogs.TakeMessages(), (std::vector<Message>{{Kind::Dialog, "Ошибка!"}}));
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(window.report, "");
    EXPECT_EQ(state.tracks().SourceQueue.Count(), 1);
    EXPECT_EQ(state.DestFolder, "");
}

// A folder of the sub-folder's name that is not the program's for this playlist ends the run
// with the folder and what to do; the box stays ticked, so the next press ends the same way
// rather than copying into the destination itself.
TEST_F(CopyRunTest, AForeignSubfolderEndsTheRunAndTheNextPressToo) {
    window.makeSubfolder = window.writeMpl = true;
    const std::string foreign = dir.mkdir("card/ДОРОГА");  // other letter case: the same folder
    // A record of the program's, of another playlist's files.
    CardRecord record;
    record.Put({"x.mp3", 1, {}, std::nullopt, {"Другой.m3u"}, {}});
    dir.write("card/ДОРОГА/.trekvoz.json", record.ToJson());
    Found("a.mp3");

    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        RunOnce();
        const std::vector<Message> messages = dialogs.TakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, Kind::Dialog);
        EXPECT_EQ(messages[0].text, kSubfolderExists);
        // The folder as spelt on disk, and what to do.
        EXPECT_TRUE(messages[0].informative.starts_with(foreign + "\nЭту папку создала не "
                                                                  "программа trekvoz"))
            << messages[0].informative;
        EXPECT_NE(messages[0].informative.find("снимите флажок «Создать папку с именем плейлиста»"),
                  std::string::npos);
        EXPECT_TRUE(window.makeSubfolder);
        EXPECT_TRUE(window.calls.empty());
        EXPECT_EQ(window.report, "");
        EXPECT_EQ(TempDir::Names(card), Lines{"ДОРОГА"});
        EXPECT_EQ(TempDir::Names(foreign), Lines{".trekvoz.json"});
        EXPECT_EQ(state.tracks().SourceQueue.Count(), 1);
        EXPECT_EQ(state.DestFolder, card);
    }
}

// The sub-folder a run of the playlist made, its record naming the playlist, takes the next
// run of it without a word: what is there is skipped, what is missing is added.
TEST_F(CopyRunTest, TheProgramsOwnSubfolderTakesTheNextRunOfItsPlaylist) {
    window.makeSubfolder = window.writeMpl = true;
    const std::string a = Found("a.mp3");
    RunOnce();
    ASSERT_TRUE(window.Completed());
    const std::string sub = card + "/Дорога";
    ASSERT_EQ(TempDir::Names(sub), (Lines{".trekvoz.json", "a.mp3", "Дорога.mpl"}));
    ASSERT_TRUE(state.UnfinishedRunFolders.empty());

    window.calls.clear();
    AddTrackFile(state.tracks(), a, kPointNumbers);
    Found("b.mp3");
    RunOnce();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_TRUE(window.Completed());
    EXPECT_EQ(TempDir::Names(card), Lines{"Дорога"});
    EXPECT_EQ(TempDir::Names(sub), (Lines{".trekvoz.json", "a.mp3", "b.mp3", "Дорога.mpl"}));
    EXPECT_EQ(TempDir::read(sub + "/Дорога.mpl"), "a.mp3\r\nb.mp3\r\n");
    EXPECT_TRUE(window.report.starts_with("Скопировано файлов: 1 (")) << window.report;
    EXPECT_NE(window.report.find("\nПропущено файлов: 1 — уже на карте\n"), std::string::npos)
        << window.report;
}

TEST_F(CopyRunTest, FourCharacterPlaylistNameFindsTheDestinationItself) {
    window.makeSubfolder = window.writeMpl = true;
    state.PlaylistFile = dir.at("music/.m3u");
    Found("a.mp3");
    RunOnce();
    const std::vector<Message> messages = dialogs.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Директория с таким именем уже существует.");
    EXPECT_TRUE(window.makeSubfolder);
    EXPECT_TRUE(TempDir::Names(card).empty());
}

// The colon and the question mark become underscores in the folder, the playlist and the song
// alike. The doubled underscore in the song's name is the one that replaced the question mark
// followed by the one that ends the prefix.
TEST_F(CopyRunTest, NamesTheRunCreatesAreCardSafe) {
    window.makeSubfolder = window.writeMpl = window.prefixed = true;
    state.PlaylistFile = dir.at("music/Хиты: 2024?.m3u");
    Found("Вопрос?.mp3");
    RunOnce();
    ASSERT_TRUE(window.Completed());
    const std::string sub = card + "/Хиты_ 2024_/";
    EXPECT_EQ(TempDir::Names(sub),
              (Lines{".trekvoz.json", "Хиты_ 2024_.mpl", "Хиты_ 2024__Вопрос_.mp3"}));
    EXPECT_EQ(TempDir::read(sub + "Хиты_ 2024_.mpl"),
              platform::EncodeWindows1251("Хиты_ 2024__Вопрос_.mp3\r\n"));
}

TEST_F(CopyRunTest, SkipsMissingAndFilteredEntries) {
    state.DestFolder = card + "/";  // a destination that already ends in "/" keeps one
    AddMissingEntry(state.tracks(), "/gone/x.mp3");
    const std::string loud = Found("LOUD.MP3");
    Found("voice.wav");
    const std::string last = Found("last.mp3");
    // The filter looks at the extension without regard to letter case: LOUD.MP3 passes, and
    // voice.wav is left out without a message or a call to ShowCopying.
    state.OnlyMp3 = true;

    RunOnce();
    EXPECT_EQ(window.calls, (Lines{"begin", "show " + loud, "show " + last, "end"}));
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "LOUD.MP3", "last.mp3"}));
    EXPECT_EQ(state.DestFolder, card + "/");

    // The first run emptied the list, so the second one has voice.wav alone. The songs copied
    // before stay on the card, since nothing asks for deletions.
    state.OnlyMp3 = false;
    Found("voice.wav");
    RunOnce();
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "LOUD.MP3", "last.mp3", "voice.wav"}));
}

TEST_F(CopyRunTest, AFailedItemIsReportedWhileTheWorkerWaitsAndThePlaylistsListWhatIsThere) {
    window.writeMpl = window.writeM3u8 = true;
    // Older files on the card, though of the sources' size.
    dir.write("card/a.mp3", "old a");
    const std::string locked = dir.write("card/b.mp3", "old b");
    // The old contents are exactly as long as the new ones, 5 bytes each, and were written a
    // moment before the sources. Without another time both files would be taken for finished
    // copies and skipped, and neither the replacement nor the read-only file would be tried.
    for (const std::string& old : {card + "/a.mp3", locked})
        fs::last_write_time(old, fs::file_time_type());
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    Found("a.mp3", "Эй", 1);
    const std::string b = Found("b.mp3", "Би", 2);
    const std::string gone = Found("gone.mp3", "Нет", 3);
    // Removed only after it was listed, so the run counts on it and finds it gone when it comes to
    // copy it.
    fs::remove(gone);
    Found("c.mp3", "Си", 4);
    // While a message is up, nothing after that file is copied, however long it stays up.
    Lines onCardDuringMessages;
    // The pause gives the worker time to copy c.mp3 if it did not wait for the message to be
    // closed. Each of the two messages notes what it saw.
    dialogs.OnMessage([&](const Message&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        onCardDuringMessages.push_back(fs::exists(card + "/c.mp3") ? "c copied" : "c not yet");
    });

    RunOnce();
    // Both failures concern one file only, so the run asks for attention twice and goes on to
    // c.mp3 after each.
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<Message>{{Kind::Box, "Произошла ошибка при копировании файла " + b +
                                                    ": файл на карте только для чтения"},
                                    {Kind::Box, "Произошла ошибка при копировании файла " + gone +
                                                    ": файл не найден"}}));
    EXPECT_EQ(onCardDuringMessages, (Lines{"c not yet", "c not yet"}));
    EXPECT_EQ(TempDir::read(card + "/a.mp3"), "a.mp3");
    EXPECT_EQ(TempDir::read(locked), "old b");
    EXPECT_EQ(TempDir::read(card + "/c.mp3"), "c.mp3");
    // The old b is still there under its name; nothing of gone.mp3 is.
    EXPECT_EQ(TempDir::read(card + "/Дорога.mpl"), "a.mp3\r\nb.mp3\r\nc.mp3\r\n");
    EXPECT_EQ(TempDir::read(card + "/Дорога.m3u8"),
              "#EXTM3U\n#EXTINF:1,Эй\na.mp3\n#EXTINF:2,Би\nb.mp3\n#EXTINF:4,Си\nc.mp3\n");
    // Single failures don't keep the list: the run went through to its end and counts as
    // completed.
    EXPECT_TRUE(window.Completed());
    EXPECT_EQ(state.DestFolder, card);
}

// A real message box runs the event loop while it is up, so the run's end, posted after a stop
// that came in with the failure, can be taken in before the box closes.
TEST_F(CopyRunTest, ARunThatEndsWhileAFailureIsShownEndsOnce) {
    const std::string gone = Found("gone.mp3");
    fs::remove(gone);
    Found("b.mp3");
    std::optional<CopyRun> run;
    run.emplace(state, window, dialogs);
    // Stands in for a message box with an event loop of its own: it asks for the stop and then
    // takes the posted calls itself until the run has ended, all inside the call that shows the
    // message.
    dialogs.OnMessage([&](const Message&) {
        run->Stop();
        window.RunUntilEnded(*run);
    });
    run->Start();
    // The run has ended by the time the message returns, and this outer loop has to notice it. A
    // second end in the notes would mean that the state was put back twice.
    window.RunUntilEnded(*run);
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<Message>{{Kind::Box, "Произошла ошибка при копировании файла " + gone +
                                                    ": файл не найден"}}));
    // b.mp3 is never announced, as the stop came in while the first song's failure was on the
    // screen.
    EXPECT_EQ(window.calls, (Lines{"begin", "show " + gone, "end, list kept"}));
    EXPECT_EQ(TempDir::Names(card), Lines{".trekvoz.json"});
    EXPECT_EQ(state.DestFolder, card);
    EXPECT_TRUE(window.report.starts_with("Остановлено\n")) << window.report;
}

// On a card that refuses the rename the first song is written twice, through a temporary file
// and then directly; the report counts it once.
TEST_F(CopyRunTest, ASongWrittenAgainDirectlyCountsOnce) {
    const std::string mountPoint = dir.mkdir("card-mount");
    testing::FaultFileSystem mounted(card, mountPoint);
    if (!mounted.mounted()) GTEST_SKIP() << mounted.error();
    testing::Faults faults;
    faults.renameErrno = EPERM;
    mounted.Set(faults);
    state.DestFolder = mountPoint;
    const std::string song = dir.write("music/song.mp3", std::string(1024 * 1024, 's'));
    AddTrackFile(state.tracks(), song, kPointNumbers);

    RunOnce();
    ASSERT_TRUE(window.Completed());
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "song.mp3"}));
    EXPECT_TRUE(window.report.starts_with("Скопировано файлов: 1 (1.0 МБайт")) << window.report;
}

// The playlist is tried before any song. A card that refuses it gets nothing, not even the record,
// and the copy phase doesn't begin, so the list and the destination are as they were.
TEST_F(CopyRunTest, PlaylistThatCannotBeWrittenEndsTheRunBeforeCopying) {
    window.writeMpl = true;
    const std::string mpl = dir.write("card/Дорога.mpl", "kept");
    ASSERT_EQ(chmod(mpl.c_str(), 0444), 0);
    Found("a.mp3");
    RunOnce();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<Message>{{Kind::Box, "Ошибка. Неудаётся создать файл " + card +
                                                    "/Дорога.mpl: файл на карте только для "
                                                    "чтения."}}));
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(TempDir::Names(card), Lines{"Дорога.mpl"});
    EXPECT_EQ(state.DestFolder, card);
    EXPECT_EQ(state.tracks().SourceQueue.Count(), 1);
}

// The card refuses what comes before the first file: after its one message, the report says
// it again and counts the files the run would have copied.
TEST(CopyRunBeforeCopyingTest, TheReportReadsTheMessageAndThatNothingWasCopied) {
    struct Case {
        const char* name;
        bool mpl, m3u8, subfolder;
        bool link = false;  // a dangling symbolic link in the sub-folder's place, else a file
        Lines songs;  // "again/x" lists x once more; "there/x" has its copy on the card already
        std::string message;  // the message, with the path of what it names after it
        std::string named;    // below the fixture's folder
        std::string cause;
        const char* counts;
    };
    const Case cases[] = {
        {.name = "the .mpl read-only; a song on the card already and one listed twice not counted",
         .mpl = true,
         .m3u8 = false,
         .subfolder = false,
         .songs = {"a.mp3", "again/a.mp3", "there/b.mp3", "c.mp3"},
         .message = "Ошибка. Неудаётся создать файл ",
         .named = "card/Дорога.mpl",
         .cause = ": файл на карте только для чтения.",
         .counts = "Скопировано файлов: 0\nНе скопировано файлов: 2"},
        {.name = "the .m3u8 read-only",
         .mpl = false,
         .m3u8 = true,
         .subfolder = false,
         .songs = {"a.mp3"},
         .message = "Ошибка. Неудаётся создать файл ",
         .named = "card/Дорога.m3u8",
         .cause = ": файл на карте только для чтения.",
         .counts = "Скопировано файлов: 0\nНе скопировано файлов: 1"},
        {.name = "a file in the sub-folder's place, no playlist: the folder named",
         .mpl = false,
         .m3u8 = false,
         .subfolder = true,
         .songs = {"a.mp3", "c.mp3"},
         .message = "Не удалось создать папку ",
         .named = "card/Дорога",
         .cause = ": на её месте уже есть файл или ссылка",
         .counts = "Скопировано файлов: 0\nНе скопировано файлов: 2"},
        {.name = "a dangling link in the sub-folder's place, with playlists: the folder named",
         .mpl = true,
         .m3u8 = true,
         .subfolder = true,
         .link = true,
         .songs = {"a.mp3"},
         .message = "Не удалось создать папку ",
         .named = "card/Дорога",
         .cause = ": на её месте уже есть файл или ссылка",
         .counts = "Скопировано файлов: 0\nНе скопировано файлов: 1"},
        {.name = "an empty list: nothing left uncopied",
         .mpl = true,
         .m3u8 = false,
         .subfolder = false,
         .songs = {},
         .message = "Ошибка. Неудаётся создать файл ",
         .named = "card/Дорога.mpl",
         .cause = ": файл на карте только для чтения.",
         .counts = "Скопировано файлов: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyRunFixture f;
        f.window.writeMpl = c.mpl;
        f.window.writeM3u8 = c.m3u8;
        f.window.makeSubfolder = c.subfolder;
        if (c.link)
            ASSERT_EQ(symlink("nowhere", f.dir.at(c.named).c_str()), 0);
        else if (c.subfolder)
            f.dir.write(c.named, "a file");
        else
            ASSERT_EQ(chmod(f.dir.write(c.named, "kept").c_str(), 0444), 0);
        for (const std::string& song : c.songs) {
            if (song.starts_with("again/")) {
                AddTrackFile(f.state.tracks(), f.dir.at("music/" + song.substr(6)), kPointNumbers);
            } else if (song.starts_with("there/")) {
                const std::string source = f.Found(song.substr(6));
                const std::string copy = f.dir.write("card/" + song.substr(6), song.substr(6));
                fs::last_write_time(copy, fs::last_write_time(source));
            } else {
                f.Found(song);
            }
        }
        const Lines onCard = TempDir::Names(f.card);

        f.RunOnce();
        const std::string message = c.message + f.dir.at(c.named) + c.cause;
        EXPECT_EQ(f.dialogs.TakeMessages(), (std::vector<Message>{{Kind::Box, message}}));
        EXPECT_EQ(f.window.report, message + "\n" + c.counts);
        EXPECT_TRUE(f.window.calls.empty());
        EXPECT_EQ(TempDir::Names(f.card), onCard);
        EXPECT_EQ(f.state.tracks().SourceQueue.Count(), static_cast<std::int32_t>(c.songs.size()));
    }
}

TEST_F(CopyRunTest, AFullCardEndsTheRunOnceKeepsTheListAndTheNextGoesOnInItsSubfolder) {
    // Mounted over the card's folder and unmounted at the end of the test. Its 256 KiB hold the
    // small songs, the playlists and the record, but not the song of 512 KiB.
    const testing::TmpfsMount mount(card, "256k");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    window.makeSubfolder = window.writeMpl = window.writeM3u8 = true;
    Found("a.mp3");
    const std::string big = dir.write("music/big.mp3", std::string(512 * 1024, 'b'));
    AddTrackFile(state.tracks(), big, kPointNumbers);
    Found("c.mp3");

    RunOnce();
    // One message only: a full card ends the run at once, and c.mp3 is not tried though it would
    // have fitted.
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<Message>{{Kind::Box, "Произошла ошибка при копировании файла " + big +
                                                    ": нет места на карте"}}));
    const std::string sub = card + "/Дорога";
    EXPECT_EQ(window.calls.back(), "end, list kept");
    EXPECT_EQ(state.tracks().Count(), 3);
    EXPECT_EQ(state.DestFolder, card);
    // Nothing remains of the unfinished big.mp3. The playlists are there and name just a.mp3, the
    // one listed song that reached the card.
    EXPECT_EQ(TempDir::Names(sub), (Lines{".trekvoz.json", "a.mp3", "Дорога.m3u8", "Дорога.mpl"}));
    EXPECT_EQ(TempDir::read(sub + "/Дорога.mpl"), "a.mp3\r\n");
    EXPECT_EQ(TempDir::read(sub + "/Дорога.m3u8"), "#EXTM3U\n#EXTINF:-1,a\na.mp3\n");

    // Without the file that does not fit, the next run goes on in the same sub-folder.
    ASSERT_TRUE(state.tracks().RemoveEntry(2));
    // The sub-folder now exists, which would stop a first run, but it is remembered as that of an
    // unfinished run and used again. a.mp3 is on the card already and still belongs in the
    // rewritten playlists.
    RunOnce();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_TRUE(window.Completed());
    EXPECT_EQ(TempDir::Names(sub),
              (Lines{".trekvoz.json", "a.mp3", "c.mp3", "Дорога.m3u8", "Дорога.mpl"}));
    EXPECT_EQ(TempDir::read(sub + "/Дорога.mpl"), "a.mp3\r\nc.mp3\r\n");
    EXPECT_EQ(TempDir::read(sub + "/Дорога.m3u8"),
              "#EXTM3U\n#EXTINF:-1,a\na.mp3\n#EXTINF:-1,c\nc.mp3\n");
    // Once the run is completed the folder is forgotten, so it counts as any other existing folder
    // from then on.
    EXPECT_FALSE(state.UnfinishedRunFolders.contains(sub));
}

TEST_F(CopyRunTest, LeftoversOfACutOffCopyGoButNotOneBeingWritten) {
    const std::string stale = dir.write("card/.trekvoz-Ab12Cd", "cut off");
    const std::string held = dir.write("card/.trekvoz-Xy34Zw", "being written");
    // Begins like the temporary files but ends in seven characters where the two above have six;
    // it must stay.
    const std::string notOurs = dir.write("card/.trekvoz-notours", "kept");
    // Has to live until the run is over, since closing the descriptor gives up the lock. A flock
    // belongs to the opened file, so it holds against the run's own opening of the file even
    // within one process.
    const platform::UniqueFd lock(open(held.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(lock.get(), LOCK_EX), 0);
    Found("a.mp3");
    RunOnce();
    EXPECT_EQ(TempDir::Names(card),
              (Lines{".trekvoz-Xy34Zw", ".trekvoz-notours", ".trekvoz.json", "a.mp3"}));
}

// The run's work folder: swept like the folder at the start, gone at the end unless a copy
// that is still being written keeps it.
TEST_F(CopyRunTest, TheWorkFolderIsSweptAtTheStartAndGoesAtTheEnd) {
    // The work folder and an abandoned copy in it, as if an earlier run had been cut off. Both are
    // gone after the run.
    dir.write("card/.trekvoz-work/.trekvoz-Ab12Cd", "cut off");
    Found("a.mp3");
    RunOnce();
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "a.mp3"}));

    const std::string held = dir.write("card/.trekvoz-work/.trekvoz-Xy34Zw", "being written");
    const platform::UniqueFd lock(open(held.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(lock.get(), LOCK_EX), 0);
    Found("b.mp3");
    RunOnce();
    // The locked copy can't be swept, so its folder isn't empty and stays. That doesn't keep b.mp3
    // from being copied.
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz-work", ".trekvoz.json", "a.mp3", "b.mp3"}));
    EXPECT_EQ(TempDir::Names(card + "/.trekvoz-work"), (Lines{".trekvoz-Xy34Zw"}));
}

// Kept in step: a song the playlist no longer lists goes once the user agrees, and the report
// says so; «Не удалять» keeps it, and a list with a missing entry deletes nothing.
TEST_F(CopyRunTest, ASongThePlaylistNoLongerListsIsDeletedOnceAgreed) {
    for (const char* song : {"a.mp3", "b.mp3", "c.mp3"}) Found(song);
    RunOnce();
    ASSERT_TRUE(window.Completed());
    window.deleteRemoved = true;
    state.FreeSpaceMB = 1000;  // what is written fits without deleting
    const auto listOf = [&](const Lines& songs) {
        state.Tracks.emplace();
        for (const std::string& song : songs) Found(song);
    };

    listOf({"a.mp3", "c.mp3"});
    AddMissingEntry(state.tracks(), "E:\\Music\\b.mp3");
    RunOnce();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(window.report.rfind("Ничего не удалено: в списке есть ненайденные файлы.\n", 0), 0u)
        << window.report;
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "a.mp3", "b.mp3", "c.mp3"}));

    listOf({"a.mp3", "c.mp3"});
    dialogs.AnswerQuestion(false);
    RunOnce();
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "a.mp3", "b.mp3", "c.mp3"}));

    listOf({"a.mp3", "c.mp3"});
    dialogs.AnswerQuestion(true);
    RunOnce();
    const Message asked{Kind::Question,
                        "Удалить с карты 1 песню, которой больше нет в плейлисте? [Удалить | "
                        "Не удалять]",
                        "b.mp3"};
    EXPECT_EQ(dialogs.TakeMessages(), (std::vector<Message>{asked, asked}));
    EXPECT_EQ(window.report.rfind("Удалено с карты: 1\nb.mp3\n", 0), 0u) << window.report;
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "a.mp3", "c.mp3"}));
    EXPECT_EQ(ReadCardRecord(card + "/").Find("b.mp3"), nullptr);
}

// Cutting the playlist deletes its songs and moves no other file: the files left keep their
// places around the holes, and the only names changed are the record's.
TEST_F(CopyRunTest, ARunThatOnlyDeletesRenamesNoSong) {
    const std::string mountPoint = dir.mkdir("card-mount");
    testing::FaultFileSystem mounted(card, mountPoint);
    if (!mounted.mounted()) GTEST_SKIP() << mounted.error();
    testing::Faults faults;
    faults.renameFlags = true;
    mounted.Set(faults);
    state.DestFolder = mountPoint;
    const Lines songs = {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"};
    for (const std::string& song : songs) Found(song);
    RunOnce();
    ASSERT_TRUE(window.Completed());

    faults.nameLog = dir.at("names.log");
    mounted.Set(faults);
    state.Tracks.emplace();
    for (const char* song : {"a.mp3", "c.mp3", "e.mp3"}) Found(song);
    window.deleteRemoved = true;
    state.FreeSpaceMB = 1000;
    dialogs.AnswerQuestion(true);
    RunOnce();
    ASSERT_TRUE(window.Completed());
    EXPECT_EQ(dialogs.TakeMessages().size(), 1u) << "the question";
    EXPECT_EQ(window.report.rfind("Удалено с карты: 3\n", 0), 0u) << window.report;
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "a.mp3", "c.mp3", "e.mp3"}));
    std::istringstream log(TempDir::read(dir.at("names.log")));
    for (std::string line; std::getline(log, line);) {
        if (!line.starts_with("rename\t")) continue;
        const std::string to = line.substr(line.rfind('\t') + 1);
        EXPECT_TRUE(to == "/.trekvoz.json" || to == "/.trekvoz.1.json") << line;
    }
}

// A symbolic link under the work folder's name is not the work folder: nothing it leads to is
// swept or moved, and the run writes beside its targets.
TEST_F(CopyRunTest, ALinkUnderTheWorkFoldersNameIsLeftAlone) {
    const std::string elsewhere = dir.mkdir("elsewhere");
    // Named like an abandoned copy, so a sweep that followed the link would delete it, and
    // song.mp3 would be moved to the card as a whole file left behind.
    dir.write("elsewhere/.trekvoz-Ab12Cd", "not on the card");
    dir.write("elsewhere/song.mp3", "not on the card");
    ASSERT_EQ(symlink(elsewhere.c_str(), (card + "/.trekvoz-work").c_str()), 0);
    Found("a.mp3");
    RunOnce();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    // The link itself stays too, and the run still copies its song without a message.
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz-work", ".trekvoz.json", "a.mp3"}));
    EXPECT_EQ(TempDir::Names(elsewhere), (Lines{".trekvoz-Ab12Cd", "song.mp3"}));
}

// A destination reached through a symbolic link: the work folder is made in the folder it
// leads to, and goes at the end.
TEST_F(CopyRunTest, ADestinationThroughASymbolicLinkHasItsWorkFolderOnTheCard) {
    const std::string link = dir.at("link");
    // The destination is a link here, not the work folder, and may be followed: the song, the
    // record and the passing work folder belong in the folder it points to.
    ASSERT_EQ(symlink(card.c_str(), link.c_str()), 0);
    state.DestFolder = link;
    Found("a.mp3");
    RunOnce();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_TRUE(window.Completed());
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "a.mp3"}));
}

// A card pulled while the folder was put in order leaves whole files in the work folder under
// their own names: the next run puts them back, and keeps what has a name in the folder.
TEST_F(CopyRunTest, WholeFilesACutOffRunLeftInTheWorkFolderArePutBack) {
    // Has no namesake on the card and must be moved back, though it is not in the list of this
    // run.
    dir.write("card/.trekvoz-work/a.mp3", "a whole song");
    // Its name is in use on the card, so it stays where it is. Moving it would overwrite the file
    // there, and deleting it would lose a whole song; the work folder is kept on its account.
    dir.write("card/.trekvoz-work/c.mp3", "an older c");
    dir.write("card/c.mp3", "c");
    Found("b.mp3");
    RunOnce();
    EXPECT_EQ(TempDir::Names(card),
              (Lines{".trekvoz-work", ".trekvoz.json", "a.mp3", "b.mp3", "c.mp3"}));
    EXPECT_EQ(TempDir::read(card + "/a.mp3"), "a whole song");
    EXPECT_EQ(TempDir::read(card + "/c.mp3"), "c");
    EXPECT_EQ(TempDir::Names(card + "/.trekvoz-work"), (Lines{"c.mp3"}));
}

// With no songs the run still goes through its copy phase and counts as completed; the playlist is
// a file of no bytes.
TEST_F(CopyRunTest, EmptyListStillCreatesSubfolderAndPlaylist) {
    window.makeSubfolder = window.writeMpl = true;
    RunOnce();
    EXPECT_EQ(window.calls, (Lines{"begin", "end"}));
    EXPECT_EQ(TempDir::Names(card + "/Дорога"), (Lines{".trekvoz.json", "Дорога.mpl"}));
    EXPECT_EQ(TempDir::read(card + "/Дорога/Дорога.mpl"), "");
    EXPECT_EQ(state.DestFolder, card);
}

// The card's record after a run: each copy with the hash of its bytes and the playlist it was
// copied for; a second run that finds them there keeps them.
TEST_F(CopyRunTest, TheRecordListsWhatTheRunPutOnTheCard) {
    window.writeMpl = true;
    const std::string a = Found("a.mp3");
    Found("b.mp3");
    RunOnce();
    ASSERT_TRUE(window.Completed());
    const CardRecord record = ReadCardRecord(card + "/");
    ASSERT_EQ(record.size(), 2u);
    const RecordedFile* copied = record.Find("a.mp3");
    ASSERT_NE(copied, nullptr);
    // The contents of a.mp3 are its own name, so the hash of that string is the hash of the file.
    EXPECT_EQ(copied->hash, platform::HashOf("a.mp3"));
    // The playlist is recorded by its file name with the extension, without the folder.
    EXPECT_EQ(copied->playlists, Lines{"Дорога.m3u"});
    EXPECT_EQ(copied->source.path, a);
    EXPECT_EQ(record.Find("Дорога.mpl"), nullptr);
    EXPECT_EQ(TempDir::read(card + "/Дорога.mpl"), "a.mp3\r\nb.mp3\r\n");

    // A file the program did not write is never added; its own stay as the plan skips them.
    dir.write("card/c.mp3", "c.mp3");
    // Found creates the source and lists it, and the copy made by hand gets the source's time. The
    // plan then skips it like a copy of the program's own, and only the record can tell the
    // difference.
    fs::last_write_time(card + "/c.mp3", fs::last_write_time(Found("c.mp3")));
    Found("a.mp3");
    Found("b.mp3");
    RunOnce();
    // All three are skipped, and yet the record has two entries afterwards: being skipped does not
    // make a file the program's own.
    EXPECT_TRUE(window.report.starts_with("Скопировано файлов: 0\nПропущено файлов: 3"))
        << window.report;
    const CardRecord again = ReadCardRecord(card + "/");
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(again.Find("c.mp3"), nullptr);
}

// A damaged record is kept beside, byte for byte, before the new one takes its place; the run
// deletes nothing and asks nothing, and its report says so first.
TEST_F(CopyRunTest, ADamagedRecordIsKeptBesideAndTurnsTheDeletionOff) {
    for (const char* song : {"a.mp3", "b.mp3"}) Found(song);
    RunOnce();
    ASSERT_TRUE(window.Completed());
    const std::string damaged = TempDir::read(card + "/.trekvoz.json").substr(0, 200);
    dir.write("card/.trekvoz.json", damaged);
    window.deleteRemoved = true;
    state.FreeSpaceMB = 1000;
    state.Tracks.emplace();
    Found("a.mp3");
    RunOnce();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(window.report.rfind(std::string(kRecordDamaged) + "\n", 0), 0u) << window.report;
    EXPECT_EQ(TempDir::Names(card),
              (Lines{".trekvoz.json", ".trekvoz.json.damaged", "a.mp3", "b.mp3"}));
    EXPECT_EQ(TempDir::read(card + "/.trekvoz.json.damaged"), damaged);
    EXPECT_FALSE(ReadCardRecord(card + "/").damaged());

    // The next run finds a record again, and says no more of it.
    state.Tracks.emplace();
    Found("a.mp3");
    RunOnce();
    EXPECT_EQ(window.report.find(kRecordDamaged), std::string::npos) << window.report;
    EXPECT_EQ(TempDir::read(card + "/.trekvoz.json.damaged"), damaged);
}

// The record a run wrote is kept as read: the next run reads it no more, and where that run
// changes nothing on the card the record file stays as it is. A new song has it written again.
TEST_F(CopyRunTest, ARunThatChangesNothingNeitherReadsNorWritesTheRecordAgain) {
    KeptCardRecord records;
    const auto run = [&] {
        CopyRun copy(state, window, dialogs, {}, &records);
        copy.Start();
        window.RunUntilEnded(copy);
        ASSERT_TRUE(window.Completed());
    };
    const auto listOf = [&](const Lines& songs) {
        state.Tracks.emplace();
        for (const std::string& song : songs) Found(song);
    };
    const std::string path = card + "/.trekvoz.json";
    const auto seen = [&path] {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0);
        return std::tuple(info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    listOf({"a.mp3", "b.mp3"});
    run();
    const std::string written = TempDir::read(path);
    // Other bytes under the same size and time: a run that read the file again would find it
    // damaged.
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::string other = written;
    other[0] = '[';
    dir.write("card/.trekvoz.json", other);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const auto unchanged = seen();

    listOf({"a.mp3", "b.mp3"});
    run();
    EXPECT_EQ(window.report.find(kRecordDamaged), std::string::npos) << window.report;
    EXPECT_EQ(seen(), unchanged);
    EXPECT_EQ(TempDir::read(path), other);

    dir.write("card/.trekvoz.json", written);
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    listOf({"a.mp3", "b.mp3", "c.mp3"});
    run();
    EXPECT_NE(seen(), unchanged);
    EXPECT_NE(ReadCardRecord(card + "/").Find("c.mp3"), nullptr);
}

// A folder with more of the program's files than the record takes: the record written holds
// the first by name, and the report says it is not whole.
TEST_F(CopyRunTest, PastTheFileBoundTheRecordHoldsTheFirstFilesAndTheReportSaysSo) {
    // In memory: a disk's folder of 100,000 entries grows slowly.
    const testing::TmpfsMount memory(card, "256m");
    if (!memory.mounted()) GTEST_SKIP() << memory.error();
    const std::string folder = card + "/";
    CardRecord record;
    char name[16];
    for (std::size_t i = 0; i < CardRecord::kMaxFiles; ++i) {
        std::snprintf(name, sizeof name, "z%06zu.mp3", i);
        const platform::UniqueFd file(
            open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        ASSERT_TRUE(file.valid()) << name;
        struct stat info {};
        ASSERT_EQ(fstat(file.get(), &info), 0);
        record.Add(
            {name, 0, info.st_mtim, 0, {"Дорога.m3u"}, {"/music/" + std::string(name), 0, {}}});
    }
    platform::CardWriter writer;
    ASSERT_TRUE(WriteCardRecord(writer, folder, record).result.ok());
    Found("a.mp3");
    RunOnce();
    ASSERT_TRUE(window.Completed()) << window.report;
    EXPECT_NE(window.report.find(std::string("\n") + kRecordIncomplete + "\n"), std::string::npos)
        << window.report;
    const CardRecord read = ReadCardRecord(folder);
    EXPECT_FALSE(read.damaged());
    EXPECT_EQ(read.size(), CardRecord::kMaxFiles);
    EXPECT_NE(read.Find("a.mp3"), nullptr);
    EXPECT_NE(read.Find("z099998.mp3"), nullptr);
    EXPECT_EQ(read.Find("z099999.mp3"), nullptr);
}

// The tests' card that keeps the cache, so that only a read past it sees what it holds.
struct CheckedCard {
    // Mounts the file system over the fixture's card and makes the mount point the destination. It
    // must be made after the fixture, and go before it, as it refers to folders the fixture owns.
    explicit CheckedCard(CopyRunFixture& f)
        : mountPoint(f.dir.mkdir("card-mount")), mounted(f.card, mountPoint) {
        f.state.DestFolder = mountPoint;
    }
    // Declared before mounted, which is constructed with this path.
    std::string mountPoint;
    testing::FaultFileSystem mounted;
};

TEST(CopyRunCheckTest, ACopyThatReadsBackWrongFailsAloneAndTheCardIsNotCalledSafe) {
    for (const bool check : {true, false}) {
        SCOPED_TRACE(check);
        CopyRunFixture f;
        CheckedCard card(f);
        if (!card.mounted.mounted()) GTEST_SKIP() << card.mounted.error();
        testing::Faults faults;
        faults.keepCache = true;
        faults.lyingFile = 2;  // the second song's temporary file
        faults.lieOffset = 1000;
        faults.lieLength = 4;
        card.mounted.Set(faults);
        f.window.readBack = check;
        const std::string a = f.dir.write("music/a.mp3", std::string(300000, 'a'));
        const std::string b = f.dir.write("music/b.mp3", std::string(300000, 'b'));
        const std::string c = f.dir.write("music/c.mp3", std::string(300000, 'c'));
        for (const std::string& song : {a, b, c})
            AddTrackFile(f.state.tracks(), song, kPointNumbers);

        f.RunOnce();
        ASSERT_TRUE(f.window.Completed());
        if (!check) {
            EXPECT_TRUE(f.dialogs.TakeMessages().empty());
            // Not read back, but hashed on its way: the record knows the hash of what was written.
            const CardRecord record = ReadCardRecord(card.mountPoint + "/");
            ASSERT_NE(record.Find("a.mp3"), nullptr);
            EXPECT_EQ(record.Find("a.mp3")->hash, platform::HashOf(TempDir::read(a)));
            EXPECT_TRUE(f.window.report.ends_with(
                std::string("\nФайлы после записи не проверялись.\n") + kAllOnCard))
                << f.window.report;
            EXPECT_TRUE(f.window.cardMayGo);
            continue;
        }
        const std::string failed = b + ": при проверке на карте оказалось не то, что записано";
        EXPECT_EQ(f.dialogs.TakeMessages(),
                  (std::vector<Message>{
                      {Kind::Box, "Произошла ошибка при копировании файла " + failed}}));
        EXPECT_EQ(TempDir::Names(f.card), (Lines{".trekvoz.json", "a.mp3", "c.mp3"}))
            << f.window.report;
        EXPECT_NE(f.window.report.find(failed), std::string::npos) << f.window.report;
        EXPECT_EQ(f.window.report.find("можно извлечь"), std::string::npos) << f.window.report;
        EXPECT_FALSE(f.window.cardMayGo);
        const CardRecord record = ReadCardRecord(card.mountPoint + "/");
        EXPECT_EQ(record.size(), 2u);
        EXPECT_EQ(record.Find("b.mp3"), nullptr);
    }
}

// A card sold as 8 GB that stores 6 MB and then wraps: each song reads back right just after
// it is written, the earlier ones are what it spoils.
TEST_F(CopyRunTest, ACardThatWrapsEndsTheRunAndKeepsNoSpoiledSong) {
    CheckedCard fake(*this);
    if (!fake.mounted.mounted()) GTEST_SKIP() << fake.mounted.error();
    testing::Faults faults;
    faults.keepCache = true;
    faults.wrapCapacity = 6 * 1024 * 1024;
    faults.advertisedBytes = 8'000'000'000;
    fake.mounted.Set(faults);
    window.writeM3u8 = true;
    std::vector<std::string> songs;
    for (int i = 0; i < 20; ++i) {
        std::string bytes(512 * 1024, static_cast<char>('a' + i));
        songs.push_back(dir.write("music/song" + std::to_string(10 + i) + ".mp3", bytes));
        AddTrackFile(state.tracks(), songs.back(), kPointNumbers);
    }

    RunOnce();
    EXPECT_EQ(dialogs.TakeMessages(), (std::vector<Message>{{Kind::Box, kCardLies}}));
    EXPECT_TRUE(window.report.starts_with(std::string(kCardLies) +
                                          "\nДо первой испорченной песни записано "))
        << window.report;
    EXPECT_EQ(window.report.find("можно извлечь"), std::string::npos) << window.report;
    EXPECT_FALSE(window.cardMayGo);
    EXPECT_NE(window.report.find("при проверке на карте оказалось не то, что записано"),
              std::string::npos)
        << window.report;
    // What is left on the card holds what was written; the first songs are gone.
    const Lines left = TempDir::Names(card);
    EXPECT_EQ(std::count(left.begin(), left.end(), "song10.mp3"), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), ".trekvoz.json"), 0);
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const std::string name = "song" + std::to_string(10 + i) + ".mp3";
        if (std::count(left.begin(), left.end(), name) == 0) continue;
        platform::ContentHasher hasher;
        hasher.Add(TempDir::read(songs[i]));
        const auto read = platform::ReadBackFile(fake.mountPoint + "/" + name, hasher.Finish());
        ASSERT_TRUE(read.ok()) << name;
        EXPECT_TRUE(read->same) << name;
    }
}

}  // namespace
}  // namespace trekvoz
