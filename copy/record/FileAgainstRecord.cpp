#include "copy/record/FileAgainstRecord.h"

#include <sys/stat.h>

#include "platform/write/ContentHash.h"

namespace trekvoz {

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

AgainstRecord CompareWithRecord(const std::string& path, std::uint64_t size,
                                const std::optional<std::uint64_t>& hash, bool readBytes) {
    const std::optional<std::uint64_t> actual = RegularFileSize(path);
    if (!actual) return AgainstRecord::Gone;
    if (*actual != size) return AgainstRecord::OtherSize;
    if (!readBytes || !hash) return AgainstRecord::SameSize;
    const std::optional<std::uint64_t> read = platform::HashOfFile(path);
    if (!read) return AgainstRecord::Unreadable;
    return *read == *hash ? AgainstRecord::Same : AgainstRecord::OtherBytes;
}

}  // namespace trekvoz
