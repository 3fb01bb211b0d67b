// The copy run through the real window onto cards that fail: the tests' fault file system
// in a process of its own, mounted as the card (or as the music folder).
#include <QPlainTextEdit>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

#include "copy/record/CardRecord.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Kind = ScriptedDialogs::MessageKind;

constexpr std::size_t kSongBytes = 64 * 1024;
constexpr const char* kCopyNotice = "Пожалуйста, подождите. Идёт копирование файлов.";
const Lines kSongs = {"one", "two", "three", "four", "five"};

// Дорога.m3u lists five songs of 64 KiB; the card is the fault file system over a folder.
// With the options as they start (transliteration, prefix, .mpl) the card gets
// Doroga.mpl and Doroga_one.mp3 … Doroga_five.mp3.
class CardFaultFixture : public WindowFixture {
  protected:
    CardFaultFixture() {
        std::string playlist = "#EXTM3U\r\n";
        for (std::size_t i = 0; i < kSongs.size(); ++i) {
            sources.push_back(temp.write("music-data/" + kSongs[i] + ".mp3",
                                         std::string(kSongBytes, static_cast<char>('a' + i))));
            playlist += "#EXTINF:1," + kSongs[i] + "\r\n" + kSongs[i] + ".mp3\r\n";
            mplBytes += CardName(i).size() + 2;
        }
        temp.write("music-data/Дорога.m3u", playlist);
    }

    static std::string CardName(std::size_t song) { return "Doroga_" + kSongs[song] + ".mp3"; }

    // The card folder as its file system holds it.
    static std::string MplOf(const Lines& songs) {
        std::string lines;
        for (const std::string& song : songs) lines += "Doroga_" + song + ".mp3\r\n";
        return lines;
    }
    static std::string M3u8Of(const Lines& songs) {
        std::string lines = "#EXTM3U\n";
        for (const std::string& song : songs)
            lines.append("#EXTINF:1,")
                .append(song)
                .append("\nDoroga_")
                .append(song)
                .append(".mp3\n");
        return lines;
    }

    bool Mount() {
        card.emplace(cardData, cardMount);
        return card->mounted();
    }
    // Mounted again after it was pulled: the window's next look at the folder finds it, and
    // «Копировать» is offered again.
    bool PutBack() {
        if (!Mount()) return false;
        EXPECT_TRUE(LookedAgainUntil([this] { return Button("Button6").isEnabled(); }))
            << "the card put back is not seen";
        return true;
    }

    // The playlist's songs copied, then the list cut to "one" and "four" with «Удалить с
    // карты…» ticked: three songs to go.
    void CopyThenKeepOnlyOneAndFour() {
        OpenAndChoose(temp.at("music-data/Дорога.m3u"));
        PressCopy();
        ASSERT_TRUE(dialogs.TakeMessages().empty());
        temp.write("music-data/Дорога.m3u", "one.mp3\r\nfour.mp3\r\n");
        OpenAndChoose(temp.at("music-data/Дорога.m3u"));
        Toggle("DeleteRemovedBox");
    }

    // The file system kills itself at the fault; its exit may come a moment after the caller
    // has seen the card go.
    bool Pulled() {
        return QTest::qWaitFor([this] { return !card->Alive(); }, 5000);
    }

    void OpenAndChoose(const std::string& playlist) {
        dialogs.AnswerOpenFile(playlist);
        Click("Button1");
        dialogs.AnswerSelectDirectory(cardMount);
        Click("Button5");
        ASSERT_TRUE(Button("Button6").isEnabled());
    }

