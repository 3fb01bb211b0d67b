// Run once per scale a desktop may use, each on the screen that scale is typical of
// (QT_SCALE_FACTOR and the offscreen platform's screen come from the test's environment, see
// CMakeLists.txt): at desktop fonts of 9, 11 and 14 points, every visible control of the
// window, of the About box and of «Настройки для плеера», shows whole and overlaps none of its
// neighbours, at the window's first size and at its smallest; and the window opens inside the
// screen.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QtGlobal>
#include <filesystem>
#include <sstream>

#include "copy/plan/PlayerSets.h"
#include "tests/ui/WindowFixture.h"
#include "ui/PlayerDialog.h"

namespace trekvoz::testing {
namespace {

// The desktop's font at `points`, for the windows made while it lives.
class DesktopFont {
  public:
    explicit DesktopFont(int points) : saved_(QApplication::font()) {
        QFont font = saved_;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;
    ~DesktopFont() { QApplication::setFont(saved_); }

  private:
    QFont saved_;
};

std::string Describe(const QRect& rect) {
    std::ostringstream text;
    text << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
    return text.str();
}

std::string Name(const QWidget& control) {
    return control.objectName().isEmpty() ? control.metaObject()->className()
                                          : control.objectName().toStdString();
}

// A label, button, box or bar at least as large as its text and frame need.
void ExpectNotCut(const QWidget& control) {
    const QSize needed = control.sizeHint();
    EXPECT_GE(control.width(), needed.width()) << "cut at the side";
    EXPECT_GE(control.height(), needed.height()) << "cut at the top or bottom";
}

// Each row as high as the font, and the number and size columns, their headers too, as wide
// as the rows shown need; the names may be elided in the middle.
void ExpectRowsWhole(const platform::StringGrid& grid) {
    EXPECT_GE(grid.horizontalHeader()->height(), grid.horizontalHeader()->sizeHint().height());
    for (const int column : {0, 2}) {
        SCOPED_TRACE("column " + std::to_string(column));
        EXPECT_GE(grid.columnWidth(column), grid.horizontalHeader()->sectionSizeHint(column));
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            const QModelIndex index = grid.model()->index(row, column);
            if (grid.visualRect(index).isEmpty()) continue;
            EXPECT_GE(grid.rowHeight(row), grid.fontMetrics().height());
            EXPECT_GE(grid.columnWidth(column), grid.sizeHintForIndex(index).width())
                << grid.model()->data(index).toString().toStdString();
        }
    }
}

void ExpectWhole(const QWidget& control) {
    if (const auto* label = qobject_cast<const platform::ElidedLabel*>(&control)) {
        // A path may give way to its neighbours, elided in the middle, and then says itself
        // whole in its tooltip; any other line shows whole.
        if (label->fit() == platform::ElidedLabel::Fit::Whole ||
            label->text() == label->Caption()) {
            EXPECT_EQ(label->text(), label->Caption());
            ExpectNotCut(*label);
        } else {
            EXPECT_EQ(label->toolTip(), label->Caption());
            EXPECT_GE(label->height(), label->sizeHint().height());
        }
    } else if (const auto* grid = qobject_cast<const platform::StringGrid*>(&control)) {
        ExpectRowsWhole(*grid);
    } else if (qobject_cast<const QAbstractButton*>(&control) != nullptr ||
               qobject_cast<const QComboBox*>(&control) != nullptr ||
               qobject_cast<const QAbstractSpinBox*>(&control) != nullptr ||
               qobject_cast<const QProgressBar*>(&control) != nullptr ||
               qobject_cast<const QLabel*>(&control) != nullptr) {
        ExpectNotCut(control);
    } else if (const auto* report = qobject_cast<const QPlainTextEdit*>(&control)) {
        EXPECT_GE(report->height(), 3 * report->fontMetrics().lineSpacing()) << "three lines";
    }
}

// Every visible control inside its parent, whole, and overlapping no sibling; then the same
// inside each container. A scroll area lays out its own parts, so only the area counts.
void ExpectFit(const QWidget& parent) {
    std::vector<const QWidget*> controls;
    for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) controls.push_back(child);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QWidget& control = *controls[i];
        SCOPED_TRACE(Name(control) + " at " + Describe(control.geometry()));
        EXPECT_TRUE(parent.rect().contains(control.geometry())) << "outside " << Name(parent);
        ExpectWhole(control);
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(control.geometry().intersects(controls[j]->geometry()))
                << "overlaps " << Name(*controls[j]) << " at " << Describe(controls[j]->geometry());
        if (qobject_cast<const QAbstractScrollArea*>(&control) == nullptr &&
            qobject_cast<const QComboBox*>(&control) == nullptr)
            ExpectFit(control);
    }
}

