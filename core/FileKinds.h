#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz {

// Extensions, in small letters and without the dot, of the music files the program offers to
// add. A file's kind is told by its extension in any letter case; the playlists are those
// the reader takes (playlists::kPlaylistKinds).
inline constexpr std::array<std::string_view, 10> kMusicExtensions = {
    "mp3", "wav", "wma", "ogg", "flac", "m4a", "aac", "opus", "oga", "ape"};

bool IsPlaylistFile(std::string_view path);
bool IsMusicFile(std::string_view path);

// Files handed over from outside (the command line, a drop), sorted the way they are taken:
// the first playlist is opened, then the music files are added in their order.
struct FileSelection {
    std::optional<std::string> playlist;
    std::vector<std::string> musicFiles;
    std::vector<std::string> extraPlaylists;  // playlists after the first: not taken
    std::vector<std::string> others;          // neither playlists nor music files: not taken

    // Something to take, and nothing that would be left out.
    bool TakenWhole() const;
};

FileSelection SortFiles(const std::vector<std::string>& paths);

}  // namespace trekvoz
