#include "copy/SiemensPlaylist.h"

#include "copy/ListedEntries.h"
#include "platform/system/FileCopy.h"
#include "platform/system/Windows1251.h"

namespace trekvoz {

bool WriteSiemensPlaylist(TrackList& tracks, bool onlyMp3, const std::string& folder,
                          const std::string& baseName, const std::string& prefix,
                          NamingOptions naming, platform::Dialogs& dialogs) {
    const std::string path = folder + baseName + ".mpl";
    std::string lines;
    ForEachListedEntry(tracks, onlyMp3, [&](const std::string&, const std::string& name) {
        lines += TargetName(name, prefix, naming);
        lines += "\r\n";
    });
    // The whole file is written and flushed before it takes the name, so a full card or a
    // failed close is reported like a file that could not be created, and leaves nothing.
    if (platform::WriteFileReplacing(path, platform::EncodeWindows1251(lines))) return true;
    dialogs.messageBox("Ошибка. Неудаётся создать файл " + path + ".");
    return false;
}

}  // namespace trekvoz
