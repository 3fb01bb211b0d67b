#include "ui/PlayerDialog.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>
#include <span>

#include "platform/gui/CheckBoxIndent.h"

namespace trekvoz {

namespace {

using Covers = PlayerSettings::Covers;
using PlaylistFormat = PlayerSettings::PlaylistFormat;
using PathStyle = PlayerSettings::PathStyle;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// What NameLengthBox shows for the card's own limit: the value below the shortest limit.
constexpr int kCardsOwnNameLength = PlayerSettings::kNameLengths.least - 1;

// The items of a combo box that picks one of an enum's values, in the enum's order.
void AddChoices(QComboBox& box, std::span<const char* const> texts) {
    for (const char* text : texts) box.addItem(Text(text), box.count());
}

void SetRange(QSpinBox& box, PlayerSettings::Range range) {
    box.setRange(range.least, range.most);
}

// A grid of label | field rows; a row may hold one control across both, or be indented
// under the check box above it.
class Rows {
  public:
    Rows(QGroupBox& group, int indent) : grid_(new QGridLayout(&group)), indent_(indent) {
        grid_->setColumnStretch(1, 1);
    }

    void Whole(QWidget& control, bool indented = false) {
        grid_->addLayout(Indent(control, indented), row_++, 0, 1, 2);
    }
    void Field(QWidget& label, QWidget& field, bool indented = false) {
        grid_->addLayout(Indent(label, indented), row_, 0);
        grid_->addWidget(&field, row_++, 1, Qt::AlignLeft);
    }
    void Whole(QLayout* line) { grid_->addLayout(line, row_++, 0, 1, 2); }

  private:
    QLayout* Indent(QWidget& control, bool indented) const {
        auto* line = new QHBoxLayout;
        if (indented) line->addSpacing(indent_);
        line->addWidget(&control);
        line->addStretch();
        return line;
    }

