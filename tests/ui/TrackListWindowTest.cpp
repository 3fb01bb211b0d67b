#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QToolTip>

#include "tests/support/TmpfsMount.h"
#include "tests/ui/WindowFixture.h"

#include <cmath>
#include <filesystem>

namespace trekvoz::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

// A music folder with files of known sizes and a playlist naming them in Winamp's form.
class TrackListWindowTest : public WindowFixture {
  protected:
    // `format` goes up to the base because the window takes its number format at construction. The
    // files are written after that, but before a test opens a playlist.
    explicit TrackListWindowTest(platform::NumberFormat format = kPointNumbers)
        : WindowFixture(std::move(format)) {
        temp.write("music/one.mp3", std::string(1048576, 'a'));   // 1 MB
        temp.write("music/two.wav", std::string(3744563, 'b'));   // 3.57 MB
        // 131072 bytes are exactly 0.125 MB and the 917504 below exactly 0.875 MB; the tests
        // expect 0.12 and 0.88, so an exact half goes to the even hundredth.
        temp.write("music/Three.MP3", std::string(131072, 'c'));  // 0.12 MB
        temp.write("music/four.mp3", std::string(917504, 'd'));   // 0.88 MB
    }

    // Writes the playlist beside the songs, so that bare names resolve to the music folder, and
    // returns its path for Open. Names are not checked: a test may list a file that does not
    // exist, or the same one many times. With no `files` only the header line is written.
    std::string Playlist(const std::string& name, const std::vector<std::string>& files) {
        std::string text = "#EXTM3U\r\n";
        for (const std::string& file : files) text += "#EXTINF:1,x\r\n" + file + "\r\n";
        return temp.write("music/" + name, text);
    }

    void Open(const std::string& path) {
        dialogs.AnswerOpenFile(path);
        Click("Button1");
    }

    const TrackList& Tracks() { return form.State().tracks(); }
    // Counts entries, hidden ones included, so it can differ from the number of rows in the grid.
    int Count() { return Tracks().NameQueue.Count(); }
};

// Rows are numbered as shown, not as listed: gone.mp3 is third in the playlist but row 2. The
// filter goes by the name and ignores case, so Three.MP3 and the missing gone.mp3 both pass. The
// total is 1 + 0.12 + 0.88 = 2, the missing file adding nothing.
TEST_F(TrackListWindowTest, OpeningShowsTheFilteredListNumberedWithItsTotal) {
    const std::string playlist =
        Playlist("list.m3u", {"one.mp3", "two.wav", "gone.mp3", "Three.MP3", "four.mp3"});
    Open(playlist);

    EXPECT_EQ(dialogs.openFileFilters().back(),
              "Все плейлисты (m3u, m3u8, pls, xspf, wpl, asx)|*.m3u;*.m3u8;*.pls;*.xspf;*.wpl;*.asx"
              "|WINAMP playlist *.m3u|*.m3u|Плейлист M3U8 (UTF-8) *.m3u8|*.m3u8"
              "|Плейлист PLS *.pls|*.pls|Плейлист XSPF *.xspf|*.xspf"
              "|Плейлист Windows Media Player *.wpl|*.wpl|Плейлист ASX *.asx|*.asx");
    EXPECT_EQ(Label("Label1"), playlist);
    EXPECT_EQ(Rows(), (Table{{"1", "one.mp3", "1"},
                             {"2", "gone.mp3", "Не найден!"},
                             {"3", "Three.MP3", "0.12"},
                             {"4", "four.mp3", "0.88"}}));
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 2 МБайт");
    EXPECT_EQ(Count(), 5);  // the filtered entry stays in the list
    EXPECT_TRUE(Button("Button3").isEnabled());
    EXPECT_TRUE(Button("Button4").isEnabled());
    EXPECT_FALSE(Button("Button6").isEnabled());  // no folder chosen yet

    Toggle("CheckBox3");  // filter off: the .wav shows and counts
    EXPECT_FALSE(form.State().OnlyMp3);
    // RowCount includes the heading: five entries make 6 here, and the four that pass the filter
    // make 5 below.
    EXPECT_EQ(Grid().RowCount(), 6);
    EXPECT_EQ(Cell(1, 2), "two.wav");
    EXPECT_EQ(Cell(0, 5), "5");
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 5.57 МБайт");

    Toggle("CheckBox3");
    EXPECT_EQ(Grid().RowCount(), 5);
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 2 МБайт");
}

