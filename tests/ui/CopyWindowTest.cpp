#include <fcntl.h>
#include <sys/stat.h>

#include <QPlainTextEdit>
#include <QProgressBar>
#include <filesystem>
#include <fstream>

#include "copy/record/CardRecord.h"
#include "copy/texts/CopyReport.h"
#include "platform/text/Windows1251.h"
#include "tests/support/TmpfsMount.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

// Дорога.m3u lists a Cyrillic mp3 with its title and length, a missing file, a .wav and a
// plain mp3 with neither; the card is an empty folder chosen through the real folder button.
// Numbers are written as on a Russian desktop.
class CopyWindowTest : public WindowFixture {
  protected:
    CopyWindowTest() : WindowFixture(kCommaNumbers) {
        // The two mp3 files make 301000 bytes, about 0.29 of a 1048576-byte megabyte, which the
        // window rounds to 0,3.
        rain = temp.write("music/Летний дождь.mp3", std::string(300000, 'r'));
        one = temp.write("music/one.mp3", std::string(1000, '1'));
        temp.write("music/two.wav", "w");
        // No #EXTINF line stands directly before one.mp3, so the title "c" of the .wav above it
        // must not pass to it. The .m3u8 test depends on this.
        playlist = temp.write("music/Дорога.m3u",
                              "#EXTM3U\r\n#EXTINF:215,ДДТ - Летний дождь\r\nЛетний дождь.mp3\r\n"
                              "#EXTINF:1,b\r\ngone.mp3\r\n#EXTINF:1,c\r\ntwo.wav\r\none.mp3\r\n");
        card = temp.mkdir("card");
    }

    void OpenAndChoose() {
        OpenAndChoose(playlist);
        ASSERT_TRUE(Button("Button6").isEnabled());
    }

    // Opens `list` through «Открыть» and chooses the card.
    void OpenAndChoose(const std::string& list) {
        dialogs.AnswerOpenFile(list);
        Click("Button1");
        dialogs.AnswerSelectDirectory(card);
        Click("Button5");
    }

    // Other bytes of the same size under the file's name, its times put back: a change the
    // file's size and time don't show. Returns the file's stat from before.
    struct stat ChangeByHandKeepingItsTime(const std::string& path, const std::string& bytes) {
        struct stat before {};
        EXPECT_EQ(stat(path.c_str(), &before), 0);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return before;
    }

    std::string Report() { return Find<QPlainTextEdit>("Report").toPlainText().toStdString(); }

    // Paths as temp returned them; the labels and error messages name a source by this same path.
    std::string rain, one, playlist, card;
};

