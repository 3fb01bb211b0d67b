#include "core/PlaylistReader.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/system/FileSystem.h"
#include "platform/system/PathParts.h"
#include "platform/system/TextFile.h"
#include "platform/system/Utf8.h"

namespace trekvoz {

namespace {

struct FoundTrack {
    std::string path;
    std::uint64_t sizeBytes = 0;
};

// Resolves the lines of one playlist. The playlist's folder is taken once, its volume root
// only when a line needs it, and the folders listed for letter-case matches are remembered.
class TrackPathResolver final {
  public:
    explicit TrackPathResolver(const std::string& playlistPath)
        : playlistPath_(playlistPath), folder_(platform::PathPart(playlistPath)) {}

    std::optional<FoundTrack> Resolve(const std::string& line) {
        const std::optional<std::string> candidate = Candidate(line);
        if (!candidate) return std::nullopt;
        const platform::PathStatus status = files_.Probe(*candidate);
        if (status.kind != platform::EntryKind::File) return std::nullopt;
        return FoundTrack{*candidate, status.size};
    }

  private:
    std::optional<std::string> Candidate(const std::string& line) {
        // A NUL would cut the name short in every system call.
        if (line.find('\0') != std::string::npos) return std::nullopt;
        std::string path = line;
        std::replace(path.begin(), path.end(), '\\', '/');
        if (platform::CodePointAt(line, 1) == ":") {
            // "C:\Music\a.mp3": the drive is the playlist's own volume.
            return OnVolume(
                std::string_view(path).substr(platform::CodePointAt(line, 0).size() + 1));
        }
        if (line.starts_with('\\')) return OnVolume(path);
        if (line.starts_with('/')) return path;
        return folder_ + path;
    }

    std::string OnVolume(std::string_view rest) {
        if (!volumeRoot_) volumeRoot_ = platform::VolumeRoot(playlistPath_);
        std::string joined = *volumeRoot_;
        if (joined.ends_with('/')) joined.pop_back();
        if (!rest.starts_with('/')) joined += '/';
        joined += rest;
        return joined;
    }

    std::string playlistPath_;
    std::string folder_;
    std::optional<std::string> volumeRoot_;
    platform::PathResolver files_;
};

}  // namespace

std::string ResolveTrackPath(const std::string& line, const std::string& playlistPath) {
    std::optional<FoundTrack> found = TrackPathResolver(playlistPath).Resolve(line);
    return found ? std::move(found->path) : std::string(kUnresolved);
}

void ReadPlaylistEntries(TrackList& list, const std::string& playlistPath, char decimalSeparator) {
    const std::optional<std::vector<std::string>> lines = platform::ReadTextLines(playlistPath);
    if (!lines) return;
    TrackPathResolver resolver(playlistPath);
    // Line 1 is the header; after it information and file lines alternate, told by position
    // alone, so lines 3, 5, 7, ... name the files.
    for (std::size_t i = 2; i < lines->size(); i += 2) {
        const std::string& line = (*lines)[i];
        if (const std::optional<FoundTrack> found = resolver.Resolve(line))
            AddTrackFile(list, found->path, found->sizeBytes, decimalSeparator);
        else
            AddMissingEntry(list, line);
    }
}

}  // namespace trekvoz
