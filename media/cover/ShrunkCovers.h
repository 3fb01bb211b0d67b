#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "media/cover/CoverError.h"
#include "platform/system/Mutex.h"

namespace trekvoz::media {

// The shrunk covers of one run, shared by the threads that make its songs: each distinct
// picture (by its XXH3 hash and size) is decoded, scaled and encoded once, so an album of 12
// songs costs one. One picture is shrunk at a time, whatever the number of threads: a large
// one takes FFmpeg tens of megabytes. A thread that asks for a picture being shrunk waits for
// that result. The latest covers are kept up to a number of bytes, the least recently asked
// for dropped first.
class ShrunkCovers final {
  public:
    using Cover = std::shared_ptr<const std::string>;  // the JPEG's bytes

    // Enough for the covers of every song the encoder pool has in hand: one of 500 × 500
    // pixels is about 40 KB.
    static constexpr std::size_t kKeptBytes = 16 << 20;

    explicit ShrunkCovers(int longestSide, std::size_t keptBytes = kKeptBytes);

    // The picture shrunk as ShrinkCover does it.
    CoverExpected<Cover> Shrink(std::string_view picture);

    // How many pictures were decoded so far.
    int decodes() const;

  private:
    struct Key {
        std::uint64_t hash = 0;
        std::size_t size = 0;

        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const { return key.hash; }
    };
    struct Kept {
        Key key;
        CoverExpected<Cover> cover;
        std::size_t bytes = 0;
    };

    // What is kept for `key`, made the most recent; nothing when it isn't kept.
    std::optional<CoverExpected<Cover>> Find(const Key& key);
    void Keep(const Key& key, const CoverExpected<Cover>& cover);

    const int longestSide_;
    const std::size_t keptBytes_;
    platform::Mutex shrinking_;  // held while a picture is decoded, scaled and encoded

    mutable platform::Mutex mutex_;
    std::list<Kept> recent_ GUARDED_BY(mutex_);  // the most recently asked for first
    std::unordered_map<Key, std::list<Kept>::iterator, KeyHash> index_ GUARDED_BY(mutex_);
    std::size_t bytes_ GUARDED_BY(mutex_) = 0;
    int decodes_ GUARDED_BY(mutex_) = 0;
};

}  // namespace trekvoz::media
