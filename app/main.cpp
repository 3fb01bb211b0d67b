#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTranslator>
#include <cstdio>
#include <iostream>

#include "app/CommandLine.h"
#include "app/QtTexts.h"
#include "app/StartFiles.h"
#include "app/SystemNumberFormat.h"
#include "platform/gui/QtDialogs.h"
#include "platform/system/FolderMemory.h"
#include "ui/PlayerDialog.h"
#include "ui/TAboutBox.h"
#include "ui/TForm1.h"

namespace {

// Every size of the icon, so the desktop picks a sharp one at any scale.
QIcon WindowIcon() {
    QIcon icon;
    for (const QFileInfo& png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
        icon.addFile(png.filePath());
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("trekvoz"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TREKVOZ_VERSION));
    // Qt's texts are Russian like the program's, whatever the locale.
    QTranslator qtRussian;
    std::vector<std::string> startFiles;
    {
        // The command line is read before any display is needed, so that --help, --version
        // and a mistake are answered without one.
        const QCoreApplication commandLine(argc, argv);
        if (!trekvoz::LoadQtRussianTexts(qtRussian))
            std::fputs("trekvoz: русские тексты Qt не установлены (пакет qt6-translations-l10n)\n",
                       stderr);
        QCoreApplication::installTranslator(&qtRussian);
        const trekvoz::CommandLineAnswer answer =
            trekvoz::ReadCommandLine(QCoreApplication::arguments());
        std::fputs(answer.output.c_str(), stdout);
        std::fputs(answer.errors.c_str(), stderr);
        if (answer.exitStatus) return *answer.exitStatus;
        startFiles = answer.files;
    }

    QApplication app(argc, argv);
    QApplication::installTranslator(&qtRussian);
    QApplication::setWindowIcon(WindowIcon());
    // Lets a Wayland desktop match the window to its desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.trekvoz"));

    trekvoz::platform::QtDialogs dialogs;
    trekvoz::platform::FolderMemory folders = trekvoz::platform::FolderMemory::OfThisUser();
    if (!folders.setAside().empty())
        std::fprintf(stderr,
                     "trekvoz: %s — не обычный файл; он оставлен как есть, настройки по "
                     "умолчанию и не сохраняются\n",
                     folders.setAside().c_str());
    trekvoz::ModalPlayerDialog playerDialog;
    trekvoz::TForm1 form1(dialogs, playerDialog, folders, trekvoz::SystemNumberFormat());
    dialogs.SetOwner(&form1);
    playerDialog.SetOwner(&form1);
    trekvoz::TAboutBox aboutBox(form1);
    form1.SetAboutBox(aboutBox);

    trekvoz::OpenStartFiles(form1, startFiles, std::cerr);
    form1.show();
    return QApplication::exec();
}
