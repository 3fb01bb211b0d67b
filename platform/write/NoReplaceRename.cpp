#include "platform/write/NoReplaceRename.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace trekvoz::platform {

namespace {

int Errno(int result) {
    return result == 0 ? 0 : errno;
}

// Without the flag: a taken name is seen just before, and stays as it is.
int RenameToFreeName(const std::string& from, const std::string& to) {
    struct stat there {};
    if (lstat(to.c_str(), &there) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return Errno(std::rename(from.c_str(), to.c_str()));
}

}  // namespace

int RenameWithoutReplacing(const std::string& from, const std::string& to,
                           DestinationTraits& destination) {
    if (!destination.takesNoReplace) return RenameToFreeName(from, to);
    const int error =
        Errno(renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
    if (error != EINVAL && error != ENOSYS) return error;
    destination.takesNoReplace = false;
    return RenameToFreeName(from, to);
}

}  // namespace trekvoz::platform
