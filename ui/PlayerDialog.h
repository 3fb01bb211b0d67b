#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>

#include "copy/plan/PlayerSettings.h"
#include "ui/PlayerSettingsEditor.h"

namespace trekvoz {

// «Настройки для плеера»: every setting of the player, grouped as tags and covers; folders,
// names and the playlist; sound. It shows the settings it is given and gives back what its
// controls say; a setting that works only with another is enabled only while that one is on.
// Controls carry their member names as object names.
class PlayerDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit PlayerDialog(const PlayerSettings& settings, QWidget* parent = nullptr);

    PlayerSettings Settings() const;

  private:
    void BuildControls();
    void LayOutControls();
    void Show(const PlayerSettings& settings);
    // Enables what the settings it depends on allow.
    void ApplyDependencies();

    QGroupBox TagsGroup;
    QGroupBox FilesGroup;
    QGroupBox SoundGroup;
    QCheckBox FixTagsBox;
    QCheckBox Id3v1Box;
    QCheckBox TranslitTagsBox;
    QLabel CoversLabel;
    QRadioButton KeepCoversButton;
    QRadioButton ShrinkCoversButton;
    QRadioButton RemoveCoversButton;
    QButtonGroup covers_;
    QLabel CoverSideLabel;
    QSpinBox CoverSideBox;
    QCheckBox FolderLimitBox;
    QLabel FilesPerFolderLabel;
    QSpinBox FilesPerFolderBox;
    QLabel NameLengthLabel;
    QSpinBox NameLengthBox;  // its least value stands for the card's own limit
    QLabel PlaylistFormatLabel;
    QComboBox PlaylistFormatBox;
    QLabel PathStyleLabel;
    QComboBox PathStyleBox;
    QCheckBox Always44100Box;
    QLabel Mp3CapLabel;
    QComboBox Mp3CapBox;  // kbit/s, each item's data
    QCheckBox LevelLoudnessBox;
    QDialogButtonBox Buttons;
};

// The dialog the user sees, modal over its owner.
class ModalPlayerDialog final : public PlayerSettingsEditor {
  public:
    void SetOwner(QWidget* owner) { owner_ = owner; }

    std::optional<PlayerSettings> EditPlayerSettings(const PlayerSettings& settings) override;

  private:
    QPointer<QWidget> owner_;
};

}  // namespace trekvoz