class ControlFitTest : private DesktopFont,
                       public WindowFixture,
                       public ::testing::WithParamInterface<int> {
  protected:
    ControlFitTest() : DesktopFont(GetParam()) {}

    // The window's size as it opened: the first of the two a user sees it at.
    void SetUp() override { firstSize = form.size(); }

    // The layout as the window's last changes leave it: nested rows take a change in only
    // when the window next lays out, and until then give their old sizes.
    void Settle() {
        QCoreApplication::processEvents();
        form.layout()->activate();
    }
    void ResizeTo(QSize size) {
        form.resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == size; }))
            << Describe(form.geometry()) << " min " << form.minimumSize().width() << "x"
            << form.minimumSize().height() << " hint " << form.minimumSizeHint().width() << "x"
            << form.minimumSizeHint().height();
        form.layout()->activate();
    }
    // What the window shows now, at its first size and at its smallest. A line grown since
    // the window opened may make the smallest larger than the first: Qt then grows the window.
    void ExpectFitAtBothSizes(const char* state) {
        SCOPED_TRACE(state);
        Settle();
        const QSize smallest = form.minimumSizeHint();
        for (const auto& [size, sizeName] :
             {std::pair{firstSize.expandedTo(smallest), "first size"},
              std::pair{smallest, "smallest"}}) {
            SCOPED_TRACE(sizeName);
            ResizeTo(size);
            ExpectFit(form);
        }
    }
    // A copy run seen while it names its song, at `size`.
    void ExpectFitWhileCopying(QSize size) {
        SCOPED_TRACE("copying at " + std::to_string(size.width()) + "x" +
                     std::to_string(size.height()));
        Settle();
        ResizeTo(size);
        bool seen = false;
        form.SetCopyHook([&](const std::string&) {
            if (std::exchange(seen, true)) return;
            EXPECT_NE(Label("Label5"), "");
            ExpectFit(form);
        });
        PressCopy();
        form.SetCopyHook(nullptr);
        EXPECT_TRUE(seen);
    }

    QSize firstSize;
};

