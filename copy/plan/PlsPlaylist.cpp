#include "copy/plan/PlsPlaylist.h"

namespace trekvoz {

std::string PlsPlaylistContent(const std::vector<ListedFile>& files, const PlaylistPaths& paths) {
    std::string text = "[playlist]\r\n";
    for (std::size_t index = 0; index < files.size(); ++index) {
        const ListedFile& file = files[index];
        const std::string number = std::to_string(index + 1);
        text.append("File")
            .append(number)
            .append("=")
            .append(ListedPath(file, paths))
            .append("\r\n");
        text.append("Title").append(number).append("=").append(ListedTitle(file)).append("\r\n");
        text.append("Length").append(number).append("=").append(ListedSeconds(file)).append("\r\n");
    }
    text.append("NumberOfEntries=").append(std::to_string(files.size())).append("\r\n");
    return text.append("Version=2\r\n");
}

}  // namespace trekvoz
