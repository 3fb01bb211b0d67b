#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct XXH3_state_s;

namespace trekvoz::platform {

// What was written to a file, as XXH3-64 hashes (xxHash): of all its bytes, and of each block
// of kBlockBytes, so that a part of it can be checked again without reading the rest.
struct ContentDigest {
    // Small, since the checks for a card that wraps read whole blocks again: each such read
    // is time the card spends on no new bytes.
    static constexpr std::uint64_t kBlockBytes = 16 * 1024;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    std::vector<std::uint64_t> blocks;  // the last one may be short
};

// Hashes the bytes of a file as they pass, in pieces of any length.
class ContentHasher final {
  public:
    ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;
    ~ContentHasher();

    void Add(std::string_view bytes);
    // Adds the bytes of the file open at `fd`, from its start to its end, whatever its offset
    // (which stays); 0, or the errno of the read that failed.
    int AddFile(int fd);
    // The hashes of everything added; the hasher starts afresh.
    ContentDigest Finish();

  private:
    struct Free {
        void operator()(XXH3_state_s* state) const;
    };
    using State = std::unique_ptr<XXH3_state_s, Free>;

    void StartBlock();

    State whole_;
    State block_;
    std::uint64_t inBlock_ = 0;  // bytes of the current block so far
    ContentDigest digest_;
};

// The XXH3-64 hash of `bytes`.
std::uint64_t HashOf(std::string_view bytes);

// The XXH3-64 hash of the bytes of the regular file at `path` (a symbolic link is not followed),
// as they read now; none when it can't be read to its end.
std::optional<std::uint64_t> HashOfFile(const std::string& path);

}  // namespace trekvoz::platform
