#include "copy/plan/ListedFileText.h"

#include <algorithm>

#include "platform/system/PathParts.h"

namespace trekvoz {

namespace {

std::string_view WithoutSlashes(std::string_view path) {
    while (path.starts_with('/')) path.remove_prefix(1);
    while (path.ends_with('/')) path.remove_suffix(1);
    return path;
}

void Join(std::string& path, std::string_view part, char separator) {
    if (part.empty()) return;
    if (!path.empty() && path.back() != separator) path += separator;
    path += part;
}

}  // namespace

std::string FolderBelowRoot(std::string_view folder, std::string_view root) {
    root = WithoutSlashes(root);
    folder = WithoutSlashes(folder);
    const bool below = folder.starts_with(root) &&
                       (folder.size() == root.size() || folder[root.size()] == '/' || root.empty());
    if (below) folder.remove_prefix(root.size());
    return std::string(WithoutSlashes(folder));
}

std::string ListedPath(const ListedFile& file, const PlaylistPaths& paths) {
    if (paths.style == PathStyle::FromPlaylist) {
        std::string path = file.folder;
        Join(path, file.name, '/');
        return path;
    }
    std::string path;
    if (paths.style == PathStyle::FromRootBackslash) path = "\\" + paths.folderBelowRoot;
    Join(path, file.folder, '\\');
    Join(path, file.name, '\\');
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string ListedTitle(const ListedFile& file) {
    if (file.title.empty()) return std::string(platform::WithoutExtension(file.name));
    std::string title = file.title;
    std::replace_if(
        title.begin(), title.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return title;
}

std::string ListedSeconds(const ListedFile& file) {
    return file.lengthSeconds ? std::to_string(*file.lengthSeconds) : "-1";
}

}  // namespace trekvoz
