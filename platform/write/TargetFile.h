#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/write/CopyError.h"

namespace trekvoz::platform {

// What is at a target path before it is written.
struct TargetState {
    bool exists = false;  // a file or a symbolic link is there
    mode_t mode = 0;      // for the new file: the old file's mode, or 0666 less the umask
};

// Looks at the target itself (`diskTarget` as spelt on disk): a directory there, or a file
// without any write permission (Windows' read-only attribute, refused for root too), is
// refused. A symbolic link is replaced, never followed.
CopyExpected<TargetState> CheckTarget(const std::string& diskTarget);

// The folder part of a path, "./" when it has none.
std::string FolderOf(const std::string& path);

// Creates one folder; fails when anything of that name, in any letter case, is already there,
// or when its parent is missing.
CopyResult CreateDir(std::string_view path);

// Flushes the folder that holds `path`, so that a rename or a new name in it is lasting.
CopyResult SyncFolderOf(const std::string& path);

// Writes all of `bytes` to `fd`, resuming after short writes and interruptions; 0 on
// success, else the errno.
int WriteAll(int fd, std::string_view bytes);

}  // namespace trekvoz::platform
