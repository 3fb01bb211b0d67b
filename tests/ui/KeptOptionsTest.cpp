// What the window keeps from one start to the next: a second window over the same settings
// file is a restart.
#include <QComboBox>
#include <QScreen>

#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

class KeptOptionsTest : public WindowFixture {
  protected:
    // The window of the next start, as app/main.cpp makes it.
    std::unique_ptr<TForm1> Restart() {
        auto next = std::make_unique<TForm1>(dialogs, playerDialog, folders, numbers);
        next->show();
        return next;
    }
    static QCheckBox& BoxOf(TForm1& window, const char* name) {
        return *window.findChild<QCheckBox*>(QString::fromLatin1(name));
    }
    static QComboBox& QualityOf(TForm1& window) {
        return *window.findChild<QComboBox*>(QStringLiteral("Mp3QualityBox"));
    }
    // The window closed by the user at `geometry`.
    void CloseAt(const QRect& geometry) {
        form.setGeometry(geometry);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.geometry() == geometry; }));
        ASSERT_TRUE(form.close());
    }
};

constexpr const char* kKeptBoxes[] = {"CheckBox1",      "CheckBox2",      "CheckBox3",
                                      "CheckBox4",      "CheckBox5",      "WriteM3u8Box",
                                      "CheckOnCardBox", "ConvertToMp3Box"};

TEST_F(KeptOptionsTest, EveryOptionButTheDeletionIsAsTheUserLeftIt) {
    for (const char* name : kKeptBoxes) Toggle(name);
    Toggle("DeleteRemovedBox");
    auto& quality = Find<QComboBox>("Mp3QualityBox");
    quality.setCurrentIndex(quality.findData(320));

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 2));
        const std::unique_ptr<TForm1> next = Restart();
        // Each the other way round from a first start, as the first window left it.
        for (const char* name : kKeptBoxes)
            EXPECT_EQ(BoxOf(*next, name).isChecked(), BoxOf(form, name).isChecked()) << name;
        EXPECT_FALSE(BoxOf(*next, "DeleteRemovedBox").isChecked()) << "off at every start";
        EXPECT_EQ(QualityOf(*next).currentData().toInt(), 320);
        EXPECT_TRUE(QualityOf(*next).isEnabled());  // the conversion is on
        // The filter acts as its box says from the start: a .wav shows.
        dialogs.AnswerOpenFile(temp.write("music/list.m3u", "w.wav\r\n"));
        temp.write("music/w.wav", "w");
        QTest::mouseClick(next->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        EXPECT_FALSE(next->State().OnlyMp3);
        EXPECT_EQ(next->findChild<platform::StringGrid*>()->Cell(1, 1).toStdString(), "w.wav");
    }

    // Turned back, kept back.
    for (const char* name : kKeptBoxes) Toggle(name);
    const std::unique_ptr<TForm1> next = Restart();
    EXPECT_TRUE(BoxOf(*next, "CheckBox1").isChecked());
    EXPECT_FALSE(BoxOf(*next, "CheckBox2").isChecked());
    EXPECT_TRUE(BoxOf(*next, "CheckOnCardBox").isChecked());
    EXPECT_FALSE(BoxOf(*next, "ConvertToMp3Box").isChecked());
}

// The window opens where the user closed it, at the size they left it; never off the screen
// it was on, nor larger than its room there.
TEST_F(KeptOptionsTest, TheWindowOpensWhereItWasClosedKeptOnTheScreen) {
    const QRect available = form.screen()->availableGeometry();
    const QRect placed(available.topLeft() + QPoint(40, 60),
                       form.minimumSizeHint() + QSize(30, 20));
    CloseAt(placed);
    EXPECT_EQ(Restart()->geometry(), placed);

    struct Case {
        const char* name;
        QRect closedAt;
    };
    const Case cases[] = {
        {"off the screen's right and bottom",
         QRect(available.bottomRight() + QPoint(500, 500), form.minimumSizeHint())},
        {"off the left and top", QRect(available.topLeft() - QPoint(3000, 3000), placed.size())},
        {"larger than the screen", QRect(available.topLeft(), available.size() + QSize(400, 400))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.show();
        CloseAt(c.closedAt);
        const std::unique_ptr<TForm1> next = Restart();
        EXPECT_TRUE(available.contains(next->frameGeometry()))
            << next->frameGeometry().x() << "," << next->frameGeometry().y() << " "
            << next->frameGeometry().width() << "x" << next->frameGeometry().height();
        EXPECT_GE(next->width(), next->minimumSizeHint().width());
    }
}

}  // namespace
}  // namespace trekvoz::testing