    // Every song whole on the card, under its name, besides the .mpl (and the .m3u8 when it is
    // asked for) and the card's record: what a run that completes leaves.
    void ExpectAllOnCard(const std::string& folder) {
        Lines expected = {".trekvoz.json", "Doroga.mpl"};
        if (CheckBox("WriteM3u8Box").isChecked()) {
            expected.push_back("Doroga.m3u8");
            EXPECT_EQ(TempDir::read(folder + "/Doroga.m3u8"), M3u8Of(kSongs));
        }
        for (std::size_t i = 0; i < kSongs.size(); ++i) {
            expected.push_back(CardName(i));
            EXPECT_TRUE(TempDir::read(folder + "/" + CardName(i)) == TempDir::read(sources[i]))
                << CardName(i);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(TempDir::Names(folder), expected);
        EXPECT_EQ(TempDir::read(folder + "/Doroga.mpl"), MplOf(kSongs));
    }

    // After an unfinished run: the list kept, the copy phase over, the folder still chosen.
    // A card pulled has no room until it is back, and nothing is copied meanwhile.
    void ExpectUnfinishedWithTheListKept(bool cardThere = true) {
        EXPECT_EQ(Rows().size(), kSongs.size());
        EXPECT_EQ(form.State().tracks().Count(), static_cast<std::int32_t>(kSongs.size()));
        EXPECT_EQ(Label("Label5"), "");
        EXPECT_EQ(Label("Label6"), "");
        EXPECT_TRUE(form.isEnabled());
        EXPECT_EQ(Button("Button6").isEnabled(), cardThere);
        EXPECT_EQ(form.State().DestFolder, cardMount);
        EXPECT_EQ(Label("Label3"), "Папка назначения: " + cardMount);
        if (!cardThere) {
            EXPECT_EQ(Label("Label4"), "Свободно на диске: 0 МБайт.");
        }
    }

    std::vector<std::string> sources;
    std::size_t mplBytes = 0;
    const std::string cardData = temp.mkdir("card-data");
    const std::string cardMount = temp.mkdir("card");
    std::optional<FaultFileSystem> card;  // after the folders, so it goes first
};

// A card fault that every further file would meet ends the run with one message; what is
// on the card is whole, the .mpl lists just that, and once the card is fine again the next
// press copies everything.
// The failing "song" of a card that refuses the sub-folder.
constexpr std::size_t kFolder = ~std::size_t{0};

struct FaultRow {
    const char* name;
    std::function<void(Faults&, std::size_t mplBytes)> faults;
    bool mpl = true;
    bool subfolder = false;
    std::size_t failing = 0;        // the song named in the message; kFolder: the sub-folder
    std::string cause;              // the message's end, after the source path
    Lines before;                   // songs on the card before the run, holding "old"
    Lines onCard;                   // songs there afterwards, whole
    std::optional<Lines> mplLines;  // the .mpl afterwards, if there is one
};

// The row's name stands for it in test names and failures.
void PrintTo(const FaultRow& row, std::ostream* out) {
    *out << row.name;
}

class CardEndingFaultTest : public CardFaultFixture,
                            public ::testing::WithParamInterface<FaultRow> {};

TEST_P(CardEndingFaultTest, OneMessageTheRecordKeptAndTheNextPressCopiesAll) {
    const FaultRow& c = GetParam();
    if (!Mount()) GTEST_SKIP() << card->error();
    for (const std::string& song : c.before) temp.write("card-data/Doroga_" + song + ".mp3", "old");
    OpenAndChoose(temp.at("music-data/Дорога.m3u"));
    if (!c.mpl) Toggle("CheckBox1");
    if (c.subfolder) Toggle("CheckBox2");
    Faults faults;
    c.faults(faults, mplBytes);
    card->Set(faults);

    PressCopy();
    // A card that refuses the sub-folder has the folder named, not a song.
    const std::string message =
        (c.subfolder && c.failing == kFolder
             ? "Не удалось создать папку " + cardMount + "/Doroga"
             : "Произошла ошибка при копировании файла " + sources[c.failing]) +
        ": " + c.cause;
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{{Kind::Box, message}}));
    ExpectUnfinishedWithTheListKept();
    const std::string folder = c.subfolder ? cardData + "/Doroga" : cardData;
    Lines expected;
    for (const std::string& song : c.onCard) {
        expected.push_back("Doroga_" + song + ".mp3");
        const std::size_t index = std::find(kSongs.begin(), kSongs.end(), song) - kSongs.begin();
        EXPECT_TRUE(TempDir::read(folder + "/" + expected.back()) == TempDir::read(sources[index]))
            << song;
    }
    if (c.mplLines) expected.push_back("Doroga.mpl");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fs::exists(folder) ? TempDir::Names(folder) : Lines{}, expected);
    if (c.mplLines) {
        EXPECT_EQ(TempDir::read(folder + "/Doroga.mpl"), MplOf(*c.mplLines));
    }

    // The card is fine again: the same press copies everything, into the same sub-folder.
    card->Set(Faults());
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_TRUE(Rows().size() == 1 && Cell(1, 1).empty());
    if (c.mpl) ExpectAllOnCard(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CardEndingFaultTest,
    ::testing::Values(FaultRow{.name = "FullAtTheThirdFile",
                               .faults =
                                   [](Faults& f, std::size_t mpl) {
                                       f.writeErrno = ENOSPC;
                                       f.writeAfter = mpl + 2 * kSongBytes + 1000;
                                   },
                               .mpl = true,
                               .subfolder = true,
                               .failing = 2,
                               .cause = "нет места на карте",
                               .before = {},
                               .onCard = {"one", "two"},
                               .mplLines = Lines{"one", "two"}},
                      FaultRow{
                          .name = "FailingAtTheSecondFile",
                          .faults =
                              [](Faults& f, std::size_t mpl) {
                                  f.writeErrno = EIO;
                                  f.writeAfter = mpl + kSongBytes + 1000;
                              },
                          .mpl = true,
                          .subfolder = false,
                          .failing = 1,
                          .cause = "ошибка ввода-вывода: карта неисправна или извлечена. Плейлист "
                                   "Doroga.mpl не обновлён",
                          .before = {},
                          .onCard = {"one"},
                          .mplLines = kSongs},
                      FaultRow{.name = "WriteProtectedWithoutMplIntoASubfolder",
                               .faults = [](Faults& f, std::size_t) { f.readOnly = true; },
                               .mpl = false,
                               .subfolder = true,
                               .failing = kFolder,
                               .cause = "карта защищена от записи",
                               .before = {},
                               .onCard = {},
                               .mplLines = std::nullopt},
                      FaultRow{.name = "NoRenameAndFullAtAFileThatReplacesAnOldOne",
                               .faults =
                                   [](Faults& f, std::size_t mpl) {
                                       f.renameErrno = EPERM;
                                       // The .mpl goes twice: the try through a temporary
                                       // file, then directly.
                                       f.writeErrno = ENOSPC;
                                       f.writeAfter = 2 * mpl + kSongBytes + 1000;
                                   },
                               .mpl = true,
                               .subfolder = false,
                               .failing = 1,
                               .cause = "нет места на карте, прежний файл на карте удалён",
                               .before = {"two"},
                               .onCard = {"one"},
                               .mplLines = Lines{"one"}}),
    [](const ::testing::TestParamInfo<FaultRow>& row) { return std::string(row.param.name); });

