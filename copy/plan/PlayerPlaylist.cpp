#include "copy/plan/PlayerPlaylist.h"

#include <string>
#include <utility>
#include <vector>

#include "copy/plan/M3u8Playlist.h"
#include "copy/plan/PlsPlaylist.h"
#include "copy/plan/WplPlaylist.h"

namespace trekvoz {

namespace {

PlaylistContent ContentOf(PlayerPlaylistFormat format, const PlaylistPaths& paths,
                          std::string title) {
    using Files = std::vector<ListedFile>;
    switch (format) {
        case PlayerPlaylistFormat::M3u8:
            return [paths](const Files& files) {
                return ExtendedM3uContent(files, paths, M3uEncoding::Utf8);
            };
        case PlayerPlaylistFormat::M3u:
            return [paths](const Files& files) {
                return ExtendedM3uContent(files, paths, M3uEncoding::Windows1251);
            };
        case PlayerPlaylistFormat::Pls:
            return [paths](const Files& files) { return PlsPlaylistContent(files, paths); };
        case PlayerPlaylistFormat::Wpl:
            break;
    }
    return [paths, title = std::move(title)](const Files& files) {
        return WplPlaylistContent(files, paths, title);
    };
}

}  // namespace

std::string_view PlaylistExtension(PlayerPlaylistFormat format) {
    switch (format) {
        case PlayerPlaylistFormat::M3u8:
            return ".m3u8";
        case PlayerPlaylistFormat::M3u:
            return ".m3u";
        case PlayerPlaylistFormat::Pls:
            return ".pls";
        case PlayerPlaylistFormat::Wpl:
            break;
    }
    return ".wpl";
}

CardPlaylist PlayerPlaylist(std::string_view baseName, PlayerPlaylistFormat format,
                            const PlaylistPaths& paths) {
    std::string name = std::string(baseName).append(PlaylistExtension(format));
    return {
        std::move(name), {}, ContentOf(format, paths, std::string(baseName)), kPlayerPlaylistTitle};
}

}  // namespace trekvoz
