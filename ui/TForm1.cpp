#include "ui/TForm1.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <algorithm>
#include <span>

#include "ui/TAboutBox.h"

namespace trekvoz {

namespace {

// Space a label keeps free before the control to its right.
constexpr int kLabelGap = 8;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void Place(QWidget& control, QWidget& parent, int left, int top, int width, int height) {
    control.setParent(&parent);
    control.setGeometry(left, top, width, height);
}

void PlaceButton(QPushButton& button, QWidget& parent, const char* text, int left, int top,
                 int width, int height) {
    Place(button, parent, left, top, width, height);
    button.setText(Text(text));
    button.setAutoDefault(false);
}

// A check box keeps its place and is widened where the font needs more room for its text
// than the designed width gives.
void PlaceCheckBox(QCheckBox& box, QWidget& parent, const char* text, bool checked, int left,
                   int top, int width, int height) {
    box.setParent(&parent);
    box.setText(Text(text));
    box.setChecked(checked);
    box.setGeometry(left, top, std::max(width, box.sizeHint().width()), height);
}

// Each control's object name, the one its member has.
void NameControls(std::span<const std::pair<QWidget*, const char*>> controls) {
    for (const auto& [control, name] : controls) control->setObjectName(QString::fromLatin1(name));
}

// Labels size themselves to their text, up to the control (or window edge) at `rightEdge`.
void PlaceLabel(platform::ElidedLabel& label, QWidget& parent, int left, int top, int rightEdge) {
    label.setParent(&parent);
    label.move(left, top);
    label.SetMaxWidth(rightEdge - left - kLabelGap);
}

}  // namespace

TForm1::TForm1(platform::Dialogs& dialogs, platform::FolderMemory& folders,
               platform::NumberFormat numbers)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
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
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    setFont(font);
    move(132, 140);
    // Taller than the designed 503 by the row of the M3U8 option below Label6, the row of the
    // deletion option below that, the row of the conversion below it, and the progress area
    // with «Извлечь карту» under its report; nothing above them moves.
    setFixedSize(673, 760);

    PlaceButton(Button1, *this, "Открыть плейлист", 13, 13, 118, 27);
    PlaceCheckBox(CheckBox3, *this, "Работать только с mp3", true, 139, 24, 198, 17);
    PlaceButton(Button2, *this, "Очистить список", 536, 13, 118, 27);
    PlaceLabel(Label1, *this, 139, 4, Button2.x());
    Place(StringGrid1, *this, 8, 48, 655, 237);
    StringGrid1.setColumnWidth(0, 29);
    StringGrid1.setColumnWidth(1, 525);
    StringGrid1.setColumnWidth(2, 75);
    StringGrid1.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1.setAccessibleName(Text("Список файлов"));
    PlaceButton(Button4, *this, "Добавить файл в список", 486, 288, 169, 27);
    // What a run would write shares the total's row.
    PlaceLabel(ToWriteLabel, *this, 260, 296, Button4.x());
    PlaceLabel(Label2, *this, 16, 296, ToWriteLabel.x());
    PlaceButton(Button3, *this, "Удалить файл из списка", 486, 320, 169, 27);
    PlaceButton(Button5, *this, "Выберите папку назначения", 13, 320, 169, 27);
    PlaceLabel(Label3, *this, 16, 352, width());
    PlaceLabel(Label5, *this, 195, 352, width());
    PlaceLabel(Label4, *this, 16, 370, width());
    PlaceButton(Button6, *this, "Копировать", 13, 392, 169, 27);
    PlaceButton(Button7, *this, "О программе ...", 488, 392, 169, 27);
    PlaceCheckBox(CheckBox1, *this, "Создать плейлист для Siemens SL45(i) (*.mpl)", true, 16, 432,
                  265, 17);
    PlaceCheckBox(CheckBox4, *this, "Перевести все названия в транслит", true, 322, 432, 277, 14);
    CheckBox4.setToolTip(Text("Например: Тилибомова Жара.mp3 -> Tilibomova_Zhara.mp3"));
    PlaceCheckBox(CheckBox2, *this, "Создать папку с именем плейлиста", false, 16, 456, 241, 17);
    PlaceCheckBox(CheckBox5, *this, "Озаглавить группу файлов именем плейлиста", true, 322, 456,
                  296, 14);
    CheckBox5.setToolTip(Text("Например: Пырк.m3u -> Пырк Бомбардировщики.mp3"));
    PlaceLabel(Label6, *this, 16, 480, width());
    PlaceCheckBox(WriteM3u8Box, *this, "Создать плейлист M3U8 для плеера", false, 16, 500, 300, 17);
    PlaceCheckBox(CheckOnCardBox, *this, "Проверять файлы на карте после записи",
                  folders_.CheckOnCard(), 322, 500, 300, 17);
    // Off at every start: deleting is asked for each time anew.
    PlaceCheckBox(DeleteRemovedBox, *this, "Удалить с карты песни, которых нет в плейлисте", false,
                  16, 524, 330, 17);
    PlaceCheckBox(ConvertToMp3Box, *this, "Преобразовать в MP3 то, что плеер не играет",
                  folders_.ConvertToMp3(), 16, 548, 300, 17);
    Place(Mp3QualityBox, *this, 420, 546, 100, 21);
    for (const int kbps : convert::kQualities)
        Mp3QualityBox.addItem(QString::number(kbps) + Text(" кбит/с"), kbps);
    Mp3QualityBox.setCurrentIndex(
        Mp3QualityBox.findData(folders_.Mp3Quality(convert::kQualities, convert::kDefaultQuality)));
    Mp3QualityBox.setAccessibleName(Text("Качество MP3"));
    PlaceLabel(Mp3QualityLabel, *this, 322, 550, Mp3QualityBox.x());
    Mp3QualityLabel.SetCaption(Text("Качество MP3"));
    Mp3QualityLabel.setBuddy(&Mp3QualityBox);
    Mp3QualityLabel.setEnabled(ConvertToMp3Box.isChecked());
    Mp3QualityBox.setEnabled(ConvertToMp3Box.isChecked());
    // The progress area below everything else.
    Place(ProgressArea, *this, 0, 572, width(), height() - 572);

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
        {&WriteM3u8Box, "WriteM3u8Box"},       {&CheckOnCardBox, "CheckOnCardBox"},
        {&ToWriteLabel, "ToWriteLabel"},       {&DeleteRemovedBox, "DeleteRemovedBox"},
        {&ConvertToMp3Box, "ConvertToMp3Box"}, {&Mp3QualityLabel, "Mp3QualityLabel"},
        {&Mp3QualityBox, "Mp3QualityBox"},
    };
    NameControls(designedNames);
    NameControls(addedNames);

    std::vector<QWidget*> tabOrder = DesignedControls();
    tabOrder.push_back(&ProgressArea.StopButton());
    tabOrder.push_back(&cardRemoval_.Button());
    tabOrder.push_back(&ProgressArea.Report());
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) setTabOrder(tabOrder[i], tabOrder[i + 1]);

    // The About box disables the window; its labels must stay readable.
    for (platform::ElidedLabel* label :
         {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &ToWriteLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Disabled, QPalette::WindowText,
                         palette.color(QPalette::Active, QPalette::WindowText));
        label->setPalette(palette);
    }
}