// A write-protected card refuses what comes before the first file: the one message, then the
// report says it again, with nothing copied and nothing said of taking the card out.
struct RefusalCase {
    const char* name;
    bool mpl;
    bool subfolder;
    std::string refused;  // below the card: the playlist or the sub-folder the message names
};

void PrintTo(const RefusalCase& row, std::ostream* out) {
    *out << row.name;
}

class CardRefusalTest : public CardFaultFixture, public ::testing::WithParamInterface<RefusalCase> {
  protected:
    std::string Report() { return Find<QPlainTextEdit>("Report").toPlainText().toStdString(); }
};

TEST_P(CardRefusalTest, TheReportAfterTheMessageSaysNothingWasCopied) {
    const RefusalCase& c = GetParam();
    if (!Mount()) GTEST_SKIP() << card->error();
    OpenAndChoose(temp.at("music-data/Дорога.m3u"));
    if (!c.mpl) Toggle("CheckBox1");
    if (c.subfolder) Toggle("CheckBox2");
    Faults faults;
    faults.readOnly = true;
    card->Set(faults);

    PressCopy();
    const std::string message = c.subfolder ? "Не удалось создать папку " + cardMount + "/" +
                                                  c.refused + ": карта защищена от записи"
                                            : "Ошибка. Неудаётся создать файл " + cardMount + "/" +
                                                  c.refused + ": карта защищена от записи.";
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{{Kind::Box, message}}));
    EXPECT_EQ(Report(), message + "\nСкопировано файлов: 0\nНе скопировано файлов: 5");
    ExpectUnfinishedWithTheListKept();
    EXPECT_TRUE(TempDir::Names(cardData).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CardRefusalTest,
    ::testing::Values(
        RefusalCase{.name = "TheMpl", .mpl = true, .subfolder = false, .refused = "Doroga.mpl"},
        RefusalCase{.name = "TheSubfolderBeforeTheMplInIt",
                    .mpl = true,
                    .subfolder = true,
                    .refused = "Doroga"},
        RefusalCase{.name = "TheSubfolderWithoutAPlaylist",
                    .mpl = false,
                    .subfolder = true,
                    .refused = "Doroga"}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

class CardFaultWindowTest : public CardFaultFixture {};

TEST_F(CardFaultWindowTest, ACardPulledInTheMiddleOfAFileAndPutBack) {
    if (!Mount()) GTEST_SKIP() << card->error();
    OpenAndChoose(temp.at("music-data/Дорога.m3u"));
    Toggle("WriteM3u8Box");  // the .m3u8 too
    Faults faults;
    faults.pullAfter = mplBytes + M3u8Of(kSongs).size() + 2 * kSongBytes + kSongBytes / 2;
    card->Set(faults);

    PressCopy();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {Kind::Box, "Произошла ошибка при копировании файла " + sources[2] +
                                  ": карта извлечена или недоступна. Плейлисты Doroga.mpl и "
                                  "Doroga.m3u8 не обновлены"}}));
    EXPECT_TRUE(Pulled());
    ExpectUnfinishedWithTheListKept(false);

    card.reset();  // unmounted: what the card holds now
    // The cut-off copy's temporary file in the run's work folder; the songs before it each
    // under its name, or, written in full but with its flush cut short by the pull, still in
    // its temporary file.
    const std::string work = cardData + "/.trekvoz-work";
    std::size_t temporary = 0;
    for (const std::string& name : TempDir::Names(work)) {
        EXPECT_TRUE(name.starts_with(".trekvoz-")) << name;
        ++temporary;
    }
    Lines songs;
    for (const std::string& name : TempDir::Names(cardData)) {
        EXPECT_FALSE(name.starts_with(".trekvoz-") && name != ".trekvoz-work") << name;
        if (name != "Doroga.mpl" && name != "Doroga.m3u8" && name != ".trekvoz-work") {
            songs.push_back(name);
            const std::size_t song = name == CardName(0) ? 0 : 1;
            EXPECT_EQ(name, CardName(song));
            EXPECT_TRUE(TempDir::read(cardData + "/" + name) == TempDir::read(sources[song]));
        }
    }
    EXPECT_EQ(temporary + songs.size(), 3u);
    EXPECT_GE(temporary, 1u);
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"), MplOf(kSongs));
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.m3u8"), M3u8Of(kSongs));

    // Put back: the next press removes the leftover and copies everything; the work folder
    // goes at the end.
    if (!PutBack()) GTEST_SKIP() << card->error();
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    ExpectAllOnCard(cardData);
}

