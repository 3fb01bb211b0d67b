#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>

#include "platform/write/CopyError.h"

namespace trekvoz::platform {

// Bytes a copy writes that are no file on disk (a song made on the way to the card), handed
// out front to back as a file's would be read.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Every byte it hands out.
    virtual std::uint64_t size() const = 0;
    // The modification time the copy gets, where the destination keeps times; none for now.
    virtual std::optional<timespec> modified() const = 0;
    // Back to the first byte: a copy starts again there where the card refused its temporary
    // file and is then written directly.
    virtual CopyResult Rewind() = 0;
    // Fills `buffer` with the next bytes: how many, fewer only at the end, 0 past it. A failure
    // is one of the source's side, or GivenUp for a stop.
    virtual CopyExpected<std::size_t> Read(std::span<char> buffer) = 0;
};

}  // namespace trekvoz::platform
