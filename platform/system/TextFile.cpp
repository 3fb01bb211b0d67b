/*
 * Reads a file whole through a fixed buffer; a read that fails midway gives nothing, not the part
 * already read.
 */
#include "platform/system/TextFile.h"

#include <unistd.h>

#include <cerrno>

#include "platform/system/FileSystem.h"
#include "platform/system/RegularFile.h"

namespace trekvoz::platform {

std::optional<std::string> ReadFileBytes(std::string_view path) {
    const PathStatus status = ProbePath(path);
    if (status.kind != EntryKind::File) return std::nullopt;
    const OpenedFile file = OpenRegularFile(status.diskPath);
    if (file.error != 0) return std::nullopt;
    std::string bytes;
    // Only a hint: the loop reads to the real end, so a file that grew or reports size 0, as many
    // under /proc do, still comes whole.
    bytes.reserve(static_cast<std::size_t>(file.info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(file.fd.get(), buffer, sizeof buffer);
        if (got == 0) return bytes;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace trekvoz::platform
