#include "platform/system/ReplacingFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>

#include "platform/system/FileSystem.h"
#include "platform/system/PathParts.h"

namespace trekvoz::platform {

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// The process's umask, read without changing it: umask() can only be asked by setting it,
// which would race with other threads creating files.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        constexpr std::string_view kKey = "Umask:\t";
        if (line.rfind(kKey, 0) != 0) continue;
        unsigned mask = 0;
        const char* digits = line.data() + kKey.size();
        if (std::from_chars(digits, line.data() + line.size(), mask, 8).ec == std::errc())
            return static_cast<mode_t>(mask);
    }
    return 022;
}

std::string FolderOf(const std::string& path) {
    const std::string_view folder = PathPart(path);
    return folder.empty() ? std::string("./") : std::string(folder);
}

}  // namespace

std::optional<ReplacingFile> ReplacingFile::Open(std::string_view target) {
    std::optional<std::string> diskTarget = ResolveTargetPath(target);
    if (!diskTarget) return std::nullopt;

    mode_t mode = 0666 & ~CurrentUmask();
    struct stat existing {};
    if (lstat(diskTarget->c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return std::nullopt;
        if (!S_ISLNK(existing.st_mode)) {
            if ((existing.st_mode & kAnyWrite) == 0) return std::nullopt;
            mode = existing.st_mode & kPermissionBits;
        }
    } else if (errno != ENOENT) {
        return std::nullopt;
    }

    // A short fixed-length name: one derived from the target could exceed the name limit.
    std::string tempPath = FolderOf(*diskTarget) + ".trekvoz-XXXXXX";
    UniqueFd fd(mkostemp(tempPath.data(), O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    // Best effort: a file system without Unix modes (the FAT of a memory card) refuses some
    // changes, and the copy is worth as much without them.
    (void)fchmod(fd.get(), mode);
    return ReplacingFile(std::move(*diskTarget), std::move(tempPath), std::move(fd));
}

ReplacingFile::ReplacingFile(std::string target, std::string tempPath, UniqueFd fd)
    : target_(std::move(target)), tempPath_(std::move(tempPath)), fd_(std::move(fd)) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      tempPath_(std::exchange(other.tempPath_, {})),
      fd_(std::move(other.fd_)) {}

ReplacingFile::~ReplacingFile() {
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
}

bool ReplacingFile::Commit() {
    if (fdatasync(fd_.get()) != 0 || !fd_.close()) return false;
    if (rename(tempPath_.c_str(), target_.c_str()) != 0) return false;
    tempPath_.clear();
    // The rename is only lasting once the folder is on the medium too.
    const UniqueFd folder(open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return false;
    return fsync(folder.get()) == 0 || errno == EINVAL;  // EINVAL: folders can't be synced here
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace trekvoz::platform
