/*
 * Writes a file's new content straight under its final name: creation yields an open descriptor,
 * the caller writes through it, and Commit() makes the result last. Until then the destructor
 * deletes the file.
 */
#include "platform/system/DirectFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/TargetFile.h"

namespace trekvoz::platform {

Expected<DirectFile> DirectFile::Create(std::string target) {
    Expected<FreshTarget> made = CreateFreshTarget(target, TargetCall::Write);
    if (!made.ok()) return made.error();
    return DirectFile(std::move(target), std::move(made->fd), made->oldTargetGone);
}

DirectFile::DirectFile(std::string target, UniqueFd fd, bool oldTargetGone)
    : target_(std::move(target)), fd_(std::move(fd)), oldTargetGone_(oldTargetGone) {}

// The moved-from object counts as committed, so its destructor does not unlink the file that now
// belongs to the new one.
DirectFile::DirectFile(DirectFile&& other) noexcept
    : target_(std::move(other.target_)),
      fd_(std::move(other.fd_)),
      oldTargetGone_(other.oldTargetGone_),
      committed_(std::exchange(other.committed_, true)) {}

DirectFile::~DirectFile() {
    if (!committed_) unlink(target_.c_str());
}

CopyResult DirectFile::Flush() {
    if (fdatasync(fd_.get()) == 0) return {};
    CopyError error = TargetError(errno, FolderOf(target_));
    error.oldTargetGone = oldTargetGone_;
    return error;
}

CopyResult DirectFile::Commit() {
    CopyResult result = Flush();
    if (result.ok() && !fd_.close()) result = TargetError(errno, FolderOf(target_));
    if (!result.ok()) {
        result.error().oldTargetGone = oldTargetGone_;
        return result;
    }
    // Set before the folder is flushed: a failure there is still reported, but the file stays.
    committed_ = true;
    return SyncFolderOf(target_);
}

}  // namespace trekvoz::platform
