#include "platform/write/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/system/DirHandle.h"
#include "platform/system/PathParts.h"
#include "platform/system/RegularFile.h"
#include "platform/text/Ascii.h"
#include "platform/write/TargetFile.h"
#include "platform/write/WorkFolder.h"

namespace trekvoz::platform {

namespace {

// A short fixed-length name: one derived from the target could exceed the name limit.
constexpr std::string_view kTempPrefix = ".trekvoz-";
constexpr std::size_t kTempRandomLength = 6;  // mkostemp's XXXXXX

// Removes `path` when it is none of `keep` and nobody holds a lock on it; the lock is held
// until it is gone.
void RemoveIfUnlocked(const std::string& path, const FileIds& keep) {
    const OpenedFile file = OpenRegularFile(path, O_NOFOLLOW);
    if (file.error != 0 || keep.contains({file.info.st_dev, file.info.st_ino}) ||
        flock(file.fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    (void)unlink(path.c_str());
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool Renamed(const std::string& from, const std::string& to) {
    return !Exists(from) && Exists(to);
}

CopyError CantRenameHere() {
    CopyError error;
    error.cause = CopyCause::CantRename;
    return error;
}

}  // namespace

bool IsTempFileName(std::string_view name) {
    if (!name.starts_with(kTempPrefix) || name.size() != kTempPrefix.size() + kTempRandomLength)
        return false;
    return std::ranges::all_of(name.substr(kTempPrefix.size()), IsAsciiAlphanumeric);
}

CopyExpected<ReplacingFile> ReplacingFile::Create(std::string target) {
    const CopyExpected<TargetState> state = CheckTarget(target);
    if (!state.ok()) return state.error();
    const std::string folder = FolderOf(target);
    std::string tempPath = TempFolderFor(folder) + std::string(kTempPrefix) + "XXXXXX";
    UniqueFd fd(mkostemp(tempPath.data(), O_CLOEXEC));
    if (!fd.valid()) return TargetError(errno, folder, TargetCall::OpenForWriting);
    // Nobody else knows the name yet, so the lock is ours at once. Where the file system has
    // no locks the file stays unlocked: this program runs one copy at a time anyway.
    (void)flock(fd.get(), LOCK_EX | LOCK_NB);
    // Best effort: a file system without Unix modes (the FAT of a memory card) refuses some
    // changes, and the copy is worth as much without them.
    (void)fchmod(fd.get(), state->mode);
    return ReplacingFile(std::move(target), std::move(tempPath), std::move(fd));
}

ReplacingFile::ReplacingFile(std::string target, std::string tempPath, UniqueFd fd)
    : target_(std::move(target)), tempPath_(std::move(tempPath)), fd_(std::move(fd)) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      tempPath_(std::exchange(other.tempPath_, {})),
      fd_(std::move(other.fd_)),
      flushed_(other.flushed_) {}

ReplacingFile::~ReplacingFile() {
    // Removed while still open and locked; the descriptor closes after.
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
}

CopyResult ReplacingFile::Flush() {
    if (fdatasync(fd_.get()) != 0) return TargetError(errno, FolderOf(target_));
    flushed_ = true;
    return {};
}

CopyResult ReplacingFile::Commit() {
    const std::string folder = FolderOf(target_);
    if (!flushed_) {
        if (CopyResult flushed = Flush(); !flushed.ok()) return flushed;
    }
    // Renamed before it is closed: the lock holds until the file has its name.
    if (rename(tempPath_.c_str(), target_.c_str()) != 0)
        return TargetError(errno, folder, TargetCall::Rename);
    // Some mounts answer a rename with success and move the file under its old name (gvfs's
    // MTP backend): a rename counts once the old name is gone and the new one there. The
    // stray file goes with this object.
    if (!Renamed(tempPath_, target_)) {
        // Written in the work folder, it came out into the target's folder under its old name.
        const std::string stray = folder + std::string(NamePart(tempPath_));
        if (stray != tempPath_) (void)unlink(stray.c_str());
        return CantRenameHere();
    }
    tempPath_.clear();
    if (!fd_.close()) return TargetError(errno, folder);
    return SyncFolderOf(target_);
}

void RemoveLeftoverTempFiles(const std::string& folder, const FileIds& keep) {
    const DirHandle dir(opendir(folder.c_str()));
    if (!dir) return;
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    while (const dirent* item = readdir(dir.get()))
        if (IsTempFileName(item->d_name)) RemoveIfUnlocked(prefix + item->d_name, keep);
}

}  // namespace trekvoz::platform
