// The list from the keyboard and the mouse: Ctrl+O, Delete, whole rows selected several at
// once, several files added at once, and Enter and Space on a focused button.
#include <QElapsedTimer>

#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

// Songs 1.mp3 to 8.mp3, and a playlist naming them with a .wav after the second.
class ListKeyboardTest : public WindowFixture {
  protected:
    ListKeyboardTest() {
        for (int song = 1; song <= 8; ++song)
            temp.write("music/" + std::to_string(song) + ".mp3", std::string(10485 * song, 's'));
        temp.write("music/w.wav", std::string(1048576, 'w'));
        std::string lines;
        for (int song = 1; song <= 8; ++song) {
            lines += std::to_string(song) + ".mp3\r\n";
            if (song == 2) lines += "w.wav\r\n";
        }
        playlist = temp.write("music/list.m3u", lines);
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // The names the list shows, top to bottom.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const std::vector<std::string>& row : Rows()) names.push_back(row[1]);
        return names;
    }
    void OpenWithCtrlO() {
        dialogs.AnswerOpenFile(playlist);
        QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(Label("Label1"), playlist);
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        const QModelIndex index = Grid().model()->index(row - 1, 1);
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, modifiers,
                          Grid().visualRect(index).center());
    }
    void PressInTheList(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        Grid().setFocus();
        QTest::keyClick(&Grid(), key, modifiers);
    }

    std::string playlist;
};

TEST_F(ListKeyboardTest, ShiftAndCtrlSelectSeveralRowsAndDeleteRemovesThemInOneGo) {
    OpenWithCtrlO();
    ASSERT_EQ(Names(), (std::vector<std::string>{"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3",
                                                 "6.mp3", "7.mp3", "8.mp3"}));
    ClickRow(2);
    ClickRow(4, Qt::ShiftModifier);
    ClickRow(6, Qt::ControlModifier);
    EXPECT_EQ(Grid().SelectedRows(), (std::vector<int>{2, 3, 4, 6}));

    // Elsewhere Delete removes nothing.
    Button("Button7").setFocus();
    QTest::keyClick(&Button("Button7"), Qt::Key_Delete);
    EXPECT_EQ(Names().size(), 8u);

    // All of them at once; the row after the last removed is the current one now.
    PressInTheList(Qt::Key_Delete);
    EXPECT_EQ(Names(), (std::vector<std::string>{"1.mp3", "5.mp3", "7.mp3", "8.mp3"}));
    EXPECT_EQ(Grid().SelectedRows(), std::vector<int>{3});
    EXPECT_EQ(Grid().CurrentRow(), 3);
    EXPECT_EQ(form.State().SelectedRow, 3);
    EXPECT_EQ(form.State().tracks().Count(), 5);  // the .wav stays, hidden by the filter
    EXPECT_EQ(Label("Label2"),
              "Общий размер файлов: " + Figure("0.21") + " МБайт");  // 0.01 + 0.05 + 0.07 + 0.08

    // The last rows removed: the new last row is the current one, so Delete goes on.
    ClickRow(3);
    ClickRow(4, Qt::ShiftModifier);
    PressInTheList(Qt::Key_Delete);
    EXPECT_EQ(Names(), (std::vector<std::string>{"1.mp3", "5.mp3"}));
    EXPECT_EQ(Grid().SelectedRows(), std::vector<int>{2});
    PressInTheList(Qt::Key_Delete);
    EXPECT_EQ(Names(), std::vector<std::string>{"1.mp3"});

    // Ctrl+A and «Удалить файл из списка»: an empty list, and no row looks selected.
    PressInTheList(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Grid().SelectedRows(), std::vector<int>{1});
    Click("Button3");
    EXPECT_EQ(Rows(), (Table{{"", "", ""}}));
    EXPECT_TRUE(Grid().SelectedRows().empty());
    ClickRow(1);
    EXPECT_TRUE(Grid().SelectedRows().empty()) << "the blank row is never selected";
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 0 МБайт");
    Toggle("CheckBox3");
    EXPECT_EQ(Names(), std::vector<std::string>{"w.wav"});
}

