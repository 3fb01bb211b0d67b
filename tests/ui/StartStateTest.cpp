#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>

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
    EXPECT_EQ(Grid().columnWidth(0), 29);
    EXPECT_EQ(Grid().columnWidth(1), 525);
    EXPECT_EQ(Grid().columnWidth(2), 75);
    EXPECT_EQ(Grid().editTriggers(), QAbstractItemView::NoEditTriggers);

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
        QRect geometry;
        bool enabled;
    };
    const ButtonCase buttons[] = {
        {.name = "Button1",
         .text = "Открыть плейлист",
         .geometry = {13, 13, 118, 27},
         .enabled = true},
        {.name = "Button2",
         .text = "Очистить список",
         .geometry = {536, 13, 118, 27},
         .enabled = true},
        {.name = "Button4",
         .text = "Добавить файл в список",
         .geometry = {486, 288, 169, 27},
         .enabled = false},
        {.name = "Button3",
         .text = "Удалить файл из списка",
         .geometry = {486, 320, 169, 27},
         .enabled = false},
        {.name = "Button5",
         .text = "Выберите папку назначения",
         .geometry = {13, 320, 169, 27},
         .enabled = true},
        {.name = "Button6", .text = "Копировать", .geometry = {13, 392, 169, 27}, .enabled = false},
        {.name = "Button7",
         .text = "О программе ...",
         .geometry = {488, 392, 169, 27},
         .enabled = true},
    };
    for (const ButtonCase& c : buttons) {
        SCOPED_TRACE(c.name);
        QPushButton& button = Button(c.name);
        EXPECT_EQ(button.text().toStdString(), c.text);
        EXPECT_EQ(button.geometry(), c.geometry);
        EXPECT_EQ(button.isEnabled(), c.enabled);
        EXPECT_TRUE(button.toolTip().isEmpty());
    }

    struct CheckCase {
        const char* name;
        const char* text;
        QRect geometry;
        bool checked;
        const char* hint;
    };
    const CheckCase boxes[] = {
        {.name = "CheckBox1",
         .text = "Создать плейлист для Siemens SL45(i) (*.mpl)",
         .geometry = {16, 432, 265, 17},
         .checked = true,
         .hint = ""},
        {.name = "CheckBox2",
         .text = "Создать папку с именем плейлиста",
         .geometry = {16, 456, 241, 17},
         .checked = false,
         .hint = ""},
        {.name = "CheckBox3",
         .text = "Работать только с mp3",
         .geometry = {139, 24, 198, 17},
         .checked = true,
         .hint = ""},
        {.name = "CheckBox4",
         .text = "Перевести все названия в транслит",
         .geometry = {322, 432, 277, 14},
         .checked = true,
         .hint = "Например: Тилибомова Жара.mp3 -> Tilibomova_Zhara.mp3"},
        {.name = "CheckBox5",
         .text = "Озаглавить группу файлов именем плейлиста",
         .geometry = {322, 456, 296, 14},
         .checked = true,
         .hint = "Например: Пырк.m3u -> Пырк Бомбардировщики.mp3"},
        {.name = "WriteM3u8Box",
         .text = "Создать плейлист M3U8 для плеера",
         .geometry = {16, 500, 300, 17},
         .checked = false,
         .hint = ""},
        {.name = "CheckOnCardBox",
         .text = "Проверять файлы на карте после записи",
         .geometry = {322, 500, 300, 17},
         .checked = true,
         .hint = ""},
        {.name = "DeleteRemovedBox",
         .text = "Удалить с карты песни, которых нет в плейлисте",
         .geometry = {16, 524, 330, 17},
         .checked = false,
         .hint = ""},
        {.name = "ConvertToMp3Box",
         .text = "Преобразовать в MP3 то, что плеер не играет",
         .geometry = {16, 548, 300, 17},
         .checked = false,
         .hint = ""},
    };
    for (const CheckCase& c : boxes) {
        SCOPED_TRACE(c.name);
        QCheckBox& box = CheckBox(c.name);
        EXPECT_EQ(box.text().toStdString(), c.text);
        // Widened only where the font needs more room for the text.
        QRect designed = c.geometry;
        designed.setWidth(std::max(designed.width(), box.sizeHint().width()));
        EXPECT_EQ(box.geometry(), designed);
        EXPECT_EQ(box.isChecked(), c.checked);
        EXPECT_TRUE(box.isEnabled());
        EXPECT_EQ(box.toolTip().toStdString(), c.hint);
    }
}

