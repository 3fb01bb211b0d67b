#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>

#include "tests/ui/ComboItems.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using StartStateTest = WindowFixture;

TEST_F(StartStateTest, LabelsGridAndStateAreThoseOfAFreshStart) {
    EXPECT_EQ(Label("Label1"), "Плейлист не выбран.");
    EXPECT_EQ(Label("Label3"), "Папка назначения: ");
    for (const char* empty : {"Label2", "Label4", "Label5", "Label6"})
        EXPECT_EQ(Label(empty), "") << empty;

    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Cell(0, 0), "№");
    EXPECT_EQ(Cell(1, 0), "Файл");
    EXPECT_EQ(Cell(2, 0), "Размер, МБ");
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"", "", ""}}));
    // The names take the room the number and the size leave; no row looks selected.
    EXPECT_GT(Grid().columnWidth(1), Grid().columnWidth(0) + Grid().columnWidth(2));
    EXPECT_EQ(Grid().horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    EXPECT_TRUE(Grid().SelectedRows().empty());
    EXPECT_EQ(Grid().editTriggers(), QAbstractItemView::NoEditTriggers);
    for (const char* label : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"}) {
        SCOPED_TRACE(label);
        const auto& shown = Find<platform::ElidedLabel>(label);
        EXPECT_EQ(shown.text(), shown.Caption());  // nothing elided at start
        EXPECT_EQ(shown.accessibleName(), shown.Caption());
    }

    const ProgramState& state = form.State();
    EXPECT_TRUE(state.Tracks.has_value());
    EXPECT_EQ(state.tracks().NameQueue.Count(), 0);
    EXPECT_TRUE(state.OnlyMp3);
    EXPECT_EQ(state.DestFolder, "");
    EXPECT_EQ(state.PlaylistFile, "");
    EXPECT_EQ(state.SelectedRow, 0);
    EXPECT_EQ(state.FreeSpaceMB, 0);
    EXPECT_EQ(state.tracks().TotalSizeMB(), 0);
}

TEST_F(StartStateTest, ButtonsAndCheckBoxesStartAsDesigned) {
    struct ButtonCase {
        const char* name;
        const char* text;
        bool enabled;
    };
    const ButtonCase buttons[] = {
        {"Button1", "Открыть плейлист", true},
        {"Button2", "Очистить список", true},
        {"Button4", "Добавить файл в список", false},
        {"Button3", "Удалить файл из списка", false},
        {"Button5", "Выберите папку назначения", true},
        {"Button6", "Копировать", false},
        {"Button7", "О программе ...", true},
        {"StopButton", "Остановить", false},
    };
    for (const ButtonCase& c : buttons) {
        SCOPED_TRACE(c.name);
        QPushButton& button = Button(c.name);
        EXPECT_EQ(button.text().toStdString(), c.text);
        EXPECT_EQ(button.isEnabled(), c.enabled);
        EXPECT_TRUE(button.toolTip().isEmpty());
        EXPECT_TRUE(button.autoDefault()) << "Enter on the focused button presses it";
    }

    // The state of a first start, with nothing kept yet.
    struct CheckCase {
        const char* name;
        const char* text;
        bool checked;
        const char* hint;
    };
    const CheckCase boxes[] = {
        {"CheckBox1", "Создать плейлист для Siemens SL45(i) (*.mpl)", true, ""},
        {"CheckBox2", "Создать папку с именем плейлиста", false, ""},
        {"CheckBox3", "Работать только с mp3", true, ""},
        {"CheckBox4", "Перевести все названия в транслит", true,
         "Например: Тилибомова Жара.mp3 -> Tilibomova_Zhara.mp3"},
        {"CheckBox5", "Озаглавить группу файлов именем плейлиста", true,
         "Например: Пырк.m3u -> Пырк Бомбардировщики.mp3"},
        {"WriteM3u8Box", "Создать плейлист для плеера", false, ""},
        {"CheckOnCardBox", "Проверять файлы на карте после записи", true, ""},
        {"DeleteRemovedBox", "Удалить с карты песни, которых нет в плейлисте", false, ""},
        {"ConvertToMp3Box", "Преобразовать в MP3 то, что плеер не играет", false, ""},
    };
    for (const CheckCase& c : boxes) {
        SCOPED_TRACE(c.name);
        QCheckBox& box = CheckBox(c.name);
        EXPECT_EQ(box.text().toStdString(), c.text);
        EXPECT_EQ(box.isChecked(), c.checked);
        EXPECT_TRUE(box.isEnabled());
        EXPECT_EQ(box.toolTip().toStdString(), c.hint);
    }
}

