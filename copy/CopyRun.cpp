#include "copy/CopyRun.h"

#include "copy/ListedEntries.h"
#include "copy/Naming.h"
#include "copy/SiemensPlaylist.h"
#include "platform/system/FileSystem.h"

namespace trekvoz {

namespace {

// The run up to and including the copy phase; returns at the first stop.
void PrepareAndCopy(ProgramState& state, CopyRunWindow& window, platform::Dialogs& dialogs) {
    std::string& folder = state.DestFolder;
    if (folder.empty()) {
        dialogs.showMessage("Ошибка!");
        return;
    }
    if (folder.back() != '/') folder += '/';

    const std::string baseName = PlaylistBaseName(state.PlaylistFile, window.TranslitChecked());
    if (window.MakeSubfolderChecked()) {
        // An empty base name names the destination itself, which exists: that stops too.
        if (platform::DirectoryExists(folder + baseName)) {
            dialogs.showMessage("Директория с таким именем уже существует.");
            window.UncheckMakeSubfolder();
            return;
        }
        // Not checked: should it fail, every file written into it fails and says so.
        (void)platform::CreateDir(folder + baseName);
        folder += baseName + "/";
    }
    const std::string prefix = NamePrefix(baseName);
    const NamingOptions naming{.translit = window.TranslitChecked(),
                               .prefixed = window.PrefixChecked()};

    if (window.WriteMplChecked() && !WriteSiemensPlaylist(state.tracks(), state.OnlyMp3, folder,
                                                          baseName, prefix, naming, dialogs))
        return;

    window.BeginCopyPhase();
    ForEachListedEntry(
        state.tracks(), state.OnlyMp3, [&](const std::string& source, const std::string& name) {
            window.ShowCopying(source);
            if (!window.CopyOneFile(source, folder + TargetName(name, prefix, naming)))
                dialogs.messageBox("Произошла ошибка при копировании файла " + source);
        });
    window.EndCopyPhase();
}

}  // namespace

void RunCopy(ProgramState& state, CopyRunWindow& window, platform::Dialogs& dialogs) {
    const std::string saved = state.DestFolder;
    PrepareAndCopy(state, window, dialogs);
    // Last of all, after "Очистить список" emptied it. A stopped run gets it back as well,
    // so the next run neither starts inside the sub-folder nor nests another one there.
    state.DestFolder = saved;
}

}  // namespace trekvoz
