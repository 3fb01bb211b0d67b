#include "platform/gui/QtDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace trekvoz::platform {

namespace {

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

void ShowOkBox(QWidget* owner, const QString& caption, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, Utf8(text), QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace

QString ToQtNameFilter(const std::string& filter) {
    const QString vcl = Utf8(filter);
    const qsizetype bar = vcl.indexOf(QLatin1Char('|'));
    const QString description = bar < 0 ? vcl : vcl.left(bar);
    const QStringList patterns = (bar < 0 ? QString() : vcl.mid(bar + 1)).split(QLatin1Char(';'));
    QStringList bothCases;
    for (const QString& pattern : patterns) {
        bothCases << pattern;
        if (pattern.toUpper() != pattern) bothCases << pattern.toUpper();
    }
    return description + QStringLiteral(" (") + bothCases.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<std::string> QtDialogs::openFile(const std::string& filter,
                                               const std::string& startFolder) {
    const QString path =
        QFileDialog::getOpenFileName(owner_, QString(), Utf8(startFolder), ToQtNameFilter(filter));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> QtDialogs::selectDirectory(const std::string& title,
                                                      const std::string& startFolder) {
    const QString path = QFileDialog::getExistingDirectory(owner_, Utf8(title), Utf8(startFolder));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

void QtDialogs::showMessage(const std::string& text) {
    ShowOkBox(owner_, QStringLiteral("trekvoz"), text);
}

void QtDialogs::messageBox(const std::string& text) {
    ShowOkBox(owner_, QStringLiteral("trekvoz"), text);
}

bool QtDialogs::question(const std::string& text, const std::string& yes, const std::string& no) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("trekvoz"), Utf8(text),
                    QMessageBox::NoButton, owner_);
    const QPushButton* const yesButton = box.addButton(Utf8(yes), QMessageBox::AcceptRole);
    // The answer that changes nothing is the one Enter and Escape give.
    QPushButton* const noButton = box.addButton(Utf8(no), QMessageBox::RejectRole);
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    box.exec();
    return box.clickedButton() == yesButton;
}

}  // namespace trekvoz::platform
