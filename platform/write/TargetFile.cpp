#include "platform/write/TargetFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/system/FileSystem.h"
#include "platform/system/PathParts.h"
#include "platform/system/UniqueFd.h"
#include "platform/system/WholeFile.h"

namespace trekvoz::platform {

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// The process's umask, read without changing it: umask() can only be asked by setting it,
// which would race with other threads creating files.
mode_t CurrentUmask() {
    constexpr std::uint64_t kStatusBound = 64 * 1024;  // about 1.5 KiB today
    constexpr std::string_view kKey = "\nUmask:\t";
    unsigned mask = 022;  // the usual one, kept when the file can't tell
    const auto status = ReadWholeFile("/proc/self/status", kStatusBound);
    const std::size_t key = status.ok() ? status->find(kKey) : std::string::npos;
    if (key != std::string::npos)
        std::from_chars(status->data() + key + kKey.size(), status->data() + status->size(), mask,
                        8);
    return static_cast<mode_t>(mask);
}

CopyError Refusal(CopyCause cause) {
    CopyError error;
    error.cause = cause;
    return error;
}

}  // namespace

CopyExpected<TargetState> CheckTarget(const std::string& diskTarget) {
    TargetState state;
    state.mode = 0666 & ~CurrentUmask();
    struct stat existing {};
    if (lstat(diskTarget.c_str(), &existing) != 0) {
        if (errno == ENOENT) return state;
        return TargetError(errno, FolderOf(diskTarget));
    }
    state.exists = true;
    if (S_ISDIR(existing.st_mode)) return Refusal(CopyCause::TargetIsFolder);
    if (!S_ISLNK(existing.st_mode)) {
        if ((existing.st_mode & kAnyWrite) == 0) return Refusal(CopyCause::TargetReadOnly);
        state.mode = existing.st_mode & kPermissionBits;
    }
    return state;
}

std::string FolderOf(const std::string& path) {
    const std::string_view folder = PathPart(path);
    return folder.empty() ? std::string("./") : std::string(folder);
}

CopyResult CreateDir(std::string_view path) {
    const std::string folder = FolderOf(std::string(path));
    const std::optional<std::string> target = ResolveTargetPath(path);
    if (!target) return TargetError(ENOENT, folder);
    if (mkdir(target->c_str(), 0777) != 0)
        return TargetError(errno, folder, TargetCall::MakeFolder);
    return {};
}

CopyResult SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return TargetError(errno, folder);
    // EINVAL: folders can't be flushed on this file system; nothing more to wait for.
    if (fsync(fd.get()) != 0 && errno != EINVAL) return TargetError(errno, folder);
    return {};
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace trekvoz::platform
