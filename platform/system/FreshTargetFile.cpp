#include "platform/system/FreshTargetFile.h"

#include <unistd.h>

#include <utility>

#include "platform/system/TargetFile.h"

namespace trekvoz::platform {

Expected<FreshTargetFile> FreshTargetFile::Create(std::string target, TargetCall openCall) {
    Expected<FreshTarget> made = CreateFreshTarget(target, openCall);
    if (!made.ok()) return made.error();
    return FreshTargetFile(std::move(target), std::move(made->fd), made->oldTargetGone);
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
