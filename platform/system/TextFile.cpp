#include "platform/system/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/FileSystem.h"
#include "platform/system/UniqueFd.h"

namespace trekvoz::platform {

std::optional<std::string> ReadFileBytes(std::string_view path) {
    const PathStatus status = ProbePath(path);
    if (status.kind != EntryKind::File) return std::nullopt;
    // O_NONBLOCK: should a FIFO have taken the file's place meanwhile, opening it must not hang.
    const UniqueFd fd(open(status.diskPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd.get(), buffer, sizeof buffer);
        if (got == 0) return bytes;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace trekvoz::platform
