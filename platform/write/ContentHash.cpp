#include "platform/write/ContentHash.h"

#include <fcntl.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "platform/system/RegularFile.h"

namespace trekvoz::platform {

namespace {

XXH3_state_s* NewState() {
    XXH3_state_t* state = XXH3_createState();
    if (state == nullptr) throw std::bad_alloc();
    XXH3_64bits_reset(state);
    return state;
}

// Large enough that a read of a file to hash costs little more than its bytes.
constexpr std::size_t kReadBytes = 1024 * 1024;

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

int ContentHasher::AddFile(int fd) {
    std::vector<char> buffer(kReadBytes);
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        Add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        at += got;
    }
}

ContentDigest ContentHasher::Finish() {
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
    const OpenedFile file = OpenRegularFile(path, O_NOFOLLOW);
    if (!file.fd.valid()) return std::nullopt;
    ContentHasher hasher;
    if (hasher.AddFile(file.fd.get()) != 0) return std::nullopt;
    return hasher.Finish().hash;
}

}  // namespace trekvoz::platform
