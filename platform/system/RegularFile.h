#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/system/UniqueFd.h"

namespace trekvoz::platform {

// A file opened for reading, and what fstat said of it.
struct OpenedFile {
    UniqueFd fd;          // not valid when the open failed
    struct stat info {};  // when fd is valid
    int error = 0;        // when it is not: the errno of open or fstat, EISDIR or EINVAL
};

// Opens `path` for reading with O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK and `extraFlags`
// (O_NOFOLLOW, O_DIRECT), and keeps it only when it is a regular file: a folder fails with
// EISDIR, a device, pipe or socket with EINVAL. O_NONBLOCK because a FIFO may have taken the
// file's place since it was looked at, and opening one must not hang.
OpenedFile OpenRegularFile(const std::string& path, int extraFlags = 0);

}  // namespace trekvoz::platform