// Pulled while the songs are put in playlist order after one was added: one message, every
// song whole in its folder or in the work folder, and the next press puts them all back.
TEST_F(CardFaultWindowTest, ACardPulledWhileTheFolderIsPutInOrderLosesNothing) {
    if (!Mount()) GTEST_SKIP() << card->error();
    temp.write("music-data/Без третьей.m3u", "one.mp3\ntwo.mp3\nfour.mp3\nfive.mp3\n");
    OpenAndChoose(temp.at("music-data/Без третьей.m3u"));
    Toggle("CheckBox5");  // no prefix: both playlists' songs keep one name
    PressCopy();
    ASSERT_TRUE(dialogs.TakeMessages().empty());

    OpenAndChoose(temp.at("music-data/Дорога.m3u"));
    // The .mpl, the new song and the record take their names; the songs, the .mpl and the
    // record move out, then three songs back.
    Faults faults;
    faults.pullAfterRenames = 3 + 7 + 3;
    card->Set(faults);
    PressCopy();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {Kind::Box, "Произошла ошибка при копировании файла " + sources[3] +
                                  ": карта извлечена или недоступна"}}));
    EXPECT_TRUE(Pulled());
    ExpectUnfinishedWithTheListKept(false);

    card.reset();
    const std::string work = cardData + "/.trekvoz-work";
    EXPECT_EQ(TempDir::Names(work), (Lines{".trekvoz.json", "Doroga.mpl", "five.mp3", "four.mp3"}));
    for (std::size_t i = 0; i < kSongs.size(); ++i) {
        const std::string name = kSongs[i] + ".mp3";
        const std::string where = fs::exists(fs::path(cardData) / name) ? cardData : work;
        EXPECT_TRUE(TempDir::read((fs::path(where) / name).string()) == TempDir::read(sources[i]))
            << name;
    }

    // Put back by the record, which lists every song: none is copied again.
    if (!PutBack()) GTEST_SKIP() << card->error();
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_LT(card->Counts().written, kSongBytes);
    Lines expected = {".trekvoz.json", "Bez_tret'ey.mpl", "Doroga.mpl"};
    for (const std::string& song : kSongs) expected.push_back(song + ".mp3");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TempDir::Names(cardData), expected);
    for (std::size_t i = 0; i < kSongs.size(); ++i)
        EXPECT_TRUE(TempDir::read(cardData + "/" + kSongs[i] + ".mp3") ==
                    TempDir::read(sources[i]));
}

