#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace trekvoz::testing {

// The memory of a card that stores less than it claims. Each file block takes the card's next
// block when it is first written; card block n is stored at n modulo the real capacity, over
// whatever file block was there before. Files are known by their backing file's inode.
class WrappingCard final {
  public:
    static constexpr std::uint64_t kBlock = 4096;

    explicit WrappingCard(std::uint64_t capacity);

    std::uint64_t capacity() const { return slots_ * kBlock; }
    // The bytes of the files on the card, as the card counts them.
    std::uint64_t used() const { return cardBlocks_.size() * kBlock; }

    // After a write of `size` bytes at `offset` to the backing file `fd` of `inode`: the card
    // stores the blocks it touched as the backing file now holds them.
    void Wrote(ino_t inode, int fd, std::uint64_t offset, std::size_t size);
    // What the card gives back for `got` bytes read at `offset`: its own blocks laid over the
    // backing file's bytes in `buffer`.
    void Read(ino_t inode, char* buffer, std::uint64_t offset, std::size_t got) const;
    // The file is gone or cut to `size` bytes: its blocks past that are forgotten.
    void Cut(ino_t inode, std::uint64_t size);

  private:
    using FileBlock = std::pair<ino_t, std::uint64_t>;

    std::uint64_t slots_;
    std::vector<char> memory_;
    std::map<FileBlock, std::uint64_t> cardBlocks_;  // file block → card block
    std::uint64_t next_ = 0;
};

}  // namespace trekvoz::testing
