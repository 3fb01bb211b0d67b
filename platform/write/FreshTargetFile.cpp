#include "platform/write/FreshTargetFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/write/TargetFile.h"

namespace trekvoz::platform {

CopyExpected<FreshTargetFile> FreshTargetFile::Create(std::string target, TargetCall openCall) {
    const CopyExpected<TargetState> state = CheckTarget(target);
    if (!state.ok()) return state.error();
    const std::string folder = FolderOf(target);
    // Deleted first, so that a symbolic link there is replaced, not followed.
    if (state->exists && unlink(target.c_str()) != 0) return TargetError(errno, folder);
    UniqueFd fd(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, state->mode));
    if (!fd.valid()) {
        CopyError error = TargetError(errno, folder, openCall);
        error.oldTargetGone = state->exists;
        return error;
    }
    return FreshTargetFile(std::move(target), std::move(fd), state->exists);
}

FreshTargetFile::FreshTargetFile(std::string target, UniqueFd fd, bool oldTargetGone)
    : target_(std::move(target)), fd_(std::move(fd)), oldTargetGone_(oldTargetGone) {}

FreshTargetFile::FreshTargetFile(FreshTargetFile&& other) noexcept
    : target_(std::move(other.target_)),
      fd_(std::move(other.fd_)),
      oldTargetGone_(other.oldTargetGone_),
      kept_(std::exchange(other.kept_, true)) {}

FreshTargetFile::~FreshTargetFile() {
    if (kept_) return;
    if (fd_.valid()) (void)fd_.close();
    unlink(target_.c_str());
}

CopyError FreshTargetFile::Failed(int error) const {
    CopyError failed = TargetError(error, FolderOf(target_));
    failed.oldTargetGone = oldTargetGone_;
    return failed;
}

}  // namespace trekvoz::platform