// The designed positions as an arrangement: which control stands left of which, above which,
// and in the same row or column.
TEST_F(StartStateTest, TheControlsStandInTheirDesignedRowsAndColumns) {
    enum class Is { LeftOfInTheRow, Above, AlignedLeft, AlignedRight };
    struct Relation {
        const char* first;
        Is is;
        const char* second;
    };
    const Relation relations[] = {
        // "Открыть плейлист", the playlist line above "Работать только с mp3", "Очистить список".
        {"Button1", Is::LeftOfInTheRow, "Label1"},
        {"Label1", Is::Above, "CheckBox3"},
        {"Button1", Is::LeftOfInTheRow, "CheckBox3"},
        {"Label1", Is::LeftOfInTheRow, "Button2"},
        {"CheckBox3", Is::LeftOfInTheRow, "Button2"},
        {"Button1", Is::Above, "StringGrid1"},
        {"Button2", Is::Above, "StringGrid1"},
        // Below the list: the size line and the list's buttons, the folder's button.
        {"StringGrid1", Is::Above, "Label2"},
        {"Label2", Is::LeftOfInTheRow, "ToWriteLabel"},
        {"ToWriteLabel", Is::LeftOfInTheRow, "Button4"},
        {"Button4", Is::Above, "Button3"},
        {"Label2", Is::Above, "Button5"},
        {"Button5", Is::LeftOfInTheRow, "Button3"},
        {"Button5", Is::Above, "Label3"},
        {"Label3", Is::Above, "Label4"},
        {"Label4", Is::Above, "Button6"},
        {"Button6", Is::LeftOfInTheRow, "Button7"},
        // The options in two columns.
        {"Button6", Is::Above, "CheckBox1"},
        {"CheckBox1", Is::LeftOfInTheRow, "CheckBox4"},
        {"CheckBox1", Is::Above, "CheckBox2"},
        {"CheckBox2", Is::LeftOfInTheRow, "CheckBox5"},
        {"CheckBox2", Is::Above, "WriteM3u8Box"},
        {"WriteM3u8Box", Is::LeftOfInTheRow, "CheckOnCardBox"},
        {"WriteM3u8Box", Is::Above, "DeleteRemovedBox"},
        {"DeleteRemovedBox", Is::Above, "ConvertToMp3Box"},
        {"CheckBox1", Is::AlignedLeft, "CheckBox2"},
        {"CheckBox1", Is::AlignedLeft, "ConvertToMp3Box"},
        {"CheckBox4", Is::AlignedLeft, "CheckBox5"},
        {"CheckBox4", Is::AlignedLeft, "CheckOnCardBox"},
        // The conversion's quality under it; at the right of its row the player's set with
        // the button of its settings, and under them the line that sums them up.
        {"ConvertToMp3Box", Is::Above, "Mp3QualityLabel"},
        {"Mp3QualityLabel", Is::LeftOfInTheRow, "Mp3QualityBox"},
        {"ConvertToMp3Box", Is::LeftOfInTheRow, "PlayerLabel"},
        {"PlayerLabel", Is::LeftOfInTheRow, "PlayerBox"},
        {"PlayerBox", Is::LeftOfInTheRow, "PlayerButton"},
        {"CheckOnCardBox", Is::Above, "PlayerBox"},
        {"Button7", Is::AlignedRight, "PlayerButton"},
        {"PlayerButton", Is::Above, "PlayerSummaryLabel"},
        {"Mp3QualityBox", Is::LeftOfInTheRow, "PlayerSummaryLabel"},
        {"CheckBox4", Is::AlignedLeft, "PlayerSummaryLabel"},
        // The copy's notice and song on a line of their own, above the bar and «Остановить».
        {"Mp3QualityBox", Is::Above, "Label5"},
        {"PlayerSummaryLabel", Is::Above, "Label5"},
        {"Label5", Is::LeftOfInTheRow, "Label6"},
        {"Label5", Is::Above, "ProgressBar"},
        {"ProgressBar", Is::LeftOfInTheRow, "StopButton"},
        {"ProgressBar", Is::Above, "ProgressLine"},
        {"ProgressLine", Is::Above, "Report"},
        // One column of buttons at the right, one at the left.
        {"Button4", Is::AlignedRight, "Button3"},
        {"Button4", Is::AlignedRight, "Button7"},
        {"Button4", Is::AlignedRight, "StopButton"},
        {"Button4", Is::AlignedRight, "Button2"},
        {"Button5", Is::AlignedLeft, "Button6"},
        {"Button5", Is::AlignedLeft, "Button1"},
    };
    for (const Relation& r : relations) {
        SCOPED_TRACE(std::string(r.first) + " and " + r.second);
        const QRect first = Placed(r.first);
        const QRect second = Placed(r.second);
        switch (r.is) {
            case Is::LeftOfInTheRow:
                EXPECT_TRUE(SameRow(first, second));
                EXPECT_TRUE(LeftOf(first, second));
                break;
            case Is::Above:
                EXPECT_TRUE(Above(first, second));
                break;
            case Is::AlignedLeft:
                EXPECT_EQ(first.left(), second.left());
                break;
            case Is::AlignedRight:
                EXPECT_EQ(first.right(), second.right());
                break;
        }
    }
    // A column's buttons are as wide as one another.
    for (const char* button : {"Button3", "Button7", "StopButton"})
        EXPECT_EQ(Placed(button).width(), Placed("Button4").width()) << button;
    EXPECT_EQ(Placed("Button5").width(), Placed("Button6").width());
    EXPECT_EQ(Placed("Button1").width(), Placed("Button2").width());
}