TEST_F(CopyWindowTest, AWholeRunCopiesUnderTargetNamesAndClearsTheList) {
    OpenAndChoose();
    struct Seen {
        std::string notice, file;
        bool windowEnabled, controlsHeld, stopEnabled;
        std::string currentRowsName;  // the list's current row, the one being copied
        std::vector<int> selectedRows;
    };
    std::vector<Seen> seen;
    form.SetCopyHook([&](const std::string&) {
        seen.push_back({Label("Label5"), Label("Label6"), form.isEnabled(), ControlsHeld(),
                        Button("StopButton").isEnabled(), Cell(1, Grid().CurrentRow()),
                        Grid().SelectedRows()});
    });
    PressCopy();

    ASSERT_EQ(seen.size(), 2u);  // neither the missing file nor the .wav
    for (const Seen& s : seen) {
        EXPECT_EQ(s.notice, "Пожалуйста, подождите. Идёт копирование файлов.");
        EXPECT_TRUE(s.windowEnabled);  // so that «Остановить» takes a click
        EXPECT_TRUE(s.controlsHeld);
        EXPECT_TRUE(s.stopEnabled);
    }
    EXPECT_EQ(seen[0].file, "Копируется файл: " + rain);
    EXPECT_EQ(seen[1].file, "Копируется файл: " + one);
    EXPECT_EQ(seen[0].currentRowsName, "Летний дождь.mp3");
    EXPECT_EQ(seen[0].selectedRows, std::vector<int>{1});
    EXPECT_EQ(seen[1].currentRowsName, "one.mp3");  // row 3: gone.mp3 is row 2
    EXPECT_EQ(seen[1].selectedRows, std::vector<int>{3});

    // No .m3u8: that option starts off.
    EXPECT_EQ(TempDir::Names(card),
              (std::vector<std::string>{".trekvoz.json", "Doroga.mpl", "Doroga_Letniy_dozhd'.mp3",
                                        "Doroga_one.mp3"}));
    EXPECT_EQ(TempDir::read(card + "/Doroga_Letniy_dozhd'.mp3"), TempDir::read(rain));
    EXPECT_EQ(TempDir::read(card + "/Doroga.mpl"),
              "Doroga_Letniy_dozhd'.mp3\r\nDoroga_one.mp3\r\n");

    EXPECT_EQ(Label("Label5"), "");
    EXPECT_EQ(Label("Label6"), "");
    EXPECT_EQ(Label("Label1"), "Плейлист не выбран.");
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.State().tracks().NameQueue.Count(), 0);
    EXPECT_EQ(form.State().DestFolder, card);
    EXPECT_FALSE(Button("Button6").isEnabled());

    // The report stays, with the figures of the run, until the next action.
    // The entry with no file is named, and the card's line says not every listed file is there.
    EXPECT_EQ(Report().rfind("Скопировано файлов: 2 (0,3 МБайт", 0), 0u) << Report();
    EXPECT_NE(Report().find("\nНе найдено на диске: 1\ngone.mp3\n"), std::string::npos) << Report();
    EXPECT_TRUE(Report().ends_with("\nЗаписанное сохранено на карте — её можно извлечь."));
    EXPECT_EQ(Label("ProgressLine"), "Файл 2 из 2 · 0,3 из 0,3 МБайт");
    EXPECT_EQ(Find<QProgressBar>("ProgressBar").value(), 1000);
    Toggle("CheckBox3");
    EXPECT_EQ(Report(), "");
    EXPECT_EQ(Label("ProgressLine"), "");
    EXPECT_EQ(Find<QProgressBar>("ProgressBar").text(), QString());
}

// A record that reports no size and never ends reads as empty: the folder is chosen, the run
// copies, and a real record takes the link's place.
TEST_F(CopyWindowTest, ARecordThatLinksToAFileWithoutEndReadsAsEmpty) {
    const std::string record = card + "/" + std::string(CardRecord::kFileName);
    std::filesystem::create_symlink("/proc/self/pagemap", record);
    OpenAndChoose();
    PressCopy();
    EXPECT_FALSE(std::filesystem::is_symlink(record));
    EXPECT_EQ(ReadCardRecord(card + "/").size(), 2u);
}

