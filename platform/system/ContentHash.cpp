#include "platform/system/ContentHash.h"

#include <fcntl.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "platform/system/UniqueFd.h"

namespace trekvoz::platform {

namespace {

XXH3_state_s* NewState() {
    XXH3_state_t* state = XXH3_createState();
    if (state == nullptr) throw std::bad_alloc();
    XXH3_64bits_reset(state);
    return state;
}

struct FreeState {
    void operator()(XXH3_state_s* state) const { XXH3_freeState(state); }
};

}  // namespace

void ContentHasher::Free::operator()(XXH3_state_s* state) const {
    XXH3_freeState(state);
}

ContentHasher::ContentHasher() : whole_(NewState()), block_(NewState()) {}

ContentHasher::~ContentHasher() = default;

void ContentHasher::StartBlock() {
    XXH3_64bits_reset(block_.get());
    inBlock_ = 0;
}

void ContentHasher::Add(std::string_view bytes) {
    XXH3_64bits_update(whole_.get(), bytes.data(), bytes.size());
    digest_.size += bytes.size();
    while (!bytes.empty()) {
        // Takes no more than the block still needs: with 60 KiB in it, a 10 KiB piece gives 4 KiB
        // to close it and 6 KiB to the next.
        const std::size_t take =
            std::min<std::uint64_t>(bytes.size(), ContentDigest::kBlockBytes - inBlock_);
        XXH3_64bits_update(block_.get(), bytes.data(), take);
        inBlock_ += take;
        bytes.remove_prefix(take);
        if (inBlock_ == ContentDigest::kBlockBytes) {
            digest_.blocks.push_back(XXH3_64bits_digest(block_.get()));
            StartBlock();
        }
    }
}

ContentDigest ContentHasher::Finish() {
    // Exactly 128 KiB gives two block hashes, with no empty third.
    if (inBlock_ > 0) digest_.blocks.push_back(XXH3_64bits_digest(block_.get()));
    digest_.hash = XXH3_64bits_digest(whole_.get());
    ContentDigest done = std::move(digest_);
    digest_ = {};
    XXH3_64bits_reset(whole_.get());
    StartBlock();
    return done;
}

std::uint64_t HashOf(std::string_view bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

std::optional<std::uint64_t> HashOfFile(const std::string& path) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) return std::nullopt;
    const std::unique_ptr<XXH3_state_s, FreeState> state(NewState());
    std::vector<char> buffer(1024 * 1024);
    for (;;) {
        const ssize_t got = read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return XXH3_64bits_digest(state.get());
        XXH3_64bits_update(state.get(), buffer.data(), static_cast<std::size_t>(got));
    }
}

}  // namespace trekvoz::platform
