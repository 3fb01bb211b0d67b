// «Плеер» and «Настроить для плеера…» in the window: the ready sets, the dialog's answers, the
// line that sums the settings up, and the settings kept from one start to the next.
#include <QComboBox>
#include <QPlainTextEdit>

#include "copy/plan/PlayerSets.h"
#include "copy/texts/PlayerSummary.h"
#include "tests/ui/ComboItems.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

class PlayerWindowTest : public WindowFixture {
  protected:
    static QComboBox& PlayerBoxOf(TForm1& window) {
        return *window.findChild<QComboBox*>(QStringLiteral("PlayerBox"));
    }
    static std::string SetShownBy(TForm1& window) {
        return PlayerBoxOf(window).currentText().toStdString();
    }
    // The user picks `name` from «Плеер».
    void Choose(const char* name) {
        QComboBox& box = PlayerBoxOf(form);
        const int index = box.findText(QString::fromUtf8(name));
        ASSERT_GE(index, 0) << name;
        box.setCurrentIndex(index);
    }
    // «Настроить для плеера…», answered with «ОК» after `edit`; the settings it opened with.
    PlayerSettings EditInTheDialog(std::function<void(PlayerSettings&)> edit) {
        playerDialog.AnswerOk(std::move(edit));
        Click("PlayerButton");
        return playerDialog.openedWith().back();
    }
    // What the dialog opens with now, as the user sees it when they open it and cancel.
    PlayerSettings Settings(TForm1& window) {
        playerDialog.AnswerCancel();
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("PlayerButton")),
                          Qt::LeftButton);
        return playerDialog.openedWith().back();
    }
    std::unique_ptr<TForm1> Restart() {
        auto next = std::make_unique<TForm1>(dialogs, playerDialog, folders, numbers);
        next->show();
        return next;
    }

    const PlayerSet& car = PlayerSets()[1];
    const PlayerSet& simplePlayer = PlayerSets()[2];
};

TEST_F(PlayerWindowTest, PlayerOffersTheSetsAndStartsAsIs) {
    EXPECT_EQ(ItemsOf(PlayerBoxOf(form)),
              (std::vector<std::string>{"Как есть", "Автомагнитола", "Простой MP3-плеер",
                                        "Телефон или планшет"}));
    EXPECT_EQ(SetShownBy(form), "Как есть");
    EXPECT_EQ(PlayerBoxOf(form).accessibleName().toStdString(), "Плеер");
    EXPECT_EQ(Label("PlayerLabel"), "Плеер");
    EXPECT_EQ(Button("PlayerButton").text().toStdString(), "Настроить для плеера…");
    EXPECT_TRUE(Button("PlayerButton").isEnabled());
    EXPECT_EQ(Label("PlayerSummaryLabel"), "Для плеера: всё как есть");
    EXPECT_EQ(Settings(form), PlayerSettings());
}

TEST_F(PlayerWindowTest, ChoosingASetFillsTheSettingsAndTheLineSaysWhatTheyAre) {
    Choose("Автомагнитола");
    EXPECT_EQ(Settings(form), car.settings);
    EXPECT_EQ(Label("PlayerSummaryLabel"), PlayerSummary(car.settings, false));
    // The playlist's format is named while the player's playlist is written.
    Toggle("WriteM3u8Box");
    EXPECT_EQ(Label("PlayerSummaryLabel"), PlayerSummary(car.settings, true));
    EXPECT_NE(Label("PlayerSummaryLabel").find("M3U (Windows-1251)"), std::string::npos);
    // A line longer than the window is wide gives way at its end, and says itself whole.
    const auto& line = Find<platform::ElidedLabel>("PlayerSummaryLabel");
    form.resize(form.minimumSizeHint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.text() != line.Caption(); }));
    EXPECT_TRUE(line.text().endsWith(QChar(0x2026)));
    EXPECT_EQ(line.toolTip(), line.Caption());

    Choose("Как есть");
    EXPECT_EQ(Settings(form), PlayerSettings());
    EXPECT_EQ(Label("PlayerSummaryLabel"), "Для плеера: всё как есть");
}