// Deleting from the card is asked for each time anew: off in every new window, whatever the
// last one was left with. Like every option, it clears the last run's report.
TEST_F(CopyWindowTest, TheDeletionOptionClearsTheReportAndIsOffAtEveryStart) {
    OpenAndChoose();
    PressCopy();
    ASSERT_NE(Report(), "");
    Toggle("DeleteRemovedBox");
    EXPECT_TRUE(CheckBox("DeleteRemovedBox").isChecked());
    EXPECT_EQ(Report(), "");

    TForm1 next(dialogs, playerDialog, folders, numbers);
    const auto* box = next.findChild<QCheckBox*>(QStringLiteral("DeleteRemovedBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
}

// A new song that fits the card only once a song taken out of the playlist is deleted: the
// deletion option offers the copy; declining the deletion then writes nothing.
TEST_F(CopyWindowTest, ARunThatFitsOnlyByDeletingWritesNothingWhenTheDeletionIsDeclined) {
    const TmpfsMount mount(card, "1m");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    temp.write("music/old.mp3", std::string(600000, 'o'));
    temp.write("music/keep.mp3", std::string(100000, 'k'));
    temp.write("music/new.mp3", std::string(500000, 'n'));
    const std::string list = temp.write("music/sync.m3u", "old.mp3\r\nkeep.mp3\r\n");
    OpenAndChoose(list);
    PressCopy();
    ASSERT_TRUE(std::filesystem::exists(card + "/sync_old.mp3")) << Report();

    temp.write("music/sync.m3u", "keep.mp3\r\nnew.mp3\r\n");
    OpenAndChoose(list);
    const std::string toWrite = LabelSaying("Будет записано: ");
    EXPECT_FALSE(Button("Button6").isEnabled()) << "without deleting, the new song doesn't fit";
    Toggle("DeleteRemovedBox");
    EXPECT_TRUE(Button("Button6").isEnabled()) << "the removed song's space counts";
    EXPECT_EQ(LabelSaying("Будет записано: "), toWrite);

    dialogs.AnswerQuestion(false);
    PressCopy();
    EXPECT_EQ(Report(), "Места на карте не хватит без удаления: ничего не записано.");
    EXPECT_TRUE(std::filesystem::exists(card + "/sync_old.mp3"));
    EXPECT_FALSE(std::filesystem::exists(card + "/sync_new.mp3"));
    EXPECT_FALSE(std::filesystem::exists(card + "/.trekvoz-work"));
    dialogs.TakeMessages();

    ASSERT_TRUE(Button("Button6").isEnabled());
    dialogs.AnswerQuestion(true);
    PressCopy();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {ScriptedDialogs::MessageKind::Question,
                   "Удалить с карты 1 песню, которой больше нет в плейлисте? [Удалить | Не "
                   "удалять]",
                   "sync_old.mp3"}}));
    EXPECT_FALSE(std::filesystem::exists(card + "/sync_old.mp3"));
    EXPECT_EQ(std::filesystem::file_size(card + "/sync_new.mp3"), 500000u) << Report();
    EXPECT_NE(Report().find("Удалено с карты: 1"), std::string::npos) << Report();
}

// The free space counted a song to delete that then stayed, changed by hand: the run goes on
// and meets the full card as any run that doesn't fit, with its one message; the playlist
// lists what is on the card, and the changed song is left as it is.
TEST_F(CopyWindowTest, ASongKeptForItsChangedBytesLeavesARunThatStopsAtTheFullCard) {
    const TmpfsMount mount(card, "1m");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    temp.write("music/old.mp3", std::string(300000, 'o'));
    temp.write("music/chg.mp3", std::string(400000, 'c'));
    temp.write("music/keep.mp3", std::string(100000, 'k'));
    const std::string fresh = temp.write("music/new.mp3", std::string(600000, 'n'));
    const std::string list = temp.write("music/sync.m3u", "old.mp3\r\nchg.mp3\r\nkeep.mp3\r\n");
    OpenAndChoose(list);
    PressCopy();
    ASSERT_TRUE(std::filesystem::exists(card + "/sync_keep.mp3")) << Report();

    const std::string changed = card + "/sync_chg.mp3";
    ChangeByHandKeepingItsTime(changed, std::string(400000, 'C'));

    temp.write("music/sync.m3u", "keep.mp3\r\nnew.mp3\r\n");
    OpenAndChoose(list);
    Toggle("DeleteRemovedBox");
    ASSERT_TRUE(Button("Button6").isEnabled()) << "the two songs to delete make room";
    dialogs.AnswerQuestion(true);
    PressCopy();
    const std::vector<ScriptedDialogs::Message> messages = dialogs.TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].detail, "sync_chg.mp3\nsync_old.mp3");
    EXPECT_EQ(messages[1], (ScriptedDialogs::Message{ScriptedDialogs::MessageKind::Box,
                                                     "Произошла ошибка при копировании файла " +
                                                         fresh + ": нет места на карте"}));
    EXPECT_EQ(Report().rfind("Удалено с карты: 1\nsync_old.mp3\n", 0), 0u) << Report();
    EXPECT_EQ(TempDir::Names(card), (std::vector<std::string>{".trekvoz.json", "sync.mpl",
                                                              "sync_chg.mp3", "sync_keep.mp3"}));
    EXPECT_EQ(TempDir::read(card + "/sync.mpl"), "sync_keep.mp3\r\n");
    EXPECT_EQ(TempDir::read(changed), std::string(400000, 'C'));
    EXPECT_EQ(ReadCardRecord(card + "/").Find("sync_chg.mp3"), nullptr);
}