// The list and the report take what the window gains; everything else keeps its height.
TEST_F(StartStateTest, TheWindowCanBeResizedAndTheListAndTheReportTakeTheRoom) {
    EXPECT_EQ(form.windowTitle().toStdString(), "trekvoz");
    EXPECT_NE(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    struct Seen {
        QRect list, report;
        int rowsBetween;  // from the list's bottom to the report's top
    };
    const auto grownBy = [&](int extra) {
        const QSize size = form.size() + QSize(extra, extra);
        form.resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.size() == size; }));
        const QRect list = Placed("StringGrid1");
        const QRect report = Placed("Report");
        return Seen{list, report, report.top() - list.bottom()};
    };
    const Seen before = grownBy(0);
    const Seen after = grownBy(120);
    EXPECT_GT(after.list.height(), before.list.height() + 40);
    EXPECT_GT(after.report.height(), before.report.height());
    EXPECT_EQ(after.list.height() + after.report.height(),
              before.list.height() + before.report.height() + 120);
    EXPECT_EQ(after.rowsBetween, before.rowsBetween);
    EXPECT_EQ(after.list.width(), before.list.width() + 120);
}

// Fonts are the desktop's: no control sets one of its own.
TEST_F(StartStateTest, EveryControlUsesTheDesktopsFont) {
    EXPECT_EQ(form.font(), QApplication::font());
    EXPECT_FALSE(form.testAttribute(Qt::WA_SetFont));
    for (const QWidget* control : form.findChildren<QWidget*>()) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_FALSE(control->testAttribute(Qt::WA_SetFont));
    }
    EXPECT_FALSE(about.testAttribute(Qt::WA_SetFont));
}

// Tab goes from control to control in the order they stand in, row by row, left to right,
// leaving the list at its first press.
TEST_F(StartStateTest, TabFollowsTheArrangementAndLeavesTheList) {
    const char* const order[] = {
        "Button1",          "CheckBox3",       "Button2",    "StringGrid1",  "Button4",
        "Button5",          "Button3",         "Button6",    "Button7",      "CheckBox1",
        "CheckBox4",        "CheckBox2",       "CheckBox5",  "WriteM3u8Box", "CheckOnCardBox",
        "DeleteRemovedBox", "ConvertToMp3Box", "PlayerBox",  "PlayerButton", "Mp3QualityBox",
        "StopButton",       "Report",          "EjectButton"};
    // Follow the focus chain past the widgets that take no tab focus.
    const auto nextTabStop = [](QWidget* from) {
        QWidget* next = from->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus) || next->objectName().isEmpty())
            next = next->nextInFocusChain();
        return next;
    };
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        QWidget* control = form.findChild<QWidget*>(QString::fromLatin1(order[i]));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(nextTabStop(control)->objectName().toStdString(), order[i + 1]);
        // The next stop stands further right in the same row, or below.
        const QRect here = Placed(order[i]);
        const QRect next = Placed(order[i + 1]);
        if (Find<QWidget>(order[i + 1]).isVisible()) {
            EXPECT_TRUE(SameRow(here, next) ? LeftOf(here, next) : Above(here, next));
        }
    }

    // Tab in the list goes on to the next control, not to the next cell.
    EXPECT_FALSE(Grid().tabKeyNavigation());
    dialogs.AnswerOpenFile(temp.write("music/list.m3u", "a.mp3\r\nb.mp3\r\n"));
    Click("Button1");
    form.activateWindow();
    Grid().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grid().hasFocus(); }));
    QTest::keyClick(&Grid(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &Button("Button4"));
}