// Sums of hundredths that a double carries with binary noise (40 x 0.19 adds up to
// 7.600000000000007): the size line shows them in whole hundredths, like every size.
TEST_F(TrackListWindowTest, TheTotalLineIsInWholeHundredths) {
    struct Sum {
        const char* name;
        std::vector<std::pair<int, int>> files;  // (size in hundredths of a MB, times listed)
        const char* shown;
    };
    const Sum sums[] = {
        {.name = "40 x 0.19", .files = {{19, 40}}, .shown = "7.6"},
        {.name = "0.1 + 0.2", .files = {{10, 1}, {20, 1}}, .shown = "0.3"},
        {.name = "47 x 0.02", .files = {{2, 47}}, .shown = "0.94"},
        {.name = "59 x 0.12", .files = {{12, 59}}, .shown = "7.08"},
        {.name = "0.51 + 0.58", .files = {{51, 1}, {58, 1}}, .shown = "1.09"},
    };
    for (const Sum& sum : sums) {
        SCOPED_TRACE(sum.name);
        std::vector<std::string> lines;
        for (const auto& [hundredths, times] : sum.files) {
            const std::string name = std::to_string(hundredths) + ".mp3";
            // A hundredth of a MB is 1048576 / 100 = 10485.76 bytes. For 19 that gives 199229.44,
            // written as 199229 bytes, which is a hair under 0.19 MB and rounds back to it.
            temp.write("music/" + name, std::string(std::lround(hundredths * 10485.76), 'x'));
            // The file exists once but is listed `times` times, and each mention has to add its
            // size again.
            lines.insert(lines.end(), times, name);
        }
        Open(Playlist("sum.m3u", lines));
        EXPECT_EQ(Label("Label2"), std::string("Общий размер файлов: ") + sum.shown + " МБайт");
    }
}

// The folder chosen before stays chosen and shown: the list's files go where the window says.
TEST_F(TrackListWindowTest, LoadingKeepsTheFolderChosenAndShown) {
    const std::string card = temp.mkdir("card");
    dialogs.AnswerSelectDirectory(card);
    Click("Button5");
    const std::string freeSpace = Label("Label4");
    ASSERT_EQ(freeSpace.rfind("Свободно на диске: ", 0), 0u) << freeSpace;

    Open(Playlist("list.m3u", {"one.mp3"}));
    EXPECT_EQ(Label("Label3"), "Папка назначения: " + card);
    EXPECT_EQ(Label("Label4"), freeSpace);
    EXPECT_EQ(form.State().DestFolder, card);
    EXPECT_TRUE(Button("Button6").isEnabled());  // 1 MB fits the temporary folder's disk

    // A second playlist replaces the first.
    Open(Playlist("other.m3u", {"four.mp3", "Three.MP3"}));
    EXPECT_EQ(Rows(), (Table{{"1", "four.mp3", "0.88"}, {"2", "Three.MP3", "0.12"}}));
    EXPECT_EQ(Tracks().TotalSizeMB(), 1);
}

TEST_F(TrackListWindowTest, EveryEntryFilteredOutShowsABlankRowAndATotalOfZero) {
    Open(Playlist("list.m3u", {"two.wav", "noext", "song.mp3.wav"}));
    EXPECT_EQ(Rows(), (Table{{"", "", ""}}));
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 0 МБайт");

    Open(Playlist("empty.m3u", {}));
    EXPECT_EQ(Rows(), (Table{{"", "", ""}}));
    EXPECT_EQ(Label("Label2"), "Плейлист пуст.");
    // An empty playlist still counts as opened, so a file can be added to it.
    EXPECT_TRUE(Button("Button3").isEnabled());
    EXPECT_TRUE(Button("Button4").isEnabled());
}

// After a cancel the one entry must still be there. A path that does not exist puts an error in
// the name line and is still stored as PlaylistFile, while the rows of the earlier playlist
// remain.
TEST_F(TrackListWindowTest, AFailedOrCancelledOpenKeepsTheList) {
    Open(Playlist("list.m3u", {"one.mp3"}));
    dialogs.AnswerOpenFile(std::nullopt);
    Click("Button1");
    EXPECT_EQ(Count(), 1);

    const std::string missing = temp.at("music/nowhere.m3u");
    Open(missing);
    EXPECT_EQ(Label("Label1"), "Ошибка. Плейлист не найден. Попробуйте еще раз.");
    EXPECT_EQ(form.State().PlaylistFile, missing);
    EXPECT_EQ(Rows(), (Table{{"1", "one.mp3", "1"}}));
}