// Copied without «Проверять файлы на карте после записи», a song still goes only while its
// bytes are those the program wrote: one changed by hand, with its size and time kept, stays.
TEST_F(CopyWindowTest, WithTheCheckOffASongGoesOnlyWhileItsBytesAreUnchanged) {
    for (const char* song : {"a", "b", "c"})
        temp.write(std::string("music/") + song + ".mp3", std::string(1000, song[0]));
    const std::string list = temp.write("music/sync.m3u", "a.mp3\r\nb.mp3\r\nc.mp3\r\n");
    OpenAndChoose(list);
    Toggle("CheckOnCardBox");
    ASSERT_FALSE(CheckBox("CheckOnCardBox").isChecked());
    PressCopy();
    ASSERT_TRUE(std::filesystem::exists(card + "/sync_c.mp3")) << Report();

    const std::string changed = card + "/sync_b.mp3";
    const struct stat before = ChangeByHandKeepingItsTime(changed, std::string(1000, 'B'));

    temp.write("music/sync.m3u", "a.mp3\r\n");
    OpenAndChoose(list);
    Toggle("DeleteRemovedBox");
    dialogs.AnswerQuestion(true);
    PressCopy();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {ScriptedDialogs::MessageKind::Question,
                   "Удалить с карты 2 песни, которых больше нет в плейлисте? [Удалить | Не "
                   "удалять]",
                   "sync_b.mp3\nsync_c.mp3"}}));
    EXPECT_EQ(Report().rfind("Удалено с карты: 1\nsync_c.mp3\n", 0), 0u) << Report();
    EXPECT_EQ(TempDir::Names(card),
              (std::vector<std::string>{".trekvoz.json", "sync.mpl", "sync_a.mp3", "sync_b.mp3"}));
    EXPECT_EQ(TempDir::read(changed), std::string(1000, 'B'));

    // Its bytes made it the user's: the next sync neither asks about it nor touches it.
    EXPECT_EQ(ReadCardRecord(card + "/").Find("sync_b.mp3"), nullptr);
    OpenAndChoose(list);
    ASSERT_TRUE(CheckBox("DeleteRemovedBox").isChecked());
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(Report().find("Удалено"), std::string::npos) << Report();
    EXPECT_EQ(TempDir::read(changed), std::string(1000, 'B'));
    struct stat after {};
    ASSERT_EQ(stat(changed.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A record found damaged on the card: the report says so before anything else, nothing is
// asked or deleted, and the damaged file stays beside the new record.
TEST_F(CopyWindowTest, ADamagedRecordIsToldInTheReportAndNothingIsDeleted) {
    for (const char* song : {"a", "b"})
        temp.write(std::string("music/") + song + ".mp3", std::string(1000, song[0]));
    const std::string list = temp.write("music/sync.m3u", "a.mp3\r\nb.mp3\r\n");
    OpenAndChoose(list);
    PressCopy();
    ASSERT_TRUE(std::filesystem::exists(card + "/sync_b.mp3")) << Report();
    const std::string damaged = R"({"trekvoz": 1, "files": [)";
    temp.write("card/.trekvoz.json", damaged);

    temp.write("music/sync.m3u", "a.mp3\r\n");
    OpenAndChoose(list);
    Toggle("DeleteRemovedBox");
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(Report().rfind(std::string(kRecordDamaged) + "\n", 0), 0u) << Report();
    EXPECT_TRUE(std::filesystem::exists(card + "/sync_b.mp3"));
    EXPECT_EQ(TempDir::read(card + "/.trekvoz.json.damaged"), damaged);
    EXPECT_FALSE(ReadCardRecord(card + "/").damaged());
}

TEST_F(CopyWindowTest, TheM3u8OptionWritesAPlaylistForPlayersBesideTheMpl) {
    OpenAndChoose();
    Toggle("WriteM3u8Box");
    Toggle("CheckBox2");
    PressCopy();

    const std::string folder = card + "/Doroga";
    EXPECT_EQ(TempDir::Names(folder),
              (std::vector<std::string>{".trekvoz.json", "Doroga.m3u8", "Doroga.mpl",
                                        "Doroga_Letniy_dozhd'.mp3", "Doroga_one.mp3"}));
    // Unlike the .mpl, this playlist ends its lines with LF. A song without #EXTINF gets the
    // length -1 and its target name without the extension as title.
    EXPECT_EQ(TempDir::read(folder + "/Doroga.m3u8"),
              "#EXTM3U\n#EXTINF:215,ДДТ - Летний дождь\nDoroga_Letniy_dozhd'.mp3\n"
              "#EXTINF:-1,Doroga_one\nDoroga_one.mp3\n");
    EXPECT_EQ(TempDir::read(folder + "/Doroga.mpl"),
              "Doroga_Letniy_dozhd'.mp3\r\nDoroga_one.mp3\r\n");
    EXPECT_TRUE(CheckBox("WriteM3u8Box").isChecked());  // an option, kept for the next run
}

TEST_F(CopyWindowTest, WithoutTranslitNamesStayCyrillicInTheMplToo) {
    OpenAndChoose();
    // Turns transliteration off, for the sub-folder and the .mpl name as well as for the songs.
    Toggle("CheckBox4");
    Toggle("CheckBox2");
    PressCopy();

    const std::string folder = card + "/Дорога";
    // Names are in byte order: the Latin "o" sorts before any Cyrillic letter in UTF-8, so one.mp3
    // comes first here, though it is last in the .mpl.
    EXPECT_EQ(TempDir::Names(folder),
              (std::vector<std::string>{".trekvoz.json", "Дорога.mpl", "Дорога_one.mp3",
                                        "Дорога_Летний дождь.mp3"}));
    EXPECT_EQ(TempDir::read(folder + "/Дорога.mpl"),
              platform::EncodeWindows1251("Дорога_Летний дождь.mp3\r\nДорога_one.mp3\r\n"));
    EXPECT_EQ(form.State().DestFolder, card);  // without the sub-folder
}

// A folder of the sub-folder's name that the program did not make for this playlist: the
// message names it and says what to do, and the box stays ticked, so that a second press does
// not copy into the card's own folder.
TEST_F(CopyWindowTest, AForeignSubfolderEndsTheRunAndTheBoxStaysTicked) {
    OpenAndChoose();
    const std::string foreign = temp.mkdir("card/Doroga");
    Toggle("CheckBox2");
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        PressCopy();
        const std::vector<ScriptedDialogs::Message> messages = dialogs.TakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, ScriptedDialogs::MessageKind::Dialog);
        EXPECT_EQ(messages[0].text, "Директория с таким именем уже существует.");
        EXPECT_TRUE(messages[0].informative.starts_with(foreign + "\n")) << messages[0].informative;
        EXPECT_EQ(Report(), "");  // the message says it all
        EXPECT_TRUE(CheckBox("CheckBox2").isChecked());
        EXPECT_EQ(TempDir::Names(card), std::vector<std::string>{"Doroga"});
        EXPECT_TRUE(TempDir::Names(foreign).empty());
        EXPECT_EQ(form.State().tracks().NameQueue.Count(), 4);
        EXPECT_TRUE(form.isEnabled());
        EXPECT_EQ(form.State().DestFolder, card);
    }
}

