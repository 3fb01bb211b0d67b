// Opens a playlist and a destination folder in the real main window, as a user would with
// the two buttons, and saves the window's picture. Used for the screenshot in README.md.
// Usage: trekvoz_readme_screenshot PLAYLIST DESTINATION OUTPUT.png
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <optional>
#include <string>

#include "app/SystemNumberFormat.h"
#include "platform/system/Dialogs.h"
#include "ui/PlayerDialog.h"
#include "ui/TAboutBox.h"
#include "ui/TForm1.h"

namespace {

// Answers the two choosers with the given paths; any message is a failure.
class AnsweringDialogs final : public trekvoz::platform::Dialogs {
  public:
    AnsweringDialogs(std::string playlist, std::string folder)
        : playlist_(std::move(playlist)), folder_(std::move(folder)) {}

    std::optional<std::string> openFile(const std::string&, const std::string&) override {
        return playlist_;
    }
    std::optional<std::string> selectDirectory(const std::string&, const std::string&) override {
        return folder_;
    }
    void showMessage(const std::string& text, const std::string&) override { Fail(text); }
    void messageBox(const std::string& text) override { Fail(text); }
    bool question(const std::string& text, const std::string&, const std::string&) override {
        Fail(text);
        return false;
    }
    bool confirm(const std::string& text, const std::string&, const std::string&,
                 const std::string&) override {
        Fail(text);
        return false;
    }

    bool failed() const { return failed_; }

  private:
    // Only notes the failure, since the window's own code is waiting for its answer; main asks
    // failed() once events are processed and then saves no picture.
    void Fail(const std::string& text) {
        std::fprintf(stderr, "unexpected message: %s\n", text.c_str());
        failed_ = true;
    }

    std::string playlist_;
    std::string folder_;
    bool failed_ = false;
};

// Takes the first button whose text equals the caption exactly, so a renamed button makes this
// false instead of giving a picture with a step left out.
bool Click(QWidget& window, const QString& caption) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == caption) {
            button->click();
            return true;
        }
    }
    std::fprintf(stderr, "no button \"%s\"\n", caption.toUtf8().constData());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PLAYLIST DESTINATION OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trekvoz"));

    AnsweringDialogs dialogs(argv[1], argv[2]);
    trekvoz::platform::FolderMemory keepsNothing({}, {});
    trekvoz::ModalPlayerDialog playerDialog;  // never opened
    trekvoz::TForm1 form1(dialogs, playerDialog, keepsNothing, trekvoz::SystemNumberFormat());
    trekvoz::TAboutBox aboutBox(form1);
    form1.SetAboutBox(aboutBox);
    form1.show();

    if (!Click(form1, QStringLiteral("Открыть плейлист")) ||
        !Click(form1, QStringLiteral("Выберите папку назначения")))
        return 1;
    QApplication::processEvents();
    if (dialogs.failed()) return 1;
    if (!form1.grab().save(QString::fromUtf8(argv[3]))) {
        std::fprintf(stderr, "could not write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
