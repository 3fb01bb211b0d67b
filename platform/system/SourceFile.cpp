#include "platform/system/SourceFile.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "platform/system/FileSystem.h"

namespace trekvoz::platform {

OpenedFile OpenSourceFile(std::string_view path) {
    OpenedFile opened = OpenRegularFile(std::string(path));
    if (opened.error == ENOENT || opened.error == ENOTDIR) {
        const PathStatus found = ProbePath(path);
        if (found.kind != EntryKind::Missing) opened = OpenRegularFile(found.diskPath);
    }
    if (opened.error != 0) return opened;
    // Non-blocking only for the open: the libraries' reads expect to wait for their data.
    const int flags = fcntl(opened.fd.get(), F_GETFL);
    if (flags < 0 || fcntl(opened.fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        opened.error = errno;
        opened.fd = UniqueFd();
    }
    return opened;
}

bool RefusedAsNotRegular(const OpenedFile& file) {
    return file.error == EISDIR || file.error == EINVAL;
}

}  // namespace trekvoz::platform
