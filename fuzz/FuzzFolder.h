#pragma once

#include <string>

namespace trekvoz::fuzz {

// A temporary folder made once per fuzz process and removed at exit. It holds a few real
// music files (Latin, Western and Cyrillic names, one with a blank, one in a sub-folder, one
// in a Cyrillic folder) and the playlist path the targets read from.
class FuzzFolder final {
  public:
    static const FuzzFolder& Get();

    const std::string& root() const { return root_; }
    // Where the playlist target writes its input; the resolve target's base playlist.
    const std::string& playlist() const { return playlist_; }
    // A playlist inside the Cyrillic sub-folder, so lines are also resolved from there.
    const std::string& nestedPlaylist() const { return nestedPlaylist_; }

  private:
    FuzzFolder();

    std::string root_;
    std::string playlist_;
    std::string nestedPlaylist_;
};

// Whether a path names a regular file, asked of the system directly.
bool IsRegularFile(const std::string& path);

}  // namespace trekvoz::fuzz
