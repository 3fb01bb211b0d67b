#include <QApplication>
#include <QIcon>

#include "platform/gui/QtDialogs.h"
#include "platform/system/FolderMemory.h"
#include "platform/system/SizeText.h"
#include "ui/TAboutBox.h"
#include "ui/TForm1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trekvoz"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/trekvoz.png")));

    trekvoz::platform::QtDialogs dialogs;
    trekvoz::platform::FolderMemory folders = trekvoz::platform::FolderMemory::OfThisUser();
    trekvoz::TForm1 form1(dialogs, folders, trekvoz::platform::SystemDecimalSeparator());
    dialogs.SetOwner(&form1);
    trekvoz::TAboutBox aboutBox(form1);
    form1.SetAboutBox(aboutBox);

    form1.show();
    return QApplication::exec();
}
