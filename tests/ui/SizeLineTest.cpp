#include <functional>
#include <string_view>

#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

// The size line and, beside it, what a run would write; the songs are of whole allocation
// units, so a run onto an empty folder writes the sum of their sizes.
class SizeLineTest : public WindowFixture,
                     public ::testing::WithParamInterface<platform::NumberFormat> {
  protected:
    // The window takes its number format while the first base is being built, before the parameter
    // interface is constructed. That works because GoogleTest's GetParam is a static member.
    SizeLineTest() : WindowFixture(GetParam()) {
        temp.write("music/one.mp3", std::string(1048576, 'a'));  // 1 MB
        temp.write("music/four.mp3", std::string(917504, 'd'));  // 0.88 MB
        temp.write("music/five.mp3", std::string(262144, 'e'));  // 0.25 MB
        temp.write("music/two.wav", std::string(4096, 'b'));
        list = Playlist("list.m3u", "one.mp3\r\nfour.mp3\r\n");
        card = temp.mkdir("card");
    }

    // `entries` must bring its own line endings, as only the header line is added here. The file
    // lands in music/ beside the songs, so bare file names serve as entries.
    std::string Playlist(const std::string& name, const std::string& entries) {
        return temp.write("music/" + name, "#EXTM3U\r\n" + entries);
    }
    void Open(const std::string& playlist) {
        dialogs.AnswerOpenFile(playlist);
        Click("Button1");
    }
    void Choose(const std::string& folder) {
        dialogs.AnswerSelectDirectory(folder);
        Click("Button5");
    }
    // Takes a bare name inside music/, unlike Open and Choose, which take a full path.
    void Add(const std::string& file) {
        dialogs.AnswerOpenFile(temp.at("music/" + file));
        Click("Button4");
    }
    platform::ElidedLabel& ToWrite() { return Find<platform::ElidedLabel>("ToWriteLabel"); }

    std::string list;
    std::string card;
};

constexpr const char* kEmptyList = "Плейлист пуст.";

TEST_P(SizeLineTest, TheTotalKeepsItsOwnTextAndWhatARunWritesStandsBesideIt) {
    struct Case {
        const char* name;
        std::function<void()> steps;
        const char* total;
        const char* toWrite;
    };
    const Case cases[] = {
        {.name = "nothing opened", .steps = [] {}, .total = "", .toWrite = ""},
        {.name = "a list, no folder",
         .steps = [this] { Open(list); },
         .total = "Общий размер файлов: 1.88 МБайт",
         .toWrite = ""},
        {.name = "a list and a folder",
         .steps =
             [this] {
                 Open(list);
                 Choose(card);
             },
         .total = "Общий размер файлов: 1.88 МБайт",
         .toWrite = "Будет записано: 1.88 МБайт"},
        // The total is of the bytes, rounded once as what a run writes is, not the sum of the
        // rounded rows (2.13).
        {.name = "a file added",
         .steps =
             [this] {
                 Open(list);
                 Choose(card);
                 Add("five.mp3");
             },
         .total = "Общий размер файлов: 2.12 МБайт",
         .toWrite = "Будет записано: 2.12 МБайт"},
        {.name = "the filter hides every entry",
         .steps =
             [this] {
                 Open(Playlist("wav.m3u", "two.wav\r\n"));
                 Choose(card);
             },
         .total = "Общий размер файлов: 0 МБайт",
         .toWrite = "Будет записано: 0 МБайт"},
        {.name = "a folder that is gone",
         .steps =
             [this] {
                 Open(list);
                 Choose(card);
                 Choose(temp.at("gone"));
             },
         .total = "Общий размер файлов: 1.88 МБайт",
         .toWrite = ""},
        {.name = "an empty playlist",
         .steps =
             [this] {
                 Choose(card);
                 Open(Playlist("empty.m3u", ""));
             },
         .total = kEmptyList,
         .toWrite = ""},
        {.name = "the last entry removed",
         .steps =
             [this] {
                 Open(Playlist("single.m3u", "one.mp3\r\n"));
                 Choose(card);
                 ClickCell(1, 1);
                 Click("Button3");
             },
         .total = kEmptyList,
         .toWrite = ""},
        {.name = "cleared",
         .steps =
             [this] {
                 Open(list);
                 Choose(card);
                 Click("Button2");
             },
         .total = "",
         .toWrite = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click("Button2");  // each case from an empty list and no folder
        c.steps();
        // The figures in the user's format; the empty-list text has none, only its full stop.
        const std::string total =
            c.total == std::string_view(kEmptyList) ? c.total : Figure(c.total);
        EXPECT_EQ(Label("Label2"), total);
        EXPECT_EQ(Label("ToWriteLabel"), Figure(c.toWrite));
        EXPECT_EQ(ToWrite().accessibleName(), ToWrite().Caption());
        EXPECT_EQ(ToWrite().text(), ToWrite().Caption());  // it fits its room
    }
}

TEST_P(SizeLineTest, BothLinesShareTheTotalsRowEachEndingBeforeItsNeighbour) {
    Open(list);
    Choose(card);
    const platform::ElidedLabel& total = Find<platform::ElidedLabel>("Label2");
    const QRect totalAt = Placed("Label2");
    const QRect toWriteAt = Placed("ToWriteLabel");
    const QRect addAt = Placed("Button4");
    EXPECT_TRUE(SameRow(totalAt, toWriteAt) && LeftOf(totalAt, toWriteAt));
    EXPECT_TRUE(SameRow(toWriteAt, addAt) && LeftOf(toWriteAt, addAt));
    EXPECT_TRUE(Above(Placed("StringGrid1"), totalAt));
    EXPECT_EQ(total.text(), total.Caption());
    // The About box disables the window; the line stays readable.
    const QPalette& palette = ToWrite().palette();
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::WindowText),
              palette.color(QPalette::Active, QPalette::WindowText));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SizeLineTest, ::testing::Values(kPointNumbers, kCommaNumbers, kArabicNumbers),
    [](const ::testing::TestParamInfo<platform::NumberFormat>& row) {
        // The names follow the order of the values above. A fourth format would also be called
        // Arabic, and GoogleTest refuses duplicate names, so extend both together.
        return std::string(row.index == 0 ? "Point" : row.index == 1 ? "Comma" : "Arabic");
    });

}  // namespace
}  // namespace trekvoz::testing
