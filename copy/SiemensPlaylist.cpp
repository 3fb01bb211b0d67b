#include "copy/SiemensPlaylist.h"

#include "copy/CopyMessages.h"
#include "platform/system/Windows1251.h"

namespace trekvoz {

std::string SiemensPlaylistContent(const std::vector<std::string>& names) {
    std::string lines;
    for (const std::string& name : names) lines += name + "\r\n";
    return platform::EncodeWindows1251(lines);
}

CardPlaylist SiemensPlaylist(std::string_view baseName) {
    CardPlaylist playlist;
    playlist.name = std::string(baseName) + ".mpl";
    playlist.content = SiemensPlaylistContent;
    return playlist;
}

bool WriteSiemensPlaylist(const CardPlaylist& playlist, const std::vector<std::string>& names,
                          platform::CardWriter& writer, platform::Dialogs& dialogs) {
    const platform::CopyResult written = writer.Write(playlist.path, playlist.content(names));
    if (written.ok()) return true;
    dialogs.messageBox(CreateFailureMessage(playlist.path, written.error()));
    return false;
}

}  // namespace trekvoz
