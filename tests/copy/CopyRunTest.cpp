#include "copy/CopyRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/FileCopy.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedDialogs;
using testing::TempDir;
using Message = ScriptedDialogs::Message;
using Kind = ScriptedDialogs::MessageKind;
using Lines = std::vector<std::string>;

// The main window as the run sees it: options, and a record of what the run asked of it.
// Its end of the copy phase does to the state what "Очистить список" does.
class RecordingWindow final : public CopyRunWindow {
  public:
    explicit RecordingWindow(ProgramState& state) : state_(state) {}

    bool writeMpl = false, makeSubfolder = false, translit = false, prefixed = false;
    Lines calls;
    bool Completed() const { return !calls.empty() && calls.back() == "end"; }

    bool WriteMplChecked() const override { return writeMpl; }
    bool MakeSubfolderChecked() const override { return makeSubfolder; }
    bool TranslitChecked() const override { return translit; }
    bool PrefixChecked() const override { return prefixed; }
    void UncheckMakeSubfolder() override {
        calls.push_back("uncheck sub-folder");
        makeSubfolder = false;
    }
    void BeginCopyPhase() override { calls.push_back("begin"); }
    void ShowCopying(const std::string& source) override { calls.push_back("show " + source); }
    bool CopyOneFile(const std::string& source, const std::string& target) override {
        calls.push_back("copy to " + target);
        return platform::CopyFileA(source, target);
    }
    void EndCopyPhase() override {
        calls.push_back("end");
        ClearTrackQueues(state_.tracks());
        state_.DestFolder.clear();
    }

  private:
    ProgramState& state_;
};

// A destination "card", a music folder with the playlist Дорога.m3u, and an empty list.
struct CopyRunFixture {
    CopyRunFixture() {
        state.Tracks.emplace();
        state.PlaylistFile = dir.at("music/Дорога.m3u");
        state.DestFolder = card;
    }

    // A found entry whose file holds its own name.
    std::string Found(const std::string& name) {
        const std::string path = dir.write("music/" + name, name);
        AddTrackFile(state.tracks(), path, '.');
        return path;
    }

    void RunOnce() { RunCopy(state, window, dialogs); }

    // Names in a folder, sorted.
    static Lines Names(const std::string& folder) {
        Lines names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    const std::string card = dir.mkdir("card");
    ProgramState state;
    RecordingWindow window{state};
    ScriptedDialogs dialogs;
};

class CopyRunTest : public ::testing::Test, public CopyRunFixture {};

TEST(CopyRunNamingTest, TranslitAndPrefixCombinations) {
    struct Case {
        bool translit, prefixed;
        const char* target;
    };
    const Case cases[] = {
        {true, true, "Doroga_Letniy_dozhd'.mp3"},
        {false, true, "Дорога_Летний дождь.mp3"},
        {true, false, "Letniy_dozhd'.mp3"},
        {false, false, "Летний дождь.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CopyRunFixture f;
        f.window.translit = c.translit;
        f.window.prefixed =
            c.prefixed;  // the Siemens playlist stays off: the prefix is put all the same
        f.Found("Летний дождь.mp3");
        f.RunOnce();
        EXPECT_EQ(CopyRunFixture::Names(f.card), Lines{c.target});
        EXPECT_EQ(TempDir::read(f.card + "/" + c.target), "Летний дождь.mp3");
    }
}

TEST_F(CopyRunTest, CompletedRunWithSubfolderAndPlaylist) {
    window.writeMpl = window.makeSubfolder = window.translit = window.prefixed = true;
    const std::string first = Found("Летний дождь.mp3");
    AddMissingEntry(state.tracks(), "/gone/Зима.mp3");
    const std::string second = Found("Осень.mp3");
    const std::string sub = card + "/Doroga/";

    RunOnce();
    EXPECT_EQ(window.calls,
              (Lines{"begin", "show " + first, "copy to " + sub + "Doroga_Letniy_dozhd'.mp3",
                     "show " + second, "copy to " + sub + "Doroga_Osen'.mp3", "end"}));
    EXPECT_EQ(Names(sub), (Lines{"Doroga.mpl", "Doroga_Letniy_dozhd'.mp3", "Doroga_Osen'.mp3"}));
    EXPECT_EQ(TempDir::read(sub + "Doroga.mpl"),
              "Doroga_Letniy_dozhd'.mp3\r\nDoroga_Osen'.mp3\r\n");
    // Back to the folder chosen before the run: no sub-folder, no added "/".
    EXPECT_EQ(state.DestFolder, card);
    EXPECT_TRUE(state.tracks().SourceQueue.IsEmpty());
    EXPECT_TRUE(window.makeSubfolder);
}

TEST_F(CopyRunTest, EmptyDestinationIsAnError) {
    Found("a.mp3");
    state.DestFolder.clear();
    RunOnce();
    EXPECT_EQ(dialogs.TakeMessages(), (std::vector<Message>{{Kind::Dialog, "Ошибка!"}}));
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(state.tracks().SourceQueue.Count(), 1);
    EXPECT_EQ(state.DestFolder, "");
}

TEST_F(CopyRunTest, ExistingSubfolderStopsAndTheNextRunCopiesIntoTheDestination) {
    window.makeSubfolder = window.writeMpl = true;
    dir.mkdir("card/ДОРОГА");  // other letter case names the same folder, as on Windows
    Found("a.mp3");

    RunOnce();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<Message>{{Kind::Dialog, "Директория с таким именем уже существует."}}));
    EXPECT_EQ(window.calls, Lines{"uncheck sub-folder"});
    EXPECT_EQ(Names(card), Lines{"ДОРОГА"});
    EXPECT_TRUE(Names(card + "/ДОРОГА").empty());
    EXPECT_EQ(state.tracks().SourceQueue.Count(), 1);
    EXPECT_EQ(state.DestFolder, card);

