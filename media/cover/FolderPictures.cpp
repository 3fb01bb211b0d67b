#include "media/cover/FolderPictures.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/system/PathParts.h"
#include "platform/system/WholeFile.h"
#include "platform/text/Ascii.h"

namespace trekvoz::media {
namespace {

constexpr std::array<std::string_view, 4> kNames = {"cover", "folder", "front", "albumart"};
constexpr std::array<std::string_view, 3> kExtensions = {".jpg", ".jpeg", ".png"};
constexpr std::size_t kNoRank = kNames.size() * kExtensions.size();

// How far down the order of names a file name stands; kNoRank for no picture of ours.
std::size_t RankOf(std::string_view name) {
    const std::string_view extension = platform::Extension(name);
    const std::string_view stem = platform::WithoutExtension(name);
    for (std::size_t n = 0; n < kNames.size(); ++n)
        for (std::size_t e = 0; e < kExtensions.size(); ++e)
            if (platform::EqualsIgnoringAsciiCase(stem, kNames[n]) &&
                platform::EqualsIgnoringAsciiCase(extension, kExtensions[e]))
                return n * kExtensions.size() + e;
    return kNoRank;
}

// The best-ranked regular file (a link to one counts) of the folder; of two of the same rank
// (Cover.jpg and cover.JPG), the first in byte order.
std::optional<std::string> ChoosePicture(const std::string& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    std::optional<std::string> best;  // its name
    std::size_t bestRank = kNoRank;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        std::string name = entries->path().filename().string();
        const std::size_t rank = RankOf(name);
        const bool better =
            rank < bestRank || (rank == bestRank && rank != kNoRank && name < *best);
        std::error_code typeError;
        if (!better || !entries->is_regular_file(typeError)) continue;
        best = std::move(name);
        bestRank = rank;
    }
    if (!best) return std::nullopt;
    return (std::filesystem::path(folder) / *best).string();
}

}  // namespace

std::optional<std::string> FolderPictures::PictureIn(const std::string& folder) {
    const platform::MutexLock lock(mutex_);
    const auto [chosen, isNew] = chosen_.try_emplace(folder);
    if (isNew) chosen->second = ChoosePicture(folder);
    return chosen->second;
}

CoverExpected<std::string> ReadPictureFile(const std::string& path) {
    auto bytes = platform::ReadWholeFile(path, kPictureBytes);
    if (bytes.ok()) return std::move(*bytes);
    const bool tooLarge = bytes.error() == platform::ReadRefusal::TooLarge;
    return CoverError(tooLarge ? CoverCause::TooLarge : CoverCause::Unreadable, path);
}

}  // namespace trekvoz::media
