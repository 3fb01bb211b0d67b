#include "ui/TForm1.h"

#include <QCloseEvent>
#include <span>

#include "copy/plan/PlayerSets.h"
#include "ui/TAboutBox.h"

namespace trekvoz {

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Enter and Space on a focused button press it.
void SetUpButton(QPushButton& button, const char* text) {
    button.setText(Text(text));
    button.setAutoDefault(true);
}

// Each control's object name, the one its member has.
void NameControls(std::span<const std::pair<QWidget*, const char*>> controls) {
    for (const auto& [control, name] : controls) control->setObjectName(QString::fromLatin1(name));
}

}  // namespace

TForm1::TForm1(platform::Dialogs& dialogs, PlayerSettingsEditor& playerDialog,
               platform::FolderMemory& folders, platform::NumberFormat numbers)
    : QWidget(nullptr, Qt::Window),
      dialogs_(dialogs),
      playerDialog_(playerDialog),
      folders_(folders),
      numbers_(std::move(numbers)),
      StringGrid1(3),
      ProgressArea(numbers_),
      listView_(state_, numbers_, StringGrid1, Label2, ToWriteLabel),
      copyPhase_(dialogs),
      cardRemoval_(
          ProgressArea, [this](bool held) { HoldForRemoval(held); },
          [this] { ForgetDestination(); }),
      planning_(
          *this, [this](const PlanAnswer& answer) { PlanAnswered(answer); },
          [this] { FolderSilent(); }, [this] { return !CopyRunning(); }),
      songLooks_(std::make_shared<convert::SongLooks>(planning_.Replanner())) {
    setObjectName(QStringLiteral("Form1"));
    setAcceptDrops(true);
    BuildControls();
    ConnectHandlers();
    FormCreate();
    PlaceOnScreen();
}

TForm1::~TForm1() {
    // A run still copying stops at once, giving up the file in progress, and its worker is
    // joined before the state it works on goes.
    run_.reset();
    songLooks_->Cancel();
    FormDestroy();
}