    window.calls.clear();
    RunOnce();
    EXPECT_TRUE(window.Completed());
    EXPECT_EQ(Names(card), (Lines{"a.mp3", "ДОРОГА", "Дорога.mpl"}));
}

TEST_F(CopyRunTest, FourCharacterPlaylistNameFindsTheDestinationItself) {
    window.makeSubfolder = window.writeMpl = true;
    state.PlaylistFile = dir.at("music/.m3u");
    Found("a.mp3");
    RunOnce();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<Message>{{Kind::Dialog, "Директория с таким именем уже существует."}}));
    EXPECT_FALSE(window.makeSubfolder);
    EXPECT_TRUE(Names(card).empty());
}

TEST_F(CopyRunTest, SkipsMissingAndFilteredEntries) {
    state.DestFolder = card + "/";  // a destination that already ends in "/" keeps one
    AddMissingEntry(state.tracks(), "/gone/x.mp3");
    const std::string loud = Found("LOUD.MP3");
    Found("voice.wav");
    const std::string last = Found("last.mp3");
    state.OnlyMp3 = true;

    RunOnce();
    EXPECT_EQ(window.calls, (Lines{"begin", "show " + loud, "copy to " + card + "/LOUD.MP3",
                                   "show " + last, "copy to " + card + "/last.mp3", "end"}));
    EXPECT_EQ(Names(card), (Lines{"LOUD.MP3", "last.mp3"}));
    EXPECT_EQ(state.DestFolder, card + "/");

    state.OnlyMp3 = false;
    Found("voice.wav");
    RunOnce();
    EXPECT_EQ(Names(card), (Lines{"LOUD.MP3", "last.mp3", "voice.wav"}));
}

TEST_F(CopyRunTest, OverwritesAndReportsATargetThatCannotBeReplaced) {
    dir.write("card/a.mp3", "old a");
    const std::string locked = dir.write("card/b.mp3", "old b");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    Found("a.mp3");
    const std::string b = Found("b.mp3");
    Found("c.mp3");

    RunOnce();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<Message>{{Kind::Box, "Произошла ошибка при копировании файла " + b}}));
    EXPECT_EQ(TempDir::read(card + "/a.mp3"), "a.mp3");
    EXPECT_EQ(TempDir::read(locked), "old b");
    EXPECT_EQ(TempDir::read(card + "/c.mp3"), "c.mp3");
    EXPECT_TRUE(window.Completed());
    EXPECT_EQ(state.DestFolder, card);
}

TEST_F(CopyRunTest, PlaylistThatCannotBeWrittenStopsBeforeCopying) {
    window.writeMpl = true;
    const std::string mpl = dir.write("card/Дорога.mpl", "kept");
    ASSERT_EQ(chmod(mpl.c_str(), 0444), 0);
    Found("a.mp3");
    RunOnce();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<Message>{
                  {Kind::Box, "Ошибка. Неудаётся создать файл " + card + "/Дорога.mpl."}}));
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(Names(card), Lines{"Дорога.mpl"});
    EXPECT_EQ(state.DestFolder, card);
    EXPECT_EQ(state.tracks().SourceQueue.Count(), 1);
}

TEST_F(CopyRunTest, EmptyListStillCreatesSubfolderAndPlaylist) {
    window.makeSubfolder = window.writeMpl = true;
    RunOnce();
    EXPECT_EQ(window.calls, (Lines{"begin", "end"}));
    EXPECT_EQ(Names(card + "/Дорога"), Lines{"Дорога.mpl"});
    EXPECT_EQ(TempDir::read(card + "/Дорога/Дорога.mpl"), "");
    EXPECT_EQ(state.DestFolder, card);
}

}  // namespace
}  // namespace trekvoz
