#include "copy/run/WrapCheck.h"

#include <filesystem>

namespace trekvoz {

WrapCheck::WrapCheck(bool on, bool driverMayCache) : on_(on) {
    outcome_.on = on;
    outcome_.mayHaveReadTheCache = on && driverMayCache;
}

void WrapCheck::Placed(std::size_t item, std::string path, platform::ContentDigest written) {
    // Kept unchecked too: the card's record holds each file's hash.
    const platform::MutexLock lock(mutex_);
    files_.push_back({item, std::move(path), std::move(written)});
}

void WrapCheck::ReadBy(platform::ReadPath path) {
    if (path != platform::ReadPath::MaybeCached) return;
    const platform::MutexLock lock(mutex_);
    outcome_.mayHaveReadTheCache = true;
}

void WrapCheck::LostDataAt(std::size_t placed) {
    if (outcome_.lostDataAfter) return;
    std::uint64_t before = 0;
    for (std::size_t i = 0; i < placed && i < files_.size(); ++i) before += files_[i].written.size;
    outcome_.lostDataAfter = before;
}

bool WrapCheck::EarliestStillHolds(platform::ReadPace* pace) {
    const platform::MutexLock lock(mutex_);
    if (!on_ || files_.size() < 2) return true;
    const PlacedFile& earliest = files_.front();
    const platform::CopyExpected<platform::ReadBackResult> read =
        platform::ReadBackBlocks(earliest.path, earliest.written, {0}, pace);
    if (!read.ok() || read->same) return true;
    // The file just placed is the one whose writing spoiled it.
    LostDataAt(files_.size() - 1);
    return false;
}

std::vector<std::size_t> WrapCheck::RemoveDamaged(platform::ReadPace* pace) {
    const platform::MutexLock lock(mutex_);
    std::vector<std::size_t> damaged;
    if (!on_) return damaged;
    for (std::size_t placed = 0; placed < files_.size(); ++placed) {
        const PlacedFile& file = files_[placed];
        const platform::CopyExpected<platform::ReadBackResult> read = platform::ReadBackBlocks(
            file.path, file.written, platform::SampleBlocks(file.written), pace);
        if (!read.ok()) {
            if (read.error().cause == platform::CopyCause::GivenUp) break;
            continue;
        }
        if (read->same) continue;
        // A copy that no longer holds what was written is of no use on the card.
        std::error_code ignored;
        std::filesystem::remove(file.path, ignored);
        damaged.push_back(file.item);
        LostDataAt(placed);
    }
    return damaged;
}

std::vector<std::optional<std::uint64_t>> WrapCheck::Hashes(std::size_t items) const {
    const platform::MutexLock lock(mutex_);
    std::vector<std::optional<std::uint64_t>> hashes(items);
    for (const PlacedFile& file : files_)
        if (file.item < items) hashes[file.item] = file.written.hash;
    return hashes;
}

ReadBackOutcome WrapCheck::Outcome() const {
    const platform::MutexLock lock(mutex_);
    return outcome_;
}

}  // namespace trekvoz