// Rows removed together go in one pass over the list and one rebuild of the view, so a long
// list goes at once rather than in a time that grows with the square of its length.
TEST_F(ListKeyboardTest, AWholeLongListGoesAtOnce) {
    constexpr int kEntries = 50'000;
    std::string lines;
    for (int entry = 0; entry < kEntries; ++entry)
        lines += "gone " + std::to_string(entry) + ".mp3\r\n";
    playlist = temp.write("music/long.m3u", lines);
    OpenWithCtrlO();
    ASSERT_EQ(Grid().RowCount(), kEntries + 1);
    PressInTheList(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(Grid().SelectedRows().size(), std::size_t{kEntries});
    QElapsedTimer clock;
    clock.start();
    PressInTheList(Qt::Key_Delete);
    RecordProperty("removal_ms", static_cast<int>(clock.elapsed()));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(form.State().tracks().Count(), 0);
    EXPECT_EQ(Label("Label2"), "Плейлист пуст.");
}

// While the filter hides entries, each selected row removes the entry it shows.
TEST_F(ListKeyboardTest, EachSelectedRowRemovesTheEntryItShows) {
    OpenWithCtrlO();
    ClickRow(2);
    ClickRow(3, Qt::ShiftModifier);  // 2.mp3 and 3.mp3, with the hidden .wav between them
    Click("Button3");
    Toggle("CheckBox3");
    EXPECT_EQ(Names(), (std::vector<std::string>{"1.mp3", "w.wav", "4.mp3", "5.mp3", "6.mp3",
                                                 "7.mp3", "8.mp3"}));
    // A rebuild shows other entries in the rows: the selection goes with it.
    EXPECT_TRUE(Grid().SelectedRows().empty());
}

TEST_F(ListKeyboardTest, SeveralFilesAreAddedAtOnceInTheOrderTheDialogGives) {
    OpenWithCtrlO();
    const std::string singles = temp.mkdir("singles");
    const std::vector<std::string> chosen = {temp.write("singles/c.mp3", std::string(20971, 'c')),
                                             temp.write("singles/a.wav", std::string(10485, 'a')),
                                             temp.write("singles/b.mp3", std::string(31457, 'b'))};
    dialogs.AnswerOpenFiles(chosen);
    Click("Button4");
    const Table rows = Rows();
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[8], (std::vector<std::string>{"9", "c.mp3", Figure("0.02")}));
    EXPECT_EQ(rows[9], (std::vector<std::string>{"10", "a.wav", Figure("0.01")}));
    EXPECT_EQ(rows[10], (std::vector<std::string>{"11", "b.mp3", Figure("0.03")}));
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: " + Figure("0.42") + " МБайт");

    // The next dialog starts where these came from; a cancelled one adds nothing.
    dialogs.AnswerOpenFiles({});
    Click("Button4");
    EXPECT_EQ(dialogs.openFileStarts().back(), singles);
    EXPECT_EQ(Rows().size(), 11u);
}

TEST_F(ListKeyboardTest, EnterAndSpaceOnAFocusedButtonPressIt) {
    Button("Button7").setFocus();
    QTest::keyClick(&Button("Button7"), Qt::Key_Return);
    EXPECT_TRUE(about.isVisible());
    about.close();

    dialogs.AnswerOpenFile(playlist);
    Button("Button1").setFocus();
    QTest::keyClick(&Button("Button1"), Qt::Key_Space);
    EXPECT_EQ(Label("Label1"), playlist);
    Button("Button2").setFocus();
    QTest::keyClick(&Button("Button2"), Qt::Key_Enter);
    EXPECT_EQ(Label("Label1"), "Плейлист не выбран.");
}

}  // namespace
}  // namespace trekvoz::testing
