#include "bench/WindowCopy.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <chrono>

#include "app/SystemNumberFormat.h"
#include "bench/BenchSupport.h"
#include "copy/plan/CardNames.h"
#include "copy/plan/Naming.h"
#include "platform/gui/ElidedLabel.h"
#include "ui/PlayerDialog.h"
#include "ui/TForm1.h"

namespace trekvoz::bench {
namespace {

namespace fs = std::filesystem;

template <typename Control>
Control& Find(const TForm1& form, const char* name) {
    auto* const found = form.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) Fail(std::string("the window has no ") + name);
    return *found;
}

}  // namespace

// A few minutes are far more than a bench's songs take.
void WaitForThePlan(const TForm1& form) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    auto& copy = Find<QPushButton>(form, "Button6");
    auto& toWrite = Find<platform::ElidedLabel>(form, "ToWriteLabel");
    while (form.Planning() || toWrite.Caption().endsWith(QStringLiteral("оценка…"))) {
        if (std::chrono::steady_clock::now() > until) Fail("the plan never came");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (!copy.isEnabled()) Fail("\"Копировать\" stays disabled");
}

WindowRun CopyWithWindow(const std::string& playlist, const std::vector<fs::path>& sources,
                         const fs::path& destination, const WindowChoices& choices) {
    fs::create_directory(destination);
    BenchDialogs dialogs;
    dialogs.openFileAnswer = playlist;
    dialogs.directoryAnswer = destination.string();
    platform::FolderMemory keepsNothing({}, {});
    ModalPlayerDialog playerDialog;  // never opened
    TForm1 form(dialogs, playerDialog, keepsNothing, SystemNumberFormat());
    form.show();
    QCoreApplication::processEvents();
    const auto checked = [&](const char* name) { return Find<QCheckBox>(form, name).isChecked(); };
    Find<QCheckBox>(form, "CheckOnCardBox").setChecked(choices.readBack);
    if (choices.convertKbps) {
        Find<QCheckBox>(form, "CheckBox3").setChecked(false);
        Find<QCheckBox>(form, "ConvertToMp3Box").click();
        auto& quality = Find<QComboBox>(form, "Mp3QualityBox");
        quality.setCurrentIndex(quality.findData(*choices.convertKbps));
        if (quality.currentData().toInt() != *choices.convertKbps) Fail("no such MP3 quality");
    }
    Find<QPushButton>(form, "Button1").click();
    Find<QPushButton>(form, "Button5").click();
    WaitForThePlan(form);

    const NamingOptions naming{.translit = checked("CheckBox4"), .prefixed = checked("CheckBox5")};
    const std::string baseName = PlaylistBaseName(playlist, naming.translit);
    const std::string prefix = NamePrefix(baseName);
    const fs::path folder = checked("CheckBox2") ? destination / baseName : destination;
    WindowRun run;
    for (const fs::path& source : sources) {
        const fs::path name =
            choices.convertKbps ? fs::path(source.stem()).concat(".mp3") : source.filename();
        run.expected.push_back(folder / CardSafeName(TargetName(name.string(), prefix, naming)));
    }
    run.seconds = SecondsOf([&] {
        Find<QPushButton>(form, "Button6").click();
        while (form.CopyRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    run.messages = dialogs.messages;
    return run;
}

}  // namespace trekvoz::bench