// Whatever its name, a file that is no playlist, or too large to be one, leaves the list,
// the labels and «Копировать» as they were; a real playlist with no entries is read.
TEST_F(TrackListWindowTest, AFileThatIsNoPlaylistIsRefusedAndTheListKept) {
    const std::string list = Playlist("list.m3u", {"one.mp3", "Three.MP3"});
    Open(list);
    dialogs.AnswerSelectDirectory(temp.mkdir("card"));
    Click("Button5");
    ASSERT_TRUE(Button("Button6").isEnabled());
    const std::vector<std::string> before = {Label("Label2"), Label("Label3"), Label("Label4")};
    const Table rows = Rows();
    const std::string endless = temp.at("music/endless.m3u");
    std::filesystem::create_symlink("/proc/self/pagemap", endless);
    struct Case {
        const char* name;
        std::string path;
        std::string label;
    };
    const Case cases[] = {
        {"a song under a playlist's name",
         temp.write("music/song.m3u", std::string("ID3\x03\0\0\0\0\x0F\x76\xFF\xFB", 12)),
         "Файл не похож на плейлист: "},
        {"a file that never ends", endless, "Файл слишком велик для плейлиста: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.path);
        EXPECT_EQ(Label("Label1"), c.label + c.path);
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ((std::vector<std::string>{Label("Label2"), Label("Label3"), Label("Label4")}),
                  before);
        EXPECT_TRUE(Button("Button6").isEnabled());
        EXPECT_EQ(form.State().PlaylistFile, list);  // a run still takes the list's name
    }

    const std::string empty = temp.write("music/empty.m3u", "#EXTM3U\r\n");
    Open(empty);
    EXPECT_EQ(Label("Label1"), empty);
    EXPECT_EQ(Label("Label2"), "Плейлист пуст.");
    EXPECT_EQ(Count(), 0);
}

// Adding puts the new row below the others without filtering the grid anew, so a .wav shows and
// counts (0.88 + 3.57 = 4.45) until something rebuilds the rows.
TEST_F(TrackListWindowTest, AnAddedFileShowsAtOnceEvenWhenTheFilterWouldHideIt) {
    // The first file into an empty list takes the blank row.
    Open(Playlist("empty.m3u", {}));
    dialogs.AnswerOpenFile(temp.at("music/four.mp3"));
    Click("Button4");
    EXPECT_EQ(dialogs.openFileFilters().back(),
              "Музыка (*.mp3, *.wav, *.wma, *.ogg, *.flac, *.m4a, *.aac, *.opus, *.oga, *.ape)"
              "|*.mp3;*.wav;*.wma;*.ogg;*.flac;*.m4a;*.aac;*.opus;*.oga;*.ape");
    EXPECT_EQ(Rows(), (Table{{"1", "four.mp3", "0.88"}}));

    dialogs.AnswerOpenFile(temp.at("music/two.wav"));
    Click("Button4");
    EXPECT_EQ(Rows(), (Table{{"1", "four.mp3", "0.88"}, {"2", "two.wav", "3.57"}}));
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 4.45 МБайт");
    EXPECT_DOUBLE_EQ(Tracks().LastSizeMB, 3.57);

    // The next rebuild applies the filter again, and the total drops with it.
    Click("Button3");  // nothing selected yet: removes nothing, rebuilds
    // The .wav is only hidden again, not removed.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Rows(), (Table{{"1", "four.mp3", "0.88"}}));
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 0.88 МБайт");
}

// Hidden .wav entries stand before and between the shown ones, so grid row and list position
// differ: row 2 is the fourth entry. A removal that took the row number for a position would
// delete one.mp3, the second entry, instead.
TEST_F(TrackListWindowTest, RemovingTakesTheEntryTheSelectedRowShows) {
    Open(Playlist("list.m3u", {"two.wav", "one.mp3", "two.wav", "Three.MP3", "four.mp3"}));
    ASSERT_EQ(
        Rows(),
        (Table{{"1", "one.mp3", "1"}, {"2", "Three.MP3", "0.12"}, {"3", "four.mp3", "0.88"}}));

    ClickCell(1, 2);
    EXPECT_EQ(form.State().SelectedRow, 2);
    Click("Button3");  // Three.MP3, the fourth entry of the list
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(Rows(), (Table{{"1", "one.mp3", "1"}, {"2", "four.mp3", "0.88"}}));
    EXPECT_EQ(form.State().SelectedRow, 2);

    // The selection was on the last row: it stays on the new last row, which goes next.
    ClickCell(2, 2);
    Click("Button3");
    EXPECT_EQ(Rows(), (Table{{"1", "one.mp3", "1"}}));
    EXPECT_EQ(form.State().SelectedRow, 1);
    // No row is clicked first: this relies on the selection having moved to row 1 by itself.
    Click("Button3");
    EXPECT_EQ(Rows(), (Table{{"", "", ""}}));
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 0 МБайт");  // the two .wav entries stay

    Toggle("CheckBox3");
    // The same file listed twice keeps two entries, each with its own row.
    EXPECT_EQ(Rows(), (Table{{"1", "two.wav", "3.57"}, {"2", "two.wav", "3.57"}}));
    // The cast is there because the loop takes non-const pointers; the queues are only read. Name,
    // size and source of an entry lie in three parallel queues, so a removal that missed one would
    // pair songs with the wrong data.
    TrackList& tracks = const_cast<TrackList&>(Tracks());
    for (TQueue* queue : {&tracks.NameQueue, &tracks.SizeQueue, &tracks.SourceQueue})
        EXPECT_EQ(queue->Count(), 2);
}

TEST_F(TrackListWindowTest, AMissingEntrysTooltipSaysWhyItIsMissing) {
    // A folder named like a song passes the filter, which sees only the name, and is then refused
    // as not being a file.
    temp.mkdir("music/Альбом.mp3");
    Open(Playlist("list.m3u", {"one.mp3", "нет.mp3", "http://radio.example.net/live.mp3",
                               "Альбом.mp3", "two.wav"}));
    // Asks the model for the size column. Model rows start at 0 below the heading, hence `row -
    // 1`.
    const auto hint = [&](int row, int role = Qt::ToolTipRole) {
        return Grid()
            .model()
            ->data(Grid().model()->index(row - 1, 2), role)
            .toString()
            .toStdString();
    };
    const std::string gone = "Файл не найден: " + temp.at("music/нет.mp3");
    const std::string folder = "Это папка, а не файл: " + temp.at("music/Альбом.mp3");
    ASSERT_EQ(Rows(), (Table{{"1", "one.mp3", "1"},
                             {"2", "нет.mp3", "Не найден!"},
                             {"3", "http://radio.example.net/live.mp3", "Не найден!"},
                             {"4", "Альбом.mp3", "Не найден!"}}));
    EXPECT_EQ(hint(1), "");
    EXPECT_EQ(hint(2), gone);
    EXPECT_EQ(hint(2, Qt::AccessibleDescriptionRole), gone);
    EXPECT_EQ(hint(3), "Поток из сети, а не файл");
    EXPECT_EQ(hint(4), folder);
    EXPECT_TRUE(Grid().CellHint(1, 2).isEmpty());  // the name keeps no tooltip

    // The view shows it when the pointer rests on the cell.
    const QRect cell = Grid().visualRect(Grid().model()->index(1, 2));
    // `cell` is model row 1, which is grid row 2, the missing нет.mp3. The event goes to the
    // viewport, where an item view handles its tooltips.
    QHelpEvent help(QEvent::ToolTip, cell.center(), Grid().viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(Grid().viewport(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), gone);
    // The tooltip is shared by the whole application, so it is taken down before the test goes on.
    QToolTip::hideText();

    // The reasons follow their entries through a rebuild.
    Toggle("CheckBox3");
    // Row 2 is нет.mp3. Removing it moves the rows below up by one, and their hints must move with
    // them instead of staying at the old row numbers.
    ClickCell(1, 2);
    Click("Button3");
    EXPECT_EQ(Rows(), (Table{{"1", "one.mp3", "1"},
                             {"2", "http://radio.example.net/live.mp3", "Не найден!"},
                             {"3", "Альбом.mp3", "Не найден!"},
                             {"4", "two.wav", "3.57"}}));
    EXPECT_EQ(hint(2), "Поток из сети, а не файл");
    EXPECT_EQ(hint(3), folder);
    EXPECT_EQ(hint(4), "");
    Click("Button2");
    EXPECT_EQ(hint(1), "");
}

// A list emptied by removal reads as an empty playlist, unlike one whose remaining entries are
// hidden, which shows a total of 0. The click lands in the number column, which selects the row as
// well.
TEST_F(TrackListWindowTest, RemovingTheLastEntryLeavesAnEmptyList) {
    Open(Playlist("list.m3u", {"one.mp3"}));
    ClickCell(0, 1);
    Click("Button3");
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Rows(), (Table{{"", "", ""}}));
    EXPECT_EQ(Label("Label2"), "Плейлист пуст.");
}

TEST_F(TrackListWindowTest, ClearingForgetsTheFolderButKeepsTheSizes) {
    Open(Playlist("list.m3u", {"one.mp3", "four.mp3"}));
    dialogs.AnswerSelectDirectory(temp.mkdir("card"));
    Click("Button5");
    const double freeSpace = form.State().FreeSpaceMB;
    ASSERT_GT(freeSpace, 0);
    ASSERT_TRUE(Button("Button6").isEnabled());

    Click("Button2");
    EXPECT_EQ(form.State().DestFolder, "");
    EXPECT_EQ(Label("Label1"), "Плейлист не выбран.");
    EXPECT_EQ(Label("Label2"), "");
    EXPECT_EQ(Label("Label3"), "Папка назначения: ");
    EXPECT_EQ(Label("Label4"), "");
    EXPECT_EQ(Rows(), (Table{{"", "", ""}}));
    for (const char* disabled : {"Button3", "Button4", "Button6"})
        EXPECT_FALSE(Button(disabled).isEnabled()) << disabled;
    EXPECT_EQ(Count(), 0);
    EXPECT_DOUBLE_EQ(Tracks().TotalSizeMB(), 1.88);
    EXPECT_EQ(form.State().FreeSpaceMB, freeSpace);
}

// The window as a user with these regional settings sees it: sizes, the total, the free space
// and what a run would write with the decimal separator alone; the progress line and the
// report with both separators.
class UsersNumbersTest : public TrackListWindowTest,
                         public ::testing::WithParamInterface<platform::NumberFormat> {
  protected:
    // googletest sets the parameter before it constructs the fixture, so GetParam() can be used
    // this early.
    UsersNumbersTest() : TrackListWindowTest(GetParam()) {}
};

TEST_P(UsersNumbersTest, SizesAndTotalUseTheUsersSeparator) {
    Open(Playlist("list.m3u", {"Three.MP3", "four.mp3", "two.wav"}));
    Toggle("CheckBox3");
    EXPECT_EQ(Rows(), (Table{{"1", "Three.MP3", Figure("0.12")},
                             {"2", "four.mp3", Figure("0.88")},
                             {"3", "two.wav", Figure("3.57")}}));
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: " + Figure("4.57") + " МБайт");

    // The total is of the bytes, rounded once: 59 files of 128 KiB are 7.38 MB, where their
    // rows of 0.12 add up to 7.08.
    Open(Playlist("sum.m3u", std::vector<std::string>(59, "Three.MP3")));
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: " + Figure("7.38") + " МБайт");

    dialogs.AnswerOpenFile(temp.at("music/two.wav"));
    Click("Button4");
    EXPECT_EQ(Cell(2, 60), Figure("3.57"));
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: " + Figure("10.95") + " МБайт");
}

TEST_P(UsersNumbersTest, TheCardsAndTheRunsFiguresUseTheUsersFormat) {
    const std::string card = temp.mkdir("card");
    const TmpfsMount mount(card, "4200k");  // 4.1 MB free, as the free space is counted
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    // Each tiny file counts its 100 bytes in the total, and a page of the card in what a run
    // writes.
    for (const char* tiny : {"tiny1.mp3", "tiny2.mp3", "tiny3.mp3"})
        temp.write(std::string("music/") + tiny, std::string(100, 't'));
    Open(Playlist("list.m3u", {"one.mp3", "Three.MP3", "tiny1.mp3", "tiny2.mp3", "tiny3.mp3"}));
    dialogs.AnswerSelectDirectory(card);
    Click("Button5");

    EXPECT_EQ(Label("Label4"), "Свободно на диске: " + Figure("4.1") + " МБайт.");
    EXPECT_NE(Label("Label2").find("Общий размер файлов: " + Figure("1.13") + " МБайт"),
              std::string::npos);
    EXPECT_NE(LabelSaying("Будет записано: ").find("Будет записано: " + Figure("1.14") + " МБайт"),
              std::string::npos)
        << LabelSaying("Будет записано: ");

    PressCopy();
    const std::string report = Find<QPlainTextEdit>("Report").toPlainText().toStdString();
    EXPECT_EQ(report.rfind("Скопировано файлов: 5 (" + Figure("1.1") + " МБайт", 0), 0u) << report;
    EXPECT_EQ(Label("ProgressLine").rfind("Файл 5 из 5 · " + Figure("1.1 из 1.1") + " МБайт", 0),
              0u)
        << Label("ProgressLine");
}

// Names each instance by its separator in words, as a test name cannot contain "." or ",".
INSTANTIATE_TEST_SUITE_P(Formats, UsersNumbersTest, ::testing::Values(kPointNumbers, kCommaNumbers),
                         [](const ::testing::TestParamInfo<platform::NumberFormat>& row) {
                             return std::string(row.param.decimalPoint == "." ? "Point" : "Comma");
                         });

}  // namespace
}  // namespace trekvoz::testing
