#include "media/cover/ShrunkCovers.h"

#include "media/cover/ShrinkCover.h"
#include "platform/write/ContentHash.h"

namespace trekvoz::media {
namespace {

// What a kept failure, or the bookkeeping of a kept cover, counts for.
constexpr std::size_t kEntryBytes = 128;

}  // namespace

ShrunkCovers::ShrunkCovers(int longestSide, std::size_t keptBytes)
    : longestSide_(longestSide), keptBytes_(keptBytes) {}

CoverExpected<ShrunkCovers::Cover> ShrunkCovers::Shrink(std::string_view picture) {
    const Key key{platform::HashOf(picture), picture.size()};
    if (auto kept = Find(key)) return std::move(*kept);
    const platform::MutexLock one(shrinking_);
    if (auto kept = Find(key)) return std::move(*kept);  // shrunk while this thread waited
    CoverExpected<std::string> shrunk = ShrinkCover(picture, longestSide_);
    CoverExpected<Cover> cover =
        shrunk.ok() ? CoverExpected<Cover>(std::make_shared<const std::string>(std::move(*shrunk)))
                    : CoverExpected<Cover>(shrunk.error());
    Keep(key, cover);
    return cover;
}

int ShrunkCovers::decodes() const {
    const platform::MutexLock lock(mutex_);
    return decodes_;
}

std::optional<CoverExpected<ShrunkCovers::Cover>> ShrunkCovers::Find(const Key& key) {
    const platform::MutexLock lock(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end()) return std::nullopt;
    recent_.splice(recent_.begin(), recent_, found->second);
    return found->second->cover;
}

void ShrunkCovers::Keep(const Key& key, const CoverExpected<Cover>& cover) {
    const platform::MutexLock lock(mutex_);
    ++decodes_;
    const std::size_t bytes = kEntryBytes + (cover.ok() ? (*cover)->size() : 0);
    recent_.push_front({key, cover, bytes});
    index_[key] = recent_.begin();
    bytes_ += bytes;
    while (bytes_ > keptBytes_ && recent_.size() > 1) {
        bytes_ -= recent_.back().bytes;
        index_.erase(recent_.back().key);
        recent_.pop_back();
    }
}

}  // namespace trekvoz::media