TEST_F(StartStateTest, WindowIsFixedMinimisableAndInTabOrder) {
    EXPECT_EQ(form.windowTitle().toStdString(), "trekvoz");
    // The designed 503, the rows of the M3U8 and the deletion options below it, the row of
    // the conversion, the progress area and the row of «Извлечь карту» below its report.
    EXPECT_EQ(form.size(), QSize(673, 760));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.font().pixelSize(), 10);

    const char* const order[] = {"Button1",          "StringGrid1",     "Button2",
                                 "Button3",          "Button4",         "Button5",
                                 "CheckBox1",        "Button6",         "CheckBox2",
                                 "CheckBox3",        "CheckBox4",       "CheckBox5",
                                 "Button7",          "WriteM3u8Box",    "CheckOnCardBox",
                                 "DeleteRemovedBox", "ConvertToMp3Box", "Mp3QualityBox",
                                 "StopButton",       "EjectButton",     "Report"};
    // Follow the focus chain past the widgets that take no tab focus.
    const auto nextTabStop = [](QWidget* from) {
        QWidget* next = from->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus) || next->objectName().isEmpty())
            next = next->nextInFocusChain();
        return next;
    };
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget* control = form.findChild<QWidget*>(QString::fromLatin1(order[i]));
        ASSERT_NE(control, nullptr) << order[i];
        EXPECT_EQ(nextTabStop(control)->objectName().toStdString(), order[i + 1]) << order[i];
    }
}

// Beside the conversion's box, its quality: 192 kbit/s, offered only while the box is ticked.
TEST_F(StartStateTest, TheMp3QualityWaitsForTheConversion) {
    const auto& quality = Find<QComboBox>("Mp3QualityBox");
    platform::ElidedLabel& label = Find<platform::ElidedLabel>("Mp3QualityLabel");
    EXPECT_EQ(label.Caption().toStdString(), "Качество MP3");
    EXPECT_EQ(label.pos(), QPoint(322, 550));
    EXPECT_EQ(label.buddy(), &quality);
    EXPECT_EQ(quality.geometry(), QRect(420, 546, 100, 21));
    EXPECT_EQ(quality.accessibleName().toStdString(), "Качество MP3");
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(quality.count()));
    for (int i = 0; i < quality.count(); ++i) items.push_back(quality.itemText(i).toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"128 кбит/с", "160 кбит/с", "192 кбит/с",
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

TEST_F(StartStateTest, LabelsSitWhereDesignedAndFitTheirText) {
    struct LabelCase {
        const char* name;
        QPoint topLeft;
    };
    const LabelCase labels[] = {{"Label1", {139, 4}},  {"Label2", {16, 296}},
                                {"Label3", {16, 352}}, {"Label5", {195, 352}},
                                {"Label4", {16, 370}}, {"Label6", {16, 480}}};
    for (const LabelCase& c : labels) {
        SCOPED_TRACE(c.name);
        platform::ElidedLabel& label = Find<platform::ElidedLabel>(c.name);
        EXPECT_EQ(label.pos(), c.topLeft);
        EXPECT_EQ(label.text(), label.Caption());  // nothing elided at start
        EXPECT_EQ(label.accessibleName(), label.Caption());
    }
}

TEST_F(StartStateTest, TheProgressAreaWaitsBelowEverythingElse) {
    QPushButton& stop = Button("StopButton");
    EXPECT_EQ(stop.text().toStdString(), "Остановить");
    EXPECT_FALSE(stop.isEnabled());
    const auto& bar = Find<QProgressBar>("ProgressBar");
    const auto& report = Find<QPlainTextEdit>("Report");
    EXPECT_EQ(bar.text(), QString());  // no figure before a run
    EXPECT_EQ(bar.accessibleName().toStdString(), "Ход копирования");
    EXPECT_EQ(Label("ProgressLine"), "");
    EXPECT_TRUE(report.isReadOnly());
    EXPECT_TRUE(report.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(report.toPlainText().isEmpty());
    EXPECT_EQ(report.accessibleName().toStdString(), "Отчёт о копировании");
    // Below the rows kept for the check boxes at 500 and 524 and the conversion's at 548,
    // inside the window.
    for (const QWidget* control :
         {static_cast<const QWidget*>(&bar), static_cast<const QWidget*>(&stop),
          static_cast<const QWidget*>(&report)}) {
        const QRect placed(control->mapTo(&form, QPoint(0, 0)), control->size());
        EXPECT_GE(placed.top(), 572) << control->objectName().toStdString();
        EXPECT_TRUE(form.rect().contains(placed)) << control->objectName().toStdString();
    }
}

TEST_F(StartStateTest, AVeryLongPathIsElidedButKeptWhole) {
    const std::string part(80, 'x');
    const std::string folder = temp.mkdir(part + "/" + part + "/" + part + "/" + part);
    dialogs.AnswerSelectDirectory(folder);
    Click("Button5");
    platform::ElidedLabel& label = Find<platform::ElidedLabel>("Label3");
    EXPECT_EQ(label.Caption().toStdString(), "Папка назначения: " + folder);
    EXPECT_EQ(label.accessibleName(), label.Caption());
    EXPECT_NE(label.text(), label.Caption());
    EXPECT_LE(label.geometry().right(), form.width());
}

TEST_F(StartStateTest, ClosingTheWindowIsRefusedOnlyWhileItIsDisabled) {
    form.setEnabled(false);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    form.setEnabled(true);
    EXPECT_TRUE(form.close());
}

}  // namespace
}  // namespace trekvoz::testing