// The dialog edits a copy: «Отмена» changes nothing, «ОК» makes its settings the window's, and
// settings that are no set's show as «Свой набор», listed only while they are.
TEST_F(PlayerWindowTest, TheDialogsSettingsAreTheSetTheyMatchElseOnesOwn) {
    Choose("Простой MP3-плеер");
    playerDialog.AnswerCancel([](PlayerSettings& s) { s.coverSide = 200; });
    Click("PlayerButton");
    EXPECT_EQ(Settings(form), simplePlayer.settings);
    EXPECT_EQ(SetShownBy(form), "Простой MP3-плеер");

    EXPECT_EQ(EditInTheDialog([](PlayerSettings& s) { s.coverSide = 200; }), simplePlayer.settings);
    EXPECT_EQ(SetShownBy(form), "Свой набор");
    EXPECT_EQ(PlayerBoxOf(form).count(), 5);
    EXPECT_NE(Label("PlayerSummaryLabel").find("обложки до 200 точек"), std::string::npos);

    // Back to a set's settings by hand: that set.
    EditInTheDialog([&](PlayerSettings& s) { s = car.settings; });
    EXPECT_EQ(SetShownBy(form), "Автомагнитола");
    EXPECT_EQ(PlayerBoxOf(form).count(), 4);

    // Own settings, then a set chosen: the set's, and «Свой набор» goes.
    EditInTheDialog([](PlayerSettings& s) { s.mp3CapKbps = 192; });
    ASSERT_EQ(SetShownBy(form), "Свой набор");
    Choose("Простой MP3-плеер");
    EXPECT_EQ(Settings(form), simplePlayer.settings);
    EXPECT_EQ(PlayerBoxOf(form).count(), 4);
}

TEST_F(PlayerWindowTest, TheSettingsAndTheSetChosenAreKeptAcrossARestart) {
    // «Телефон или планшет» changes what «Как есть» changes, and is still what comes back.
    Choose("Телефон или планшет");
    EXPECT_EQ(SetShownBy(*Restart()), "Телефон или планшет");

    EditInTheDialog([](PlayerSettings& s) {
        s.fixTags = true;
        s.tagsInTranslit = true;
        s.covers = PlayerSettings::Covers::Remove;
        s.nameLength = 40;
        s.playlistFormat = PlayerSettings::PlaylistFormat::Pls;
    });
    const PlayerSettings own = Settings(form);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 2));
        const std::unique_ptr<TForm1> next = Restart();
        EXPECT_EQ(SetShownBy(*next), "Свой набор");
        EXPECT_EQ(Settings(*next), own);
        EXPECT_EQ(next->findChild<platform::ElidedLabel*>(QStringLiteral("PlayerSummaryLabel"))
                      ->Caption()
                      .toStdString(),
                  Label("PlayerSummaryLabel"));
    }
}

// A value mended by hand past its range, or a word the program doesn't know, reads as the first
// start's; the rest of what was kept stays.
TEST_F(PlayerWindowTest, ASettingOutOfRangeInTheFileIsItsFirstStarts) {
    temp.write("config/trekvoz.conf",
               "[player]\nSet=car\nFixTags=true\nCovers=shrink\nCoverSide=5000\n"
               "PlaylistFormat=m3u16\nFilesPerFolder=3\nLimitFilesPerFolder=true\n");
    const std::unique_ptr<TForm1> next = Restart();
    PlayerSettings expected;
    expected.fixTags = true;
    expected.covers = PlayerSettings::Covers::Shrink;
    expected.limitFilesPerFolder = true;
    EXPECT_EQ(Settings(*next), expected);
    EXPECT_EQ(SetShownBy(*next), "Свой набор");
}

// The report of a run stays until the next action; choosing a player's settings is one.
TEST_F(PlayerWindowTest, DuringTheCopyThePlayersControlsAreHeldAndAfterItTheyClearTheReport) {
    temp.write("music/a.mp3", "a");
    dialogs.AnswerOpenFile(temp.write("music/list.m3u", "a.mp3\r\n"));
    Click("Button1");
    dialogs.AnswerSelectDirectory(temp.mkdir("card"));
    Click("Button5");
    bool held = false;
    form.SetCopyHook([&](const std::string&) {
        held = !Button("PlayerButton").isEnabled() && !PlayerBoxOf(form).isEnabled();
    });
    PressCopy();
    EXPECT_TRUE(held);
    EXPECT_TRUE(Button("PlayerButton").isEnabled());
    const auto& report = Find<QPlainTextEdit>("Report");
    ASSERT_FALSE(report.toPlainText().isEmpty());
    Choose("Автомагнитола");
    EXPECT_TRUE(report.toPlainText().isEmpty());
}

}  // namespace
}  // namespace trekvoz::testing
