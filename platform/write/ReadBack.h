#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/write/ContentHash.h"
#include "platform/write/CopyError.h"

namespace trekvoz::platform {

// How a read-back got past this computer's memory to the medium.
enum class ReadPath {
    PagesDropped,  // the file's cached pages were dropped before it was read
    Direct,        // pages stayed, so it was read with O_DIRECT
    MaybeCached,   // pages stayed and O_DIRECT was refused: it may have read the cache
};

// Told of every chunk a read-back reads; stops it by answering false.
class ReadPace {
  public:
    virtual ~ReadPace() = default;
    virtual bool Read(std::uint64_t bytes) = 0;
};

struct ReadBackResult {
    bool same = false;  // the medium holds what was written
    ReadPath path = ReadPath::PagesDropped;
};

// Reads the file at `path` back from its medium in chunks and compares it with what was
// written. Fails with the read's cause, or GivenUp when `pace` stops it.
CopyExpected<ReadBackResult> ReadBackFile(const std::string& path, const ContentDigest& written,
                                          ReadPace* pace = nullptr);

// Reads only these blocks (indices into written.blocks) back from the medium and compares each
// with its hash; a file whose size changed differs.
CopyExpected<ReadBackResult> ReadBackBlocks(const std::string& path, const ContentDigest& written,
                                            const std::vector<std::size_t>& blocks,
                                            ReadPace* pace = nullptr);

// Checks a flushed file at `path` on its medium against `written`: ReadBackWrong when the
// medium holds other bytes. `how` tells how the read got there.
CopyResult CheckOnMedium(const std::string& path, const ContentDigest& written, ReadPace* pace,
                         ReadPath& how);

// The blocks a file is sampled by once more at the end: its first and last, and one in every
// kSampleStride bytes.
inline constexpr std::uint64_t kSampleStride = 4 * 1024 * 1024;
std::vector<std::size_t> SampleBlocks(const ContentDigest& written);

}  // namespace trekvoz::platform