// Pulled while the songs the playlist no longer lists are deleted: one message, the report
// says what went, every other song is whole in its folder, and the next press deletes the rest.
TEST_F(CardFaultWindowTest, ACardPulledWhileSongsAreDeletedLosesNothingElse) {
    if (!Mount()) GTEST_SKIP() << card->error();
    ASSERT_NO_FATAL_FAILURE(CopyThenKeepOnlyOneAndFour());
    Faults faults;
    faults.pullAfterDeletes = 1;
    card->Set(faults);
    dialogs.AnswerQuestion(true);
    PressCopy();
    const ScriptedDialogs::Message asked{
        Kind::Question,
        "Удалить с карты 3 песни, которых больше нет в плейлисте? [Удалить | Не удалять]",
        "Doroga_five.mp3\nDoroga_three.mp3\nDoroga_two.mp3"};
    const std::string failed =
        "Произошла ошибка при удалении песен с карты: карта извлечена или недоступна";
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{asked, {Kind::Box, failed}}));
    EXPECT_TRUE(Pulled());
    const std::string report = Find<QPlainTextEdit>("Report").toPlainText().toStdString();
    EXPECT_EQ(report.rfind("Удалено с карты: 1\nDoroga_five.mp3\n" + failed, 0), 0u) << report;
    EXPECT_EQ(form.State().tracks().Count(), 2);
    EXPECT_TRUE(form.isEnabled());

    card.reset();
    // In byte order, as listed.
    EXPECT_EQ(TempDir::Names(cardData), (Lines{".trekvoz.json", "Doroga.mpl", CardName(3),
                                               CardName(0), CardName(2), CardName(1)}));
    for (const std::size_t song : {0, 1, 2, 3})
        EXPECT_TRUE(TempDir::read(cardData + "/" + CardName(song)) == TempDir::read(sources[song]))
            << CardName(song);

    if (!PutBack()) GTEST_SKIP() << card->error();
    dialogs.AnswerQuestion(true);
    PressCopy();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {Kind::Question,
                   "Удалить с карты 2 песни, которых больше нет в плейлисте? [Удалить | Не "
                   "удалять]",
                   "Doroga_three.mp3\nDoroga_two.mp3"}}));
    EXPECT_EQ(TempDir::Names(cardData),
              (Lines{".trekvoz.json", "Doroga.mpl", CardName(3), CardName(0)}));
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"), MplOf({"one", "four"}));
    const CardRecord record = ReadCardRecord(cardData + "/");
    EXPECT_EQ(record.size(), 2u);
}

// Each song's bytes are read from the card just before it goes: on a slow card the window goes
// on answering meanwhile, in the copy phase, with «Остановить» at hand.
TEST_F(CardFaultWindowTest, TheWindowKeepsAnsweringWhileSongsAreDeletedFromASlowCard) {
    if (!Mount()) GTEST_SKIP() << card->error();
    ASSERT_NO_FATAL_FAILURE(CopyThenKeepOnlyOneAndFour());
    Faults faults;
    faults.readRate = 4 * kSongBytes;  // a quarter of a second for each song's bytes
    card->Set(faults);
    // Ticks of the window's event loop while the last song to go is still on the card.
    int answered = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (fs::exists(cardData + "/" + CardName(1)) && Label("Label5") == kCopyNotice &&
            Button("StopButton").isEnabled())
            ++answered;
    });
    ticks.start(20);
    dialogs.AnswerQuestion(true);
    PressCopy();
    ticks.stop();

    EXPECT_GE(answered, 5);
    EXPECT_EQ(dialogs.TakeMessages().size(), 1u);  // the question alone
    EXPECT_EQ(TempDir::Names(cardData),
              (Lines{".trekvoz.json", "Doroga.mpl", CardName(3), CardName(0)}));
    const std::string report = Find<QPlainTextEdit>("Report").toPlainText().toStdString();
    EXPECT_EQ(
        report.rfind("Удалено с карты: 3\nDoroga_five.mp3\nDoroga_three.mp3\nDoroga_two.mp3\n", 0),
        0u)
        << report;
    EXPECT_EQ(form.State().tracks().Count(), 0);  // a completed run
}