std::vector<QWidget*> TForm1::DesignedControls() {
    return {&Button1,          &StringGrid1,     &Button2,      &Button3,      &Button4,
            &Button5,          &CheckBox1,       &Button6,      &CheckBox2,    &CheckBox3,
            &CheckBox4,        &CheckBox5,       &Button7,      &WriteM3u8Box, &CheckOnCardBox,
            &DeleteRemovedBox, &ConvertToMp3Box, &Mp3QualityBox};
}

void TForm1::ConnectHandlers() {
    // A run's report stays until the next action.
    for (QPushButton* button :
         {&Button1, &Button2, &Button3, &Button4, &Button5, &Button6, &Button7})
        connect(button, &QPushButton::clicked, &ProgressArea, &CopyProgressArea::Clear);
    for (QCheckBox* box : {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5,
                           &WriteM3u8Box, &CheckOnCardBox, &DeleteRemovedBox, &ConvertToMp3Box})
        connect(box, &QCheckBox::toggled, &ProgressArea, &CopyProgressArea::Clear);
    connect(&Mp3QualityBox, &QComboBox::currentIndexChanged, &ProgressArea,
            &CopyProgressArea::Clear);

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
    // Kept from one start to the next, as the user left it.
    connect(&CheckOnCardBox, &QCheckBox::toggled, this,
            [this](bool check) { folders_.RememberCheckOnCard(check); });
    // The space the deletions free counts only while it is checked.
    connect(&DeleteRemovedBox, &QCheckBox::toggled, this, [this] { ApplyCopyEnableRule(); });
    connect(&ConvertToMp3Box, &QCheckBox::toggled, this, &TForm1::ConvertToMp3BoxClick);
    connect(&Mp3QualityBox, &QComboBox::currentIndexChanged, this, &TForm1::Mp3QualityBoxChange);
    connect(&StringGrid1, &platform::StringGrid::SelectCell, this, &TForm1::StringGrid1SelectCell);
    connect(&ProgressArea.StopButton(), &QPushButton::clicked, this, &TForm1::StopButtonClick);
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

void TForm1::FitFolderLine(int rightEdge) {
    Label3.SetMaxWidth(rightEdge - Label3.x() - kLabelGap);
}

void TForm1::ShowNoPlaylist() {
    Label1.SetCaption(Text("Плейлист не выбран."));
}

void TForm1::ShowDestinationLine(const QString& folder) {
    Label3.SetCaption(Text("Папка назначения: ") + folder);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A disabled window (the About box up) cannot be closed; one copying asks first.
    if (!isEnabled() || (CopyRunning() && !copyPhase_.MayClose(*run_))) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::Button7Click() {
    setEnabled(false);
    if (aboutBox_ != nullptr) aboutBox_->show();
}

}  // namespace trekvoz
