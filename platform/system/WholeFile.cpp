#include "platform/system/WholeFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/system/SourceFile.h"

namespace trekvoz::platform {

namespace {

// Reads ask for whole chunks: /proc/self/pagemap refuses a read whose length is no multiple
// of 8, so asking for just the byte past the bound would make it unreadable, not too large.
constexpr std::size_t kChunk = 65536;

}  // namespace

Expected<std::string, ReadRefusal> ReadWholeFile(std::string_view path, std::uint64_t bound) {
    const OpenedFile file = OpenSourceFile(path);
    if (RefusedAsNotRegular(file)) return ReadRefusal::NotAFile;
    if (file.error == ENOENT || file.error == ENOTDIR) return ReadRefusal::Missing;
    if (file.error != 0) return ReadRefusal::Unreadable;
    const auto reported = static_cast<std::uint64_t>(file.info.st_size);
    if (reported > bound) return ReadRefusal::TooLarge;

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(reported) + kChunk);
    while (bytes.size() <= bound) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kChunk);
        const ssize_t got = read(file.fd.get(), bytes.data() + had, kChunk);
        const int error = errno;
        bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got == 0) return bytes;
        if (got < 0 && error != EINTR) return ReadRefusal::Unreadable;
    }
    return ReadRefusal::TooLarge;
}

}  // namespace trekvoz::platform