// The playlist copied again into the sub-folder the program made for it: no message, nothing
// copied twice, and «Будет записано» planned into that sub-folder beforehand.
TEST_F(CopyWindowTest, ThePlaylistsOwnSubfolderIsUsedAgain) {
    OpenAndChoose();
    Toggle("CheckBox2");
    PressCopy();
    ASSERT_TRUE(dialogs.TakeMessages().empty());
    const std::string folder = card + "/Doroga";
    const std::vector<std::string> names = TempDir::Names(folder);
    ASSERT_EQ(names.size(), 4u);  // the record, the .mpl and the two songs

    OpenAndChoose();
    EXPECT_EQ(Label("ToWriteLabel"), "Будет записано: 0 МБайт");
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_TRUE(CheckBox("CheckBox2").isChecked());
    EXPECT_EQ(TempDir::Names(card), std::vector<std::string>{"Doroga"});
    EXPECT_EQ(TempDir::Names(folder), names);
    EXPECT_EQ(Report().rfind("Скопировано файлов: 0\nПропущено файлов: 2 — уже на карте\n", 0), 0u)
        << Report();
}

// A cancelled chooser keeps the folder there was, shown, and the run goes where it says.
TEST_F(CopyWindowTest, ACancelledChoiceKeepsTheFolderAndTheRunGoesThere) {
    OpenAndChoose();
    dialogs.AnswerSelectDirectory(std::nullopt);
    Click("Button5");
    EXPECT_EQ(Label("Label3"), "Папка назначения: " + card);
    EXPECT_EQ(form.State().DestFolder, card);
    ASSERT_TRUE(Button("Button6").isEnabled());
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(TempDir::Names(card),
              (std::vector<std::string>{".trekvoz.json", "Doroga.mpl", "Doroga_Letniy_dozhd'.mp3",
                                        "Doroga_one.mp3"}));
}