void TForm1::BuildControls() {
    setWindowTitle(QStringLiteral("trekvoz"));
    SetUpButton(Button1, "Открыть плейлист");
    SetUpButton(Button2, "Очистить список");
    SetUpButton(Button4, "Добавить файл в список");
    SetUpButton(Button3, "Удалить файл из списка");
    SetUpButton(Button5, "Выберите папку назначения");
    SetUpButton(Button6, "Копировать");
    SetUpButton(Button7, "О программе ...");
    CheckBox3.setText(Text("Работать только с mp3"));
    CheckBox1.setText(Text("Создать плейлист для Siemens SL45(i) (*.mpl)"));
    CheckBox4.setText(Text("Перевести все названия в транслит"));
    CheckBox4.setToolTip(Text("Например: Тилибомова Жара.mp3 -> Tilibomova_Zhara.mp3"));
    CheckBox2.setText(Text("Создать папку с именем плейлиста"));
    CheckBox5.setText(Text("Озаглавить группу файлов именем плейлиста"));
    CheckBox5.setToolTip(Text("Например: Пырк.m3u -> Пырк Бомбардировщики.mp3"));
    WriteM3u8Box.setText(Text("Создать плейлист для плеера"));
    CheckOnCardBox.setText(Text("Проверять файлы на карте после записи"));
    DeleteRemovedBox.setText(Text("Удалить с карты песни, которых нет в плейлисте"));
    ConvertToMp3Box.setText(Text("Преобразовать в MP3 то, что плеер не играет"));
    for (const int kbps : convert::kQualities)
        Mp3QualityBox.addItem(QString::number(kbps) + Text(" кбит/с"), kbps);
    Mp3QualityBox.setAccessibleName(Text("Качество MP3"));
    Mp3QualityLabel.SetCaption(Text("Качество MP3"));
    Mp3QualityLabel.setBuddy(&Mp3QualityBox);
    SetUpButton(PlayerButton, "Настроить для плеера…");
    PlayerLabel.SetCaption(Text("Плеер"));
    PlayerLabel.setBuddy(&PlayerBox);
    PlayerBox.setAccessibleName(Text("Плеер"));
    for (const PlayerSet& set : PlayerSets())
        PlayerBox.addItem(
            QString::fromUtf8(set.name.data(), static_cast<qsizetype>(set.name.size())));
    // The settings' line may be longer than the window is wide: its end gives way.
    PlayerSummaryLabel.SetFit(platform::ElidedLabel::Fit::ElideRight);
    StringGrid1.setAccessibleName(Text("Список файлов"));
    // Paths give way to their neighbours, elided in the middle; every other line shows whole.
    for (platform::ElidedLabel* path : {&Label1, &Label3, &Label6})
        path->SetFit(platform::ElidedLabel::Fit::ElideMiddle);
    RestoreOptions();
    Mp3QualityLabel.setEnabled(ConvertToMp3Box.isChecked());
    Mp3QualityBox.setEnabled(ConvertToMp3Box.isChecked());

    const std::pair<QWidget*, const char*> designedNames[] = {
        {&Button1, "Button1"},     {&Label1, "Label1"},       {&StringGrid1, "StringGrid1"},
        {&Label2, "Label2"},       {&Button2, "Button2"},     {&Button3, "Button3"},
        {&Button4, "Button4"},     {&Button5, "Button5"},     {&Label3, "Label3"},
        {&Label4, "Label4"},       {&CheckBox1, "CheckBox1"}, {&Button6, "Button6"},
        {&CheckBox2, "CheckBox2"}, {&CheckBox3, "CheckBox3"}, {&CheckBox4, "CheckBox4"},
        {&Label5, "Label5"},       {&Label6, "Label6"},       {&CheckBox5, "CheckBox5"},
        {&Button7, "Button7"},
    };
    // The controls added since.
    const std::pair<QWidget*, const char*> addedNames[] = {
        {&WriteM3u8Box, "WriteM3u8Box"},
        {&CheckOnCardBox, "CheckOnCardBox"},
        {&ToWriteLabel, "ToWriteLabel"},
        {&DeleteRemovedBox, "DeleteRemovedBox"},
        {&ConvertToMp3Box, "ConvertToMp3Box"},
        {&Mp3QualityLabel, "Mp3QualityLabel"},
        {&Mp3QualityBox, "Mp3QualityBox"},
        {&PlayerLabel, "PlayerLabel"},
        {&PlayerBox, "PlayerBox"},
        {&PlayerButton, "PlayerButton"},
        {&PlayerSummaryLabel, "PlayerSummaryLabel"},
    };
    NameControls(designedNames);
    NameControls(addedNames);
    LayOutControls();

    // The About box disables the window; its labels must stay readable.
    for (platform::ElidedLabel* label : {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6,
                                         &ToWriteLabel, &PlayerSummaryLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Disabled, QPalette::WindowText,
                         palette.color(QPalette::Active, QPalette::WindowText));
        label->setPalette(palette);
    }
}

std::vector<QWidget*> TForm1::DesignedControls() {
    return {&Button1,          &CheckBox3,       &Button2,   &StringGrid1,  &Button4,
            &Button5,          &Button3,         &Button6,   &Button7,      &CheckBox1,
            &CheckBox4,        &CheckBox2,       &CheckBox5, &WriteM3u8Box, &CheckOnCardBox,
            &DeleteRemovedBox, &ConvertToMp3Box, &PlayerBox, &PlayerButton, &Mp3QualityBox};
}

