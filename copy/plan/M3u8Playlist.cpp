#include "copy/plan/M3u8Playlist.h"

#include "copy/plan/PlayerPlaylist.h"
#include "copy/plan/Windows1251Spelling.h"
#include "platform/text/Windows1251.h"

namespace trekvoz {

namespace {

// The path as an M3U line: never one that starts a comment.
std::string M3uLine(const ListedFile& file, const PlaylistPaths& paths) {
    std::string path = ListedPath(file, paths);
    if (path.starts_with('#'))
        path.insert(0, paths.style == PathStyle::FromPlaylist ? "./" : ".\\");
    return path;
}

}  // namespace

std::string ExtendedM3uContent(const std::vector<ListedFile>& files, const PlaylistPaths& paths,
                               M3uEncoding encoding) {
    const bool windows = encoding == M3uEncoding::Windows1251;
    const std::string_view end = windows ? "\r\n" : "\n";
    std::string text = "#EXTM3U";
    text += end;
    for (const ListedFile& file : files) {
        const std::string title = ListedTitle(file);
        text.append("#EXTINF:").append(ListedSeconds(file)).append(",");
        text.append(windows ? Windows1251Spelling(title) : title).append(end);
        text.append(M3uLine(file, paths)).append(end);
    }
    return windows ? platform::EncodeWindows1251(text) : text;
}

std::string M3u8PlaylistContent(const std::vector<ListedFile>& files) {
    return ExtendedM3uContent(files, {}, M3uEncoding::Utf8);
}

CardPlaylist M3u8Playlist(std::string_view baseName) {
    return {std::string(baseName) + ".m3u8", {}, M3u8PlaylistContent, kPlayerPlaylistTitle};
}

}  // namespace trekvoz
