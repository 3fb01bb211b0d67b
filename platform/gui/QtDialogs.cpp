#include "platform/gui/QtDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace trekvoz::platform {

namespace {

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

void ShowOkBox(QWidget* owner, const std::string& text, const std::string& informative = {}) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("trekvoz"), Utf8(text), QMessageBox::Ok,
                    owner);
    if (!informative.empty()) box.setInformativeText(Utf8(informative));
    box.exec();
}

}  // namespace

// A box captioned "trekvoz" with two answers and, unless `detail` is empty, details: true for
// `yes`. It is the open question until it closes.
bool QtDialogs::Ask(const std::string& text, const std::string& detail, const std::string& yes,
                    const std::string& no, OnEnter onEnter) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("trekvoz"), Utf8(text),
                    QMessageBox::NoButton, owner_);
    QPushButton* const yesButton = box.addButton(Utf8(yes), QMessageBox::AcceptRole);
    QPushButton* const noButton = box.addButton(Utf8(no), QMessageBox::RejectRole);
    if (!detail.empty()) box.setDetailedText(Utf8(detail));
    box.setDefaultButton(onEnter == OnEnter::Yes ? yesButton : noButton);
    box.setEscapeButton(noButton);
    const QPointer<QMessageBox> outer = std::exchange(openQuestion_, &box);
    box.exec();
    openQuestion_ = outer;
    return box.clickedButton() == yesButton;
}

QString ToQtNameFilter(const std::string& filter) {
    // "Desc1|*.a;*.b|Desc2|*.c": descriptions and pattern lists take turns.
    const QStringList parts = Utf8(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Steps over pairs: "Images|*.jpg;*.PNG" gives "Images (*.jpg *.JPG *.PNG)", where the second
    // pattern is in capitals already and isn't doubled.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        // A description with no list after it gets an empty one rather than a read past the end.
        const QStringList patterns =
            (i + 1 < parts.size() ? parts[i + 1] : QString()).split(QLatin1Char(';'));
        QStringList bothCases;
        for (const QString& pattern : patterns) {
            bothCases << pattern;
            if (pattern.toUpper() != pattern) bothCases << pattern.toUpper();
        }
        filters << parts[i] + QStringLiteral(" (") + bothCases.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> QtDialogs::openFile(const std::string& filter,
                                               const std::string& startFolder) {
    const QString path =
        QFileDialog::getOpenFileName(owner_, QString(), Utf8(startFolder), ToQtNameFilter(filter));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

std::vector<std::string> QtDialogs::openFiles(const std::string& filter,
                                              const std::string& startFolder) {
    const QStringList paths =
        QFileDialog::getOpenFileNames(owner_, QString(), Utf8(startFolder), ToQtNameFilter(filter));
    std::vector<std::string> chosen;
    chosen.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) chosen.push_back(path.toStdString());
    return chosen;
}

std::optional<std::string> QtDialogs::selectDirectory(const std::string& title,
                                                      const std::string& startFolder) {
    const QString path = QFileDialog::getExistingDirectory(owner_, Utf8(title), Utf8(startFolder));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

void QtDialogs::showMessage(const std::string& text, const std::string& informative) {
    ShowOkBox(owner_, text, informative);
}

void QtDialogs::messageBox(const std::string& text) {
    ShowOkBox(owner_, text);
}

bool QtDialogs::question(const std::string& text, const std::string& yes, const std::string& no) {
    // The answer that changes nothing is the one Enter and Escape give.
    return Ask(text, {}, yes, no, OnEnter::No);
}

void QtDialogs::withdrawQuestion() {
    if (openQuestion_) openQuestion_->reject();
}

bool QtDialogs::confirm(const std::string& text, const std::string& detail, const std::string& yes,
                        const std::string& no) {
    return Ask(text, detail, yes, no, OnEnter::Yes);
}

}  // namespace trekvoz::platform
