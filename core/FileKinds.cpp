#include "core/FileKinds.h"

#include <algorithm>

#include "core/playlists/PlaylistFormat.h"
#include "platform/system/PathParts.h"
#include "platform/text/Ascii.h"

namespace trekvoz {

bool IsPlaylistFile(std::string_view path) {
    return playlists::FormatOfExtension(platform::Extension(path)).has_value();
}

bool IsMusicFile(std::string_view path) {
    const std::string_view extension = platform::Extension(path);
    // The extension keeps its dot, which substr(1) drops below; on an empty one that call would
    // throw.
    if (extension.empty()) return false;
    return std::ranges::any_of(kMusicExtensions, [&](std::string_view music) {
        return platform::EqualsIgnoringAsciiCase(extension.substr(1), music);
    });
}

bool FileSelection::TakenWhole() const {
    return (playlist || !musicFiles.empty()) && extraPlaylists.empty() && others.empty();
}

FileSelection SortFiles(const std::vector<std::string>& paths) {
    FileSelection selection;
    for (const std::string& path : paths) {
        // Only the first playlist fills the slot: "a.m3u", "b.mp3", "c.pls" gives a.m3u as the
        // playlist, b.mp3 as music and c.pls as an extra.
        if (IsPlaylistFile(path) && !selection.playlist) {
            selection.playlist = path;
        } else if (IsPlaylistFile(path)) {
            selection.extraPlaylists.push_back(path);
        } else if (IsMusicFile(path)) {
            selection.musicFiles.push_back(path);
        } else {
            selection.others.push_back(path);
        }
    }
    return selection;
}

}  // namespace trekvoz
