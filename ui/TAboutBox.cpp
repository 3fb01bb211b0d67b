#include "ui/TAboutBox.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QScreen>

namespace trekvoz {

namespace {

// Around the panel's lines, and between its groups of lines.
constexpr QMargins kPanelMargins(24, 12, 24, 12);
constexpr int kGroupGap = 12;

}  // namespace

TAboutBox::TAboutBox(QWidget& mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QString::fromUtf8("О программе trekvoz"));

    // The box is as large as its texts in the desktop's font need, and no larger.
    auto* rows = new QVBoxLayout(this);
    rows->setSizeConstraint(QLayout::SetFixedSize);
    rows->addWidget(&Panel1);
    rows->addWidget(&OKButton, 0, Qt::AlignHCenter);

    Panel1.setObjectName(QStringLiteral("Panel1"));
    Panel1.setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1.setLineWidth(2);
    auto* lines = new QVBoxLayout(&Panel1);
    lines->setContentsMargins(kPanelMargins);

    // The program, who makes it, and its terms: three groups of centred lines.
    struct LabelSpec {
        QLabel& label;
        const char* name;
        const char* text;
        bool startsGroup;
    };
    const LabelSpec labels[] = {
        {Label1, "Label1", "trekvoz", false},
        {Version, "Version", "Версия 1.0", false},
        {Label2, "Label2", "Разработчики trekvoz", true},
        // The contact line, empty until the project has an address of its own.
        {Label3, "Label3", "", false},
        {Label4, "Label4", "Лицензия:", true},
        {Label5, "Label5", "GNU GPL версии 3 или более поздней", false},
    };
    for (const LabelSpec& spec : labels) {
        if (spec.startsGroup) lines->addSpacing(kGroupGap);
        spec.label.setObjectName(QString::fromLatin1(spec.name));
        spec.label.setTextFormat(Qt::PlainText);
        spec.label.setText(QString::fromUtf8(spec.text));
        lines->addWidget(&spec.label, 0, Qt::AlignHCenter);
    }

    OKButton.setObjectName(QStringLiteral("OKButton"));
    OKButton.setText(QStringLiteral("OK"));
    OKButton.setDefault(true);
    connect(&OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick() {
    hide();
    // Without this the main window would stay disabled and refuse to close.
    mainWindow_.setEnabled(true);
}

// Escape would reject the dialog; this box has no cancel button.
void TAboutBox::reject() {}

void TAboutBox::showEvent(QShowEvent* event) {
    // At the centre of the screen, in the size its texts need now.
    adjustSize();
    if (const QScreen* shownOn = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shownOn->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

// QDialog's own handler goes through reject(), which does nothing here, so the box would stay
// open.
void TAboutBox::closeEvent(QCloseEvent* event) {
    event->accept();
    OKButtonClick();
}

}  // namespace trekvoz
