#include "ui/TAboutBox.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace trekvoz {

namespace {

// Each label centred in the panel, as the design centres its texts, whatever the font makes
// of their widths.
void PlaceLabel(QLabel& label, QWidget& panel, const char* text, int top) {
    label.setParent(&panel);
    label.setText(QString::fromUtf8(text));
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(Qt::AlignHCenter);
    label.adjustSize();
    label.move((panel.width() - label.width()) / 2, top);
}

}  // namespace

TAboutBox::TAboutBox(QWidget& mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QString::fromUtf8("О программе trekvoz"));
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(298, 229);

    Panel1.setParent(this);
    Panel1.setObjectName(QStringLiteral("Panel1"));
    Panel1.setGeometry(8, 8, 281, 177);
    Panel1.setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1.setLineWidth(2);

    struct LabelSpec {
        QLabel& label;
        const char* name;
        const char* text;
        int top;
    };
    const LabelSpec labels[] = {
        {Label1, "Label1", "trekvoz", 16},
        {Version, "Version", "Версия 1.0", 40},
        {Label2, "Label2", "Разработчики trekvoz", 72},
        // The contact line, empty until the project has an address of its own.
        {Label3, "Label3", "", 88},
        {Label4, "Label4", "Лицензия:", 120},
        {Label5, "Label5", "GNU GPL версии 3 или более поздней", 136},
    };
    for (const LabelSpec& spec : labels) {
        PlaceLabel(spec.label, Panel1, spec.text, spec.top);
        spec.label.setObjectName(QString::fromLatin1(spec.name));
    }

    OKButton.setParent(this);
    OKButton.setObjectName(QStringLiteral("OKButton"));
    OKButton.setText(QStringLiteral("OK"));
    OKButton.setGeometry(111, 196, 75, 25);
    OKButton.setDefault(true);
    connect(&OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TAboutBox::OKButtonClick() {
    hide();
    mainWindow_.setEnabled(true);
}

// Escape would reject the dialog; this box has no cancel button.
void TAboutBox::reject() {}

void TAboutBox::closeEvent(QCloseEvent* event) {
    event->accept();
    OKButtonClick();
}

}  // namespace trekvoz
