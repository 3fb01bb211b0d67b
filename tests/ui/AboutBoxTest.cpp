#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <cstdlib>

#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

class AboutBoxTest : public WindowFixture {
  protected:
    // A failed ASSERT returns from this helper alone, so the calling test records the failure and
    // still runs on.
    void Open() {
        Click("Button7");
        ASSERT_TRUE(about.isVisible());
        ASSERT_FALSE(form.isEnabled());
    }
    // Texts come in the order findChildren gives, so comparing two results checks the labels'
    // order as well as their words.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const QLabel* label : about.findChildren<QLabel*>())
            texts.push_back(label->text().toStdString());
        return texts;
    }
};

TEST_F(AboutBoxTest, StartsHiddenAndDescribesTheProgram) {
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.windowTitle().toStdString(), "О программе trekvoz");
    EXPECT_TRUE(about.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
    const auto* version = about.findChild<QLabel*>(QStringLiteral("Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text().toStdString(), "Версия 1.0");
    const auto* ok = about.findChild<QPushButton*>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());

    // Not to be resized, centred on the screen; the lines one below the other, centred on
    // the panel, and "OK" centred below it.
    Open();
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.size(), about.sizeHint());
    const QPoint centre = about.screen()->availableGeometry().center();
    EXPECT_LE((about.frameGeometry().center() - centre).manhattanLength(), 2);
    const auto* panel = about.findChild<QFrame*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    int lastBottom = -1;
    for (const char* name : {"Label1", "Version", "Label2", "Label3", "Label4", "Label5"}) {
        SCOPED_TRACE(name);
        const auto* label = panel->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        EXPECT_GT(label->y(), lastBottom);
        lastBottom = label->geometry().bottom();
        EXPECT_LE(std::abs(label->geometry().center().x() - panel->rect().center().x()), 1);
    }
    EXPECT_GT(ok->y(), panel->geometry().bottom());
    EXPECT_LE(std::abs(ok->geometry().center().x() - panel->geometry().center().x()), 1);
}

// The terms are the licence's; no made-up address, the contact line empty.
TEST_F(AboutBoxTest, NamesTheDevelopersAndTheLicence) {
    const auto text = [this](const char* name) {
        const auto* label = about.findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label != nullptr ? label->text().toStdString() : std::string();
    };
    EXPECT_EQ(text("Label1"), "trekvoz");
    EXPECT_EQ(text("Label2"), "Разработчики trekvoz");
    EXPECT_EQ(text("Label3"), "");
    EXPECT_EQ(text("Label4"), "Лицензия:");
    EXPECT_EQ(text("Label5"), "GNU GPL версии 3 или более поздней");
    for (const std::string& shown : Texts()) {
        EXPECT_EQ(shown.find('@'), std::string::npos) << shown;
        EXPECT_EQ(shown.find("example"), std::string::npos) << shown;
    }
    // Each line whole and centred in its panel, the licence's long one too.
    Open();
    const auto* panel = about.findChild<QFrame*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    for (const QLabel* label : panel->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_TRUE(panel->contentsRect().contains(label->geometry()));
        EXPECT_LE(std::abs(label->geometry().center().x() - panel->width() / 2), 1);
    }
}

TEST_F(AboutBoxTest, EveryWayOfClosingEnablesTheMainWindow) {
    Open();
    // Taken at the first opening, to show that closing and reopening changes no label.
    const std::vector<std::string> content = Texts();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"OK", [&] { QTest::mouseClick(about.findChild<QPushButton*>(), Qt::LeftButton); }},
        {"Enter", [&] { QTest::keyClick(&about, Qt::Key_Return); }},
        {"close button", [&] { about.close(); }},
    };
    bool first = true;
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        // The box is already open in the first round, because its texts had to be read before the
        // loop. Later rounds reopen it after the previous close has enabled the main window again.
        if (!first) Open();
        first = false;
        EXPECT_EQ(Texts(), content);
        close();
        EXPECT_FALSE(about.isVisible());
        EXPECT_TRUE(form.isEnabled());
    }
}

TEST_F(AboutBoxTest, EscapeLeavesItOpenAndTheMainWindowTakesNoClicks) {
    Open();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(form.isEnabled());

    // While it is up, the main window's buttons do nothing.
    Click("Button1");  // would ask for a playlist: the scripted dialogs fail on that
    // QWidget::close returns false when the window refuses to close, so the main window has to
    // stay open as long as the box does.
    EXPECT_FALSE(form.close());

    // Escape and the refused close must not leave the box stuck: its button still closes it and
    // gives the main window back.
    QTest::mouseClick(about.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(form.isEnabled());
}

}  // namespace
}  // namespace trekvoz::testing
