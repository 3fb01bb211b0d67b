/*
 * Imitates a card that wraps round by giving file blocks ever-rising numbers and storing them in a
 * smaller buffer. Wrote copies from the backing file, so it must run after the real write; Read
 * needs the backing bytes already in the buffer, as it replaces just the blocks the map knows.
 */
#include "tests/support/faultfs/WrappingCard.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace trekvoz::testing {

// Capacity is rounded down to whole blocks, 10000 giving 2 slots, but never below one, since
// slots_ is a divisor later.
WrappingCard::WrappingCard(std::uint64_t capacity)
    : slots_(std::max<std::uint64_t>(capacity / kBlock, 1)), memory_(slots_ * kBlock, '\0') {}

void WrappingCard::Wrote(ino_t inode, int fd, std::uint64_t offset, std::size_t size) {
    if (size == 0) return;
    for (std::uint64_t block = offset / kBlock; block <= (offset + size - 1) / kBlock; ++block) {
        // A rewritten block keeps its number. With 2 slots, the third new block gets number 2 and
        // overwrites slot 0.
        auto [where, fresh] = cardBlocks_.try_emplace({inode, block}, next_);
        if (fresh) ++next_;
        char* slot = memory_.data() + (where->second % slots_) * kBlock;
        // Near the file's end pread fills less than a block; zeroing first keeps the slot's former
        // bytes from showing through.
        std::memset(slot, 0, kBlock);
        (void)pread(fd, slot, kBlock, static_cast<off_t>(block * kBlock));
    }
}

void WrappingCard::Read(ino_t inode, char* buffer, std::uint64_t offset, std::size_t got) const {
    if (got == 0) return;
    for (std::uint64_t block = offset / kBlock; block <= (offset + got - 1) / kBlock; ++block) {
        const auto where = cardBlocks_.find({inode, block});
        if (where == cardBlocks_.end()) continue;
        const std::uint64_t from = std::max(offset, block * kBlock);
        const std::uint64_t to = std::min(offset + got, (block + 1) * kBlock);
        const char* slot = memory_.data() + (where->second % slots_) * kBlock;
        std::memcpy(buffer + (from - offset), slot + (from - block * kBlock), to - from);
    }
}

void WrappingCard::Cut(ino_t inode, std::uint64_t size) {
    // Rounded up, so a partly kept block stays: size 5000 keeps blocks 0 and 1, size 0 none.
    const std::uint64_t keep = (size + kBlock - 1) / kBlock;
    std::erase_if(cardBlocks_, [&](const auto& entry) {
        return entry.first.first == inode && entry.first.second >= keep;
    });
}

}  // namespace trekvoz::testing