TEST_F(CopyWindowTest, AFailedCopyIsReportedWhileTheControlsAreHeldAndTheRunGoesOn) {
    OpenAndChoose();
    // Stands exactly where the first song would be copied to, with other content, so that its copy
    // fails and the second song shows whether the run continues.
    const std::string locked = temp.write("card/Doroga_Letniy_dozhd'.mp3", "old");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    bool heldDuringMessage = false;
    // Sampled while the message is up, because the controls are free again once PressCopy returns.
    dialogs.OnMessage([&](const ScriptedDialogs::Message&) { heldDuringMessage = ControlsHeld(); });
    PressCopy();

    EXPECT_EQ(
        dialogs.TakeMessages(),
        (std::vector<ScriptedDialogs::Message>{
            {ScriptedDialogs::MessageKind::Box, "Произошла ошибка при копировании файла " + rain +
                                                    ": файл на карте только для чтения"}}));
    EXPECT_TRUE(heldDuringMessage);
    EXPECT_NE(Report().find("\nНе удалось скопировать файлов: 1\n" + rain +
                            ": файл на карте только для чтения\n"),
              std::string::npos)
        << Report();
    EXPECT_EQ(TempDir::read(locked), "old");
    EXPECT_EQ(TempDir::read(card + "/Doroga_one.mp3"), TempDir::read(one));
    EXPECT_TRUE(form.isEnabled());
    // A failed file doesn't keep the list: the run reached its end, so the queue is cleared as
    // after a full success.
    EXPECT_EQ(form.State().tracks().NameQueue.Count(), 0);
}

TEST_F(CopyWindowTest, AnEmptyListStillMakesTheFolderAndAnEmptyMpl) {
    OpenAndChoose(temp.write("music/Пусто.m3u", "#EXTM3U\r\n"));
    ASSERT_TRUE(Button("Button6").isEnabled());  // a total of 0 fits any card
    Toggle("CheckBox2");
    PressCopy();

    EXPECT_EQ(TempDir::Names(card + "/Pusto"),
              (std::vector<std::string>{".trekvoz.json", "Pusto.mpl"}));
    EXPECT_EQ(TempDir::read(card + "/Pusto/Pusto.mpl"), "");
    EXPECT_EQ(form.State().DestFolder, card);
}

}  // namespace
}  // namespace trekvoz::testing
