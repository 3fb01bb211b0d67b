#include "copy/plan/SiemensPlaylist.h"

#include "platform/text/Windows1251.h"

namespace trekvoz {

std::string SiemensPlaylistContent(const std::vector<ListedFile>& files) {
    std::string lines;
    for (const ListedFile& file : files) lines += file.name + "\r\n";
    return platform::EncodeWindows1251(lines);
}

CardPlaylist SiemensPlaylist(std::string_view baseName) {
    CardPlaylist playlist{
        std::string(baseName) + ".mpl", {}, SiemensPlaylistContent, "Плейлист для Siemens SL45(i)"};
    playlist.namesAlone = true;
    return playlist;
}

}  // namespace trekvoz
