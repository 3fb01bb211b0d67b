#include "copy/M3u8Playlist.h"

#include <algorithm>

#include "platform/system/PathParts.h"

namespace trekvoz {

namespace {

std::string TitleOf(const ListedFile& file) {
    if (file.title.empty()) return std::string(platform::WithoutExtension(file.name));
    // A line break would end the directive and make the rest of the title a file line.
    std::string title = file.title;
    std::replace_if(
        title.begin(), title.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return title;
}

}  // namespace

std::string M3u8PlaylistContent(const std::vector<ListedFile>& files) {
    std::string text = "#EXTM3U\n";
    for (const ListedFile& file : files) {
        const std::string seconds = file.lengthSeconds ? std::to_string(*file.lengthSeconds) : "-1";
        text += "#EXTINF:" + seconds + "," + TitleOf(file) + "\n" + file.name + "\n";
    }
    return text;
}

CardPlaylist M3u8Playlist(std::string_view baseName) {
    return {std::string(baseName) + ".m3u8", {}, M3u8PlaylistContent, "Плейлист для плеера"};
}

}  // namespace trekvoz