// Under the conversion's box, its quality: 192 kbit/s, offered only while the box is ticked.
TEST_F(StartStateTest, TheMp3QualityWaitsForTheConversion) {
    const auto& quality = Find<QComboBox>("Mp3QualityBox");
    platform::ElidedLabel& label = Find<platform::ElidedLabel>("Mp3QualityLabel");
    EXPECT_EQ(label.Caption().toStdString(), "Качество MP3");
    EXPECT_EQ(label.buddy(), &quality);
    EXPECT_EQ(quality.accessibleName().toStdString(), "Качество MP3");
    EXPECT_EQ(ItemsOf(quality), (std::vector<std::string>{"128 кбит/с", "160 кбит/с", "192 кбит/с",
                                                          "256 кбит/с", "320 кбит/с"}));
    EXPECT_EQ(quality.currentText().toStdString(), "192 кбит/с");
    EXPECT_FALSE(quality.isEnabled());
    EXPECT_FALSE(label.isEnabled());
    Toggle("ConvertToMp3Box");
    EXPECT_TRUE(quality.isEnabled());
    EXPECT_TRUE(label.isEnabled());
    Toggle("ConvertToMp3Box");
    EXPECT_FALSE(quality.isEnabled());
}

TEST_F(StartStateTest, TheProgressAreaWaitsEmpty) {
    const auto& bar = Find<QProgressBar>("ProgressBar");
    const auto& report = Find<QPlainTextEdit>("Report");
    EXPECT_EQ(bar.text(), QString());  // no figure before a run
    EXPECT_EQ(bar.accessibleName().toStdString(), "Ход копирования");
    EXPECT_EQ(Label("ProgressLine"), "");
    EXPECT_TRUE(report.isReadOnly());
    EXPECT_TRUE(report.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(report.toPlainText().isEmpty());
    EXPECT_EQ(report.accessibleName().toStdString(), "Отчёт о копировании");
    EXPECT_FALSE(Button("EjectButton").isVisible());
}

// A path that does not fit is elided in the middle, its whole text in its tooltip.
TEST_F(StartStateTest, AVeryLongPathIsElidedButKeptWhole) {
    const std::string part(80, 'x');
    const std::string folder = temp.mkdir(part + "/" + part + "/" + part + "/" + part);
    dialogs.AnswerSelectDirectory(folder);
    Click("Button5");
    platform::ElidedLabel& label = Find<platform::ElidedLabel>("Label3");
    EXPECT_EQ(label.Caption().toStdString(), "Папка назначения: " + folder);
    EXPECT_EQ(label.accessibleName(), label.Caption());
    EXPECT_NE(label.text(), label.Caption());
    EXPECT_NE(label.text().indexOf(QChar(0x2026)), -1) << "elided";
    EXPECT_EQ(label.toolTip(), label.Caption());
    EXPECT_LE(Placed("Label3").right(), form.width());
    EXPECT_TRUE(Label("Label4").starts_with("Свободно на диске: "));
    EXPECT_EQ(Find<platform::ElidedLabel>("Label4").toolTip(), QString()) << "nothing elided";
}

TEST_F(StartStateTest, ClosingTheWindowIsRefusedOnlyWhileItIsDisabled) {
    // A plain QWidget accepts close() even when disabled, so the refusal has to come from the
    // form's own handling of the close event. close() returns false when that event is ignored,
    // and the window must then still be visible.
    form.setEnabled(false);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    // The refused attempt comes first because a successful close hides the window. Enabling it
    // again shows that the refusal depends on the present state and does not outlast it.
    form.setEnabled(true);
    EXPECT_TRUE(form.close());
}

}  // namespace
}  // namespace trekvoz::testing
