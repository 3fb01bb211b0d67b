#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "media/cover/CoverError.h"
#include "platform/system/Mutex.h"

namespace trekvoz::media {

// The most a picture file may hold: more than any cover, whose embedded ones stay below a few
// megabytes.
inline constexpr std::uint64_t kPictureBytes = 32 << 20;

// The picture files that players, rippers and taggers leave beside an album's songs, found
// once per folder in a run, shared by the threads that make its songs.
class FolderPictures final {
  public:
    // The path of the picture file in `folder` that stands for its songs' cover: "cover",
    // else "folder", else "front", else "albumart", each as ".jpg", ".jpeg", then ".png", in
    // any letter case; nothing when it holds none. A folder is listed the first time it is
    // asked for and never again.
    std::optional<std::string> PictureIn(const std::string& folder);

  private:
    platform::Mutex mutex_;  // held while a folder is listed too
    std::unordered_map<std::string, std::optional<std::string>> chosen_ GUARDED_BY(mutex_);
};

// The bytes of a picture file, read whole up to kPictureBytes.
CoverExpected<std::string> ReadPictureFile(const std::string& path);

}  // namespace trekvoz::media