void TForm1::ConnectHandlers() {
    // A run's report stays until the next action.
    for (QPushButton* button :
         {&Button1, &Button2, &Button3, &Button4, &Button5, &Button6, &Button7, &PlayerButton})
        connect(button, &QPushButton::clicked, &ProgressArea, &CopyProgressArea::Clear);
    for (QCheckBox* box : {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5,
                           &WriteM3u8Box, &CheckOnCardBox, &DeleteRemovedBox, &ConvertToMp3Box})
        connect(box, &QCheckBox::toggled, &ProgressArea, &CopyProgressArea::Clear);
    for (QComboBox* box : {&Mp3QualityBox, &PlayerBox})
        connect(box, &QComboBox::currentIndexChanged, &ProgressArea, &CopyProgressArea::Clear);

    connect(&Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(&Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(&Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(&Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(&Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(&Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(&Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    // A check box's click event fires on every change of its state, also one made through
    // the accessibility interface.
    connect(&CheckBox3, &QCheckBox::toggled, this, &TForm1::CheckBox3Click);
    // The playlists' names are kept from the files', so they change target names too.
    for (QCheckBox* box : {&CheckBox1, &CheckBox2, &CheckBox4, &CheckBox5, &WriteM3u8Box})
        connect(box, &QCheckBox::toggled, this, &TForm1::NamingOptionClick);
    KeepOptions();
    // The space the deletions free counts only while it is checked.
    connect(&DeleteRemovedBox, &QCheckBox::toggled, this, [this] { ApplyCopyEnableRule(); });
    connect(&ConvertToMp3Box, &QCheckBox::toggled, this, &TForm1::ConvertToMp3BoxClick);
    connect(&Mp3QualityBox, &QComboBox::currentIndexChanged, this, &TForm1::Mp3QualityBoxChange);
    connect(&PlayerButton, &QPushButton::clicked, this, &TForm1::PlayerButtonClick);
    connect(&PlayerBox, &QComboBox::currentIndexChanged, this, &TForm1::PlayerBoxChange);
    // The line names the playlist's format only while the player's playlist is written.
    connect(&WriteM3u8Box, &QCheckBox::toggled, this, &TForm1::ShowPlayerSettings);
    connect(&StringGrid1, &platform::StringGrid::SelectCell, this, &TForm1::StringGrid1SelectCell);
    connect(&ProgressArea.StopButton(), &QPushButton::clicked, this, &TForm1::StopButtonClick);
    connect(&openShortcut_, &QShortcut::activated, &Button1, &QPushButton::click);
    // Only while the list has the focus: elsewhere Delete is the field's own.
    deleteShortcut_.setContext(Qt::WidgetShortcut);
    connect(&deleteShortcut_, &QShortcut::activated, &Button3, &QPushButton::click);
}

void TForm1::FormCreate() {
    state_.OnlyMp3 = CheckBox3.isChecked();
    state_.DestFolder.clear();
    Button4.setEnabled(false);
    Button3.setEnabled(false);
    StringGrid1.SetCell(0, 0, Text("№"));
    StringGrid1.SetCell(1, 0, Text("Файл"));
    StringGrid1.SetCell(2, 0, Text("Размер, МБ"));
    StringGrid1.SetRowCount(2);
    state_.Tracks.emplace();
    ShowNoPlaylist();
    Label2.SetCaption(QString());
    ToWriteLabel.SetCaption(QString());
    ShowDestinationLine(QString());
    Label4.SetCaption(QString());
    Label5.SetCaption(QString());
    Label6.SetCaption(QString());
    Button6.setEnabled(false);
}

void TForm1::FormDestroy() {
    state_.Tracks.reset();
}

void TForm1::ShowNoPlaylist() {
    Label1.SetCaption(Text("Плейлист не выбран."));
}

void TForm1::ShowDestinationLine(const QString& folder) {
    Label3.SetCaption(Text("Папка назначения: ") + folder);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A disabled window (the About box up) cannot be closed.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // One copying asks whether to stop, and closes once the run so stopped has ended.
    if (CopyRunning()) {
        copyPhase_.AskToStop(*run_);
        event->ignore();
        return;
    }
    folders_.RememberWindowGeometry(saveGeometry().toStdString());
    QWidget::closeEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        MatchButtonWidths();
    else if (event->type() == QEvent::ActivationChange && isActiveWindow())
        WindowActivated();
}

void TForm1::Button7Click() {
    setEnabled(false);
    if (aboutBox_ != nullptr) aboutBox_->show();
}

}  // namespace trekvoz
