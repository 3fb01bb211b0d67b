#include "core/FileKinds.h"

#include <algorithm>

#include "core/playlists/PlaylistFormat.h"
#include "platform/system/PathParts.h"

namespace trekvoz {

std::string LowerCaseExtension(std::string_view path) {
    const std::string_view withDot = platform::Extension(path);
    std::string extension(withDot.empty() ? withDot : withDot.substr(1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

bool IsPlaylistFile(std::string_view path) {
    return playlists::FormatOfExtension(platform::Extension(path)).has_value();
}

bool IsMusicFile(std::string_view path) {
    const std::string extension = LowerCaseExtension(path);
    return std::find(kMusicExtensions.begin(), kMusicExtensions.end(), extension) !=
           kMusicExtensions.end();
}

bool FileSelection::TakenWhole() const {
    return (playlist || !musicFiles.empty()) && extraPlaylists.empty() && others.empty();
}

FileSelection SortFiles(const std::vector<std::string>& paths) {
    FileSelection selection;
    for (const std::string& path : paths) {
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
