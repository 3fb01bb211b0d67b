// «Настройки для плеера» itself, driven through its controls.
#include "ui/PlayerDialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "copy/plan/PlayerSets.h"
#include "tests/copy/plan/PlayerSettingsSamples.h"
#include "tests/ui/ComboItems.h"

namespace trekvoz {
namespace {

using PlaylistFormat = PlayerSettings::PlaylistFormat;

class PlayerDialogTest : public ::testing::Test {
  protected:
    explicit PlayerDialogTest(const PlayerSettings& settings = {}) : dialog(settings) {
        dialog.show();
    }

    template <typename Control>
    Control& Find(const char* name) {
        auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
        if (control == nullptr) ADD_FAILURE() << "no control " << name;
        return *control;
    }
    void Click(const char* name) {
        QTest::mouseClick(&Find<QAbstractButton>(name), Qt::LeftButton);
    }
    std::string Shown(const char* name) {
        if (auto* combo = dialog.findChild<QComboBox*>(QString::fromLatin1(name)))
            return combo->currentText().toStdString();
        return Find<QSpinBox>(name).text().toStdString();
    }
    QPushButton& Button(QDialogButtonBox::StandardButton which) {
        return *Find<QDialogButtonBox>("Buttons").button(which);
    }

    PlayerDialog dialog;
};

TEST_F(PlayerDialogTest, ItIsTitledAndItsChoicesAreTheirOwnWords) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Настройки для плеера");
    EXPECT_EQ(Button(QDialogButtonBox::Ok).text().toStdString(), "ОК");
    EXPECT_EQ(Button(QDialogButtonBox::Cancel).text().toStdString(), "Отмена");
    const auto items = [&](const char* name) { return testing::ItemsOf(Find<QComboBox>(name)); };
    EXPECT_EQ(items("PlaylistFormatBox"),
              (std::vector<std::string>{"M3U8 (UTF-8)", "M3U (Windows-1251)", "PLS", "WPL"}));
    EXPECT_EQ(items("PathStyleBox"),
              (std::vector<std::string>{"От плейлиста, через /", "От плейлиста, через \\",
                                        "От корня карты, через \\"}));
    EXPECT_EQ(items("Mp3CapBox"),
              (std::vector<std::string>{"без ограничения", "256 кбит/с", "192 кбит/с", "160 кбит/с",
                                        "128 кбит/с"}));
    // The first start's, as the user sees it.
    EXPECT_FALSE(Find<QCheckBox>("FixTagsBox").isChecked());
    EXPECT_TRUE(Find<QRadioButton>("KeepCoversButton").isChecked());
    EXPECT_EQ(Shown("CoverSideBox"), "500");
    EXPECT_FALSE(Find<QCheckBox>("FolderLimitBox").isChecked());
    EXPECT_EQ(Shown("FilesPerFolderBox"), "255");
    EXPECT_EQ(Shown("NameLengthBox"), "предел карты");
    EXPECT_EQ(Shown("PlaylistFormatBox"), "M3U8 (UTF-8)");
    EXPECT_EQ(Shown("PathStyleBox"), "От плейлиста, через /");
    EXPECT_EQ(Shown("Mp3CapBox"), "без ограничения");
    EXPECT_FALSE(Find<QCheckBox>("Always44100Box").isChecked());
    EXPECT_FALSE(Find<QCheckBox>("LevelLoudnessBox").isChecked());
}

// What it is given is what it shows and, untouched, gives back: every set, and settings at
// either end of each range with values that nothing reads kept.
TEST(PlayerDialogSettingsTest, TheSettingsGivenComeBackUntouched) {
    std::vector<PlayerSettings> given;
    for (const PlayerSet& set : PlayerSets()) given.push_back(set.settings);
    for (const PlayerSettings& settings : testing::SettingsAtTheirRangesEnds())
        given.push_back(settings);
    for (const PlayerSettings& settings : given) {
        SCOPED_TRACE("settings " + std::to_string(&settings - given.data()));
        EXPECT_EQ(PlayerDialog(settings).Settings(), settings);
    }
}

// A setting that works only with another is enabled only while that one is on, and keeps its
// value while it is off.
TEST_F(PlayerDialogTest, WhatWorksOnlyWithAnotherSettingIsEnabledOnlyWithIt) {
    const char* const dependents[] = {"Id3v1Box",     "TranslitTagsBox",     "CoverSideLabel",
                                      "CoverSideBox", "FilesPerFolderLabel", "FilesPerFolderBox"};
    const auto enabled = [&] {
        std::vector<std::string> names;
        for (const char* name : dependents)
            if (Find<QWidget>(name).isEnabled()) names.emplace_back(name);
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(enabled(), Names{});
    Click("FixTagsBox");
    EXPECT_EQ(enabled(), (Names{"Id3v1Box", "TranslitTagsBox"}));
    Click("Id3v1Box");
    Click("ShrinkCoversButton");
    EXPECT_EQ(enabled(), (Names{"Id3v1Box", "TranslitTagsBox", "CoverSideLabel", "CoverSideBox"}));
    Click("FolderLimitBox");
    EXPECT_EQ(enabled(), (Names{"Id3v1Box", "TranslitTagsBox", "CoverSideLabel", "CoverSideBox",
                                "FilesPerFolderLabel", "FilesPerFolderBox"}));
    Click("RemoveCoversButton");
    Click("FixTagsBox");
    EXPECT_EQ(enabled(), (Names{"FilesPerFolderLabel", "FilesPerFolderBox"}));
    EXPECT_TRUE(Find<QCheckBox>("Id3v1Box").isChecked()) << "kept while off";
    Click("FolderLimitBox");
    EXPECT_EQ(enabled(), Names{});
    // Every other setting is always there to change.
    for (const char* name :
         {"FixTagsBox", "KeepCoversButton", "ShrinkCoversButton", "RemoveCoversButton",
          "FolderLimitBox", "NameLengthBox", "PlaylistFormatBox", "PathStyleBox", "Always44100Box",
          "Mp3CapBox", "LevelLoudnessBox"})
        EXPECT_TRUE(Find<QWidget>(name).isEnabled()) << name;
}

TEST_F(PlayerDialogTest, TheNameLengthStepsFromTheCardsLimitToTheShortestAPlayerHas) {
    auto& length = Find<QSpinBox>("NameLengthBox");
    length.stepUp();
    EXPECT_EQ(dialog.Settings().nameLength, 16);
    length.stepDown();
    EXPECT_EQ(dialog.Settings().nameLength, 0);
    EXPECT_EQ(Shown("NameLengthBox"), "предел карты");
    length.setValue(300);
    EXPECT_EQ(dialog.Settings().nameLength, 255);
}

// «ОК» and Enter accept what the controls say; «Отмена», Escape and the close button refuse
// it.
TEST(PlayerDialogAnswerTest, OkAndEnterAcceptCancelEscapeAndClosingRefuse) {
    struct Row {
        const char* name;
        std::function<void(PlayerDialog&)> answer;
        QDialog::DialogCode result;
    };
    const auto button = [](PlayerDialog& dialog, QDialogButtonBox::StandardButton which) {
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
    };
    const Row rows[] = {
        {"ОК", [&](PlayerDialog& d) { button(d, QDialogButtonBox::Ok); }, QDialog::Accepted},
        {"Enter", [](PlayerDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, QDialog::Accepted},
        {"Отмена", [&](PlayerDialog& d) { button(d, QDialogButtonBox::Cancel); },
         QDialog::Rejected},
        {"Escape", [](PlayerDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
        {"the close button", [](PlayerDialog& d) { d.close(); }, QDialog::Rejected},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerDialog dialog(PlayerSets()[1].settings);
        dialog.show();
        QSignalSpy finished(&dialog, &QDialog::finished);
        // The user changes a few settings first.
        QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("LevelLoudnessBox")),
                          Qt::LeftButton);
        dialog.findChild<QComboBox*>(QStringLiteral("PlaylistFormatBox"))->setCurrentIndex(3);
        dialog.findChild<QSpinBox*>(QStringLiteral("CoverSideBox"))->setValue(450);
        row.answer(dialog);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.front().front().toInt(), row.result);
        EXPECT_FALSE(dialog.isVisible());
        PlayerSettings expected = PlayerSets()[1].settings;
        expected.levelLoudness = false;
        expected.playlistFormat = PlaylistFormat::Wpl;
        expected.coverSide = 450;
        EXPECT_EQ(dialog.Settings(), expected);
    }
}

}  // namespace
}  // namespace trekvoz
