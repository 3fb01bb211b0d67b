#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace trekvoz {

// How a file on the card stands against the size and hash a record keeps of it.
enum class AgainstRecord {
    Gone,        // no regular file at the path
    OtherSize,   // a regular file of another size
    SameSize,    // its bytes not read: not asked for, or no hash on record to tell them by
    Unreadable,  // the record's size, its bytes unreadable to the end
    OtherBytes,  // the record's size, other bytes
    Same,        // the record's size and the hash of its bytes, read now
};

// The size of the regular file at `path` (a symbolic link is not followed); none for anything
// else.
std::optional<std::uint64_t> RegularFileSize(const std::string& path);

// The file at `path` against `size` and `hash`: one lstat, then, with `readBytes` and a hash to
// compare with, a read of all its bytes.
AgainstRecord CompareWithRecord(const std::string& path, std::uint64_t size,
                                const std::optional<std::uint64_t>& hash, bool readBytes = true);

}  // namespace trekvoz