// «Остановить» during the deletions: the song being checked goes or stays whole, those after it
// stay, and the run ends as a stopped one, with the playlist and the record in line with the
// card; the next press asks about what is left.
TEST_F(CardFaultWindowTest, AStopDuringTheDeletionsLeavesTheSongsAfterItWhole) {
    if (!Mount()) GTEST_SKIP() << card->error();
    ASSERT_NO_FATAL_FAILURE(CopyThenKeepOnlyOneAndFour());
    Faults faults;
    faults.readRate = 2 * kSongBytes;  // half a second for each song's bytes
    card->Set(faults);
    // Stopped once the first song (Doroga_five.mp3) has gone.
    bool stopped = false;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (stopped || fs::exists(cardData + "/" + CardName(4))) return;
        stopped = true;
        Click("StopButton");
    });
    ticks.start(10);
    dialogs.AnswerQuestion(true);
    PressCopy();
    ticks.stop();

    ASSERT_TRUE(stopped);
    EXPECT_EQ(dialogs.TakeMessages().size(), 1u);  // the question alone
    ASSERT_TRUE(fs::exists(cardData + "/" + CardName(1))) << "the last one is left for the stop";
    Lines left;  // the songs that were to go and are still on the card, each whole
    for (const std::size_t song : {2, 1}) {
        if (!fs::exists(cardData + "/" + CardName(song))) continue;
        left.push_back(CardName(song));
        EXPECT_TRUE(TempDir::read(cardData + "/" + CardName(song)) == TempDir::read(sources[song]));
    }
    const std::string report = Find<QPlainTextEdit>("Report").toPlainText().toStdString();
    EXPECT_EQ(report.rfind(
                  "Удалено с карты: " + std::to_string(3 - left.size()) + "\nDoroga_five.mp3\n", 0),
              0u)
        << report;
    EXPECT_NE(report.find("\nОстановлено\n"), std::string::npos) << report;
    EXPECT_EQ(form.State().tracks().Count(), 2);  // unfinished: the list kept
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"), MplOf({"one", "four"}));
    EXPECT_FALSE(fs::exists(cardData + "/.trekvoz-work"));
    const CardRecord record = ReadCardRecord(cardData + "/");
    EXPECT_EQ(record.Find(CardName(4)), nullptr);
    EXPECT_NE(record.Find(CardName(1)), nullptr);

    card->Set(Faults{});
    dialogs.AnswerQuestion(true);
    PressCopy();
    const std::vector<ScriptedDialogs::Message> messages = dialogs.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].detail, left.size() == 2 ? left[0] + "\n" + left[1] : left[0]);
    EXPECT_EQ(TempDir::Names(cardData),
              (Lines{".trekvoz.json", "Doroga.mpl", CardName(3), CardName(0)}));
}

TEST_F(CardFaultWindowTest, ABadBlockInASourceFailsThatFileAloneAndTheRunGoesOn) {
    const std::string music = temp.mkdir("music");
    FaultFileSystem musicDrive(temp.at("music-data"), music);
    if (!musicDrive.mounted()) GTEST_SKIP() << musicDrive.error();
    Faults faults;
    faults.badFile = "/two.mp3";
    faults.badOffset = 30000;
    faults.badLength = 10;
    musicDrive.Set(faults);
    dialogs.AnswerOpenFile(music + "/Дорога.m3u");
    Click("Button1");
    dialogs.AnswerSelectDirectory(cardData);
    Click("Button5");

    PressCopy();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {Kind::Box, "Произошла ошибка при копировании файла " + music +
                                  "/two.mp3: не удаётся прочитать файл: ошибка чтения с диска"}}));
    EXPECT_EQ(TempDir::Names(cardData),
              (Lines{".trekvoz.json", "Doroga.mpl", "Doroga_five.mp3", "Doroga_four.mp3",
                     "Doroga_one.mp3", "Doroga_three.mp3"}));
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"), MplOf({"one", "three", "four", "five"}));
    // A completed run: the list is cleared as ever.
    EXPECT_EQ(form.State().tracks().Count(), 0);
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(CardFaultWindowTest, ACardThatCannotRenameIsWrittenDirectly) {
    if (!Mount()) GTEST_SKIP() << card->error();
    temp.write("card-data/Doroga_one.mp3", "old");
    OpenAndChoose(temp.at("music-data/Дорога.m3u"));
    Faults faults;
    faults.renameErrno = EPERM;
    card->Set(faults);
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    ExpectAllOnCard(cardData);
    EXPECT_EQ(form.State().tracks().Count(), 0);
}

}  // namespace
}  // namespace trekvoz::testing