TEST_P(ControlFitTest, TheWindowOpensInsideTheScreenNoLargerThanItsRoomBesideAPanel) {
    // The scale this run was registered with is the one in effect.
    EXPECT_DOUBLE_EQ(form.devicePixelRatioF(),
                     qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
    const QRect available = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    SCOPED_TRACE("screen " + Describe(available) + ", window " + Describe(frame) + ", smallest " +
                 std::to_string(form.minimumSizeHint().width()) + "x" +
                 std::to_string(form.minimumSizeHint().height()));
    EXPECT_GE(form.width(), form.minimumSizeHint().width());
    EXPECT_GE(form.height(), form.minimumSizeHint().height());
    if (GetParam() <= 11) {
        // The fonts desktops start with: the room a screen of 1280 x 720 leaves beside a
        // panel.
        EXPECT_TRUE(available.contains(frame));
        EXPECT_LE(frame.width(), 1000);
        EXPECT_LE(frame.height(), 680);
        EXPECT_LE(form.minimumSizeHint().height(), 640);
    } else {
        // A larger font may need more than a small screen has: then the window is as small as
        // it can be, and its title bar is on the screen.
        EXPECT_TRUE(available.contains(frame) || form.size() == form.minimumSizeHint());
        EXPECT_TRUE(available.contains(frame.topLeft()));
    }
}

TEST_P(ControlFitTest, EveryControlShowsWholeAtTheFirstAndTheSmallestSize) {
    ExpectFitAtBothSizes("at start");

    // A long path, a long total, what a run would write beside it, and the free space.
    const std::string song = temp.write("music/" + std::string(120, 'x') + ".mp3", "");
    std::filesystem::resize_file(song, 1234567890);
    const std::string list =
        temp.write("music/list.m3u", std::filesystem::path(song).filename().string() +
                                         "\r\nНе найденная песня с длинным названием.mp3\r\n");
    const auto openAndChoose = [&](const std::string& card) {
        dialogs.AnswerOpenFile(list);
        Click("Button1");
        dialogs.AnswerSelectDirectory(temp.mkdir(card + "/" + std::string(150, 'c')));
        Click("Button5");
    };
    openAndChoose("card");
    ASSERT_NE(Label("ToWriteLabel"), "");
    ExpectFitAtBothSizes("a list and a folder");

    // The conversion on, its widest quality chosen.
    Toggle("ConvertToMp3Box");
    auto& quality = Find<QComboBox>("Mp3QualityBox");
    quality.setCurrentIndex(quality.count() - 1);
    ExpectFitAtBothSizes("converting");
    Toggle("ConvertToMp3Box");

    // The player's set with the longest name, and the longest line of its settings; then
    // settings of one's own.
    auto& player = Find<QComboBox>("PlayerBox");
    player.setCurrentIndex(player.findText(QStringLiteral("Телефон или планшет")));
    ExpectFitAtBothSizes("a phone");
    player.setCurrentIndex(player.findText(QStringLiteral("Автомагнитола")));
    Toggle("WriteM3u8Box");
    ExpectFitAtBothSizes("a car stereo");
    playerDialog.AnswerOk([](PlayerSettings& settings) { settings.mp3CapKbps = 128; });
    Click("PlayerButton");
    ASSERT_EQ(player.currentText().toStdString(), "Свой набор");
    ExpectFitAtBothSizes("settings of one's own");
    Toggle("WriteM3u8Box");

    // The notice and the song being copied on their line, then the report; «Извлечь карту»
    // where it appears below it after a run onto a card the desktop's disk service can take
    // out (CardRemovalWindowTest has a disk service to offer it).
    std::filesystem::resize_file(song, 1000);
    openAndChoose("card at the smallest size");
    Settle();
    ExpectFitWhileCopying(form.minimumSizeHint());
    openAndChoose("card at the first size");
    Settle();
    ExpectFitWhileCopying(firstSize.expandedTo(form.minimumSizeHint()));
    ASSERT_FALSE(Find<QPlainTextEdit>("Report").toPlainText().isEmpty());
    Button("EjectButton").show();
    ExpectFitAtBothSizes("a report and «Извлечь карту»");
}

TEST_P(ControlFitTest, TheAboutBoxShowsEveryLineWhole) {
    Click("Button7");
    ASSERT_TRUE(about.isVisible());
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_TRUE(about.screen()->availableGeometry().contains(about.frameGeometry()));
    ExpectFit(about);
}

TEST_P(ControlFitTest, ThePlayersDialogShowsEveryControlWholeInsideTheScreen) {
    for (const PlayerSet& set : PlayerSets()) {
        SCOPED_TRACE(std::string(set.name));
        PlayerDialog dialog(set.settings, &form);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "the size its controls need";
        // Where it opens is the desktop's to choose (over the window, inside the screen).
        const QRect available = dialog.screen()->availableGeometry();
        EXPECT_LE(dialog.frameGeometry().width(), available.width());
        EXPECT_LE(dialog.frameGeometry().height(), available.height());
        ExpectFit(dialog);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, ControlFitTest, ::testing::Values(9, 11, 14),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::to_string(row.param) + "pt";
                         });

}  // namespace
}  // namespace trekvoz::testing