    QGridLayout* grid_;
    int indent_;
    int row_ = 0;
};

}  // namespace

PlayerDialog::PlayerDialog(const PlayerSettings& settings, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PlayerDialog"));
    BuildControls();
    LayOutControls();
    Show(settings);
    for (QAbstractButton* dependedOn : {static_cast<QAbstractButton*>(&FixTagsBox),
                                        static_cast<QAbstractButton*>(&ShrinkCoversButton),
                                        static_cast<QAbstractButton*>(&FolderLimitBox)})
        connect(dependedOn, &QAbstractButton::toggled, this, &PlayerDialog::ApplyDependencies);
    connect(&Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(&Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PlayerDialog::BuildControls() {
    setWindowTitle(Text("Настройки для плеера"));
    TagsGroup.setTitle(Text("Теги и обложки"));
    FilesGroup.setTitle(Text("Папки, имена и плейлист"));
    SoundGroup.setTitle(Text("Звук"));
    FixTagsBox.setText(Text("Исправить теги для плеера (ID3v2.3)"));
    Id3v1Box.setText(Text("Добавить тег ID3v1 в кодировке Windows-1251"));
    TranslitTagsBox.setText(Text("Теги транслитом"));
    CoversLabel.setText(Text("Обложки"));
    KeepCoversButton.setText(Text("Оставить как есть"));
    ShrinkCoversButton.setText(Text("Уменьшить"));
    RemoveCoversButton.setText(Text("Убрать"));
    covers_.addButton(&KeepCoversButton, static_cast<int>(Covers::AsTheyAre));
    covers_.addButton(&ShrinkCoversButton, static_cast<int>(Covers::Shrink));
    covers_.addButton(&RemoveCoversButton, static_cast<int>(Covers::Remove));
    CoverSideLabel.setText(Text("Наибольшая сторона обложки, точек"));
    SetRange(CoverSideBox, PlayerSettings::kCoverSides);
    CoverSideBox.setSingleStep(50);
    FolderLimitBox.setText(Text("Не больше файлов в папке"));
    FilesPerFolderLabel.setText(Text("Файлов в папке не больше"));
    SetRange(FilesPerFolderBox, PlayerSettings::kFilesPerFolder);
    NameLengthLabel.setText(Text("Длина имени не больше, знаков"));
    NameLengthBox.setRange(kCardsOwnNameLength, PlayerSettings::kNameLengths.most);
    NameLengthBox.setSpecialValueText(Text("предел карты"));
    PlaylistFormatLabel.setText(Text("Формат плейлиста"));
    const char* const formats[] = {"M3U8 (UTF-8)", "M3U (Windows-1251)", "PLS", "WPL"};
    AddChoices(PlaylistFormatBox, formats);
    PathStyleLabel.setText(Text("Пути в плейлисте"));
    const char* const paths[] = {"От плейлиста, через /", "От плейлиста, через \\",
                                 "От корня карты, через \\"};
    AddChoices(PathStyleBox, paths);
    Always44100Box.setText(Text("Всегда 44,1 кГц"));
    Mp3CapLabel.setText(Text("MP3 не выше"));
    for (const int kbps : PlayerSettings::kMp3Caps)
        Mp3CapBox.addItem(
            kbps == 0 ? Text("без ограничения") : QString::number(kbps) + Text(" кбит/с"), kbps);
    LevelLoudnessBox.setText(Text("Выровнять громкость"));
    Buttons.setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    Buttons.button(QDialogButtonBox::Ok)->setText(Text("ОК"));
    Buttons.button(QDialogButtonBox::Cancel)->setText(Text("Отмена"));

    // Each field's label names it to a screen reader too.
    for (const auto& [label, field] : {std::pair<QLabel*, QWidget*>{&CoverSideLabel, &CoverSideBox},
                                       {&FilesPerFolderLabel, &FilesPerFolderBox},
                                       {&NameLengthLabel, &NameLengthBox},
                                       {&PlaylistFormatLabel, &PlaylistFormatBox},
                                       {&PathStyleLabel, &PathStyleBox},
                                       {&Mp3CapLabel, &Mp3CapBox}}) {
        label->setBuddy(field);
        field->setAccessibleName(label->text());
    }

    const std::pair<QWidget*, const char*> names[] = {
        {&FixTagsBox, "FixTagsBox"},
        {&Id3v1Box, "Id3v1Box"},
        {&TranslitTagsBox, "TranslitTagsBox"},
        {&KeepCoversButton, "KeepCoversButton"},
        {&ShrinkCoversButton, "ShrinkCoversButton"},
        {&RemoveCoversButton, "RemoveCoversButton"},
        {&CoverSideLabel, "CoverSideLabel"},
        {&CoverSideBox, "CoverSideBox"},
        {&FolderLimitBox, "FolderLimitBox"},
        {&FilesPerFolderLabel, "FilesPerFolderLabel"},
        {&FilesPerFolderBox, "FilesPerFolderBox"},
        {&NameLengthBox, "NameLengthBox"},
        {&PlaylistFormatBox, "PlaylistFormatBox"},
        {&PathStyleBox, "PathStyleBox"},
        {&Always44100Box, "Always44100Box"},
        {&Mp3CapBox, "Mp3CapBox"},
        {&LevelLoudnessBox, "LevelLoudnessBox"},
        {&Buttons, "Buttons"},
    };
    for (const auto& [control, name] : names) control->setObjectName(QString::fromLatin1(name));
}

void PlayerDialog::LayOutControls() {
    auto* rows = new QVBoxLayout(this);
    // A dialog of settings has the size its controls need.
    rows->setSizeConstraint(QLayout::SetFixedSize);
    // What depends on a check box stands under its text.
    const int indent = platform::CheckBoxIndent(FixTagsBox);

    Rows tags(TagsGroup, indent);
    tags.Whole(FixTagsBox);
    tags.Whole(Id3v1Box, true);
    tags.Whole(TranslitTagsBox, true);
    auto* covers = new QHBoxLayout;
    covers->addWidget(&CoversLabel);
    for (QRadioButton* choice : {&KeepCoversButton, &ShrinkCoversButton, &RemoveCoversButton})
        covers->addWidget(choice);
    covers->addStretch();
    tags.Whole(covers);
    tags.Field(CoverSideLabel, CoverSideBox, true);

    Rows files(FilesGroup, indent);
    files.Whole(FolderLimitBox);
    files.Field(FilesPerFolderLabel, FilesPerFolderBox, true);
    files.Field(NameLengthLabel, NameLengthBox);
    files.Field(PlaylistFormatLabel, PlaylistFormatBox);
    files.Field(PathStyleLabel, PathStyleBox);

    Rows sound(SoundGroup, indent);
    sound.Whole(Always44100Box);
    sound.Field(Mp3CapLabel, Mp3CapBox);
    sound.Whole(LevelLoudnessBox);

    // Two columns, so that the dialog fits a small screen at a large font too: what a song
    // becomes at the left, where it goes at the right.
    auto* columns = new QGridLayout;
    rows->addLayout(columns);
    columns->addWidget(&TagsGroup, 0, 0);
    columns->addWidget(&SoundGroup, 1, 0);
    columns->addWidget(&FilesGroup, 0, 1, 2, 1, Qt::AlignTop);
    rows->addWidget(&Buttons);
}

void PlayerDialog::Show(const PlayerSettings& settings) {
    FixTagsBox.setChecked(settings.fixTags);
    Id3v1Box.setChecked(settings.addId3v1);
    TranslitTagsBox.setChecked(settings.tagsInTranslit);
    covers_.button(static_cast<int>(settings.covers))->setChecked(true);
    CoverSideBox.setValue(settings.coverSide);
    FolderLimitBox.setChecked(settings.limitFilesPerFolder);
    FilesPerFolderBox.setValue(settings.filesPerFolder);
    NameLengthBox.setValue(settings.nameLength == 0 ? kCardsOwnNameLength : settings.nameLength);
    PlaylistFormatBox.setCurrentIndex(static_cast<int>(settings.playlistFormat));
    PathStyleBox.setCurrentIndex(static_cast<int>(settings.pathStyle));
    Always44100Box.setChecked(settings.always44100);
    Mp3CapBox.setCurrentIndex(Mp3CapBox.findData(settings.mp3CapKbps));
    LevelLoudnessBox.setChecked(settings.levelLoudness);
    ApplyDependencies();
}

PlayerSettings PlayerDialog::Settings() const {
    PlayerSettings settings;
    settings.fixTags = FixTagsBox.isChecked();
    settings.addId3v1 = Id3v1Box.isChecked();
    settings.tagsInTranslit = TranslitTagsBox.isChecked();
    settings.covers = static_cast<Covers>(covers_.checkedId());
    settings.coverSide = CoverSideBox.value();
    settings.limitFilesPerFolder = FolderLimitBox.isChecked();
    settings.filesPerFolder = FilesPerFolderBox.value();
    settings.nameLength = NameLengthBox.value() == kCardsOwnNameLength ? 0 : NameLengthBox.value();
    settings.playlistFormat = static_cast<PlaylistFormat>(PlaylistFormatBox.currentIndex());
    settings.pathStyle = static_cast<PathStyle>(PathStyleBox.currentIndex());
    settings.always44100 = Always44100Box.isChecked();
    settings.mp3CapKbps = Mp3CapBox.currentData().toInt();
    settings.levelLoudness = LevelLoudnessBox.isChecked();
    return settings;
}

void PlayerDialog::ApplyDependencies() {
    const bool fixTags = FixTagsBox.isChecked();
    Id3v1Box.setEnabled(fixTags);
    TranslitTagsBox.setEnabled(fixTags);
    const bool shrink = ShrinkCoversButton.isChecked();
    CoverSideLabel.setEnabled(shrink);
    CoverSideBox.setEnabled(shrink);
    const bool limit = FolderLimitBox.isChecked();
    FilesPerFolderLabel.setEnabled(limit);
    FilesPerFolderBox.setEnabled(limit);
}

std::optional<PlayerSettings> ModalPlayerDialog::EditPlayerSettings(
    const PlayerSettings& settings) {
    PlayerDialog dialog(settings, owner_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Settings();
}

}  // namespace trekvoz
