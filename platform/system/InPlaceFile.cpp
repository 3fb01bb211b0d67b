/*
 * Writes a file directly under its final name and deletes it again unless the write is committed.
 * Create opens the target, the caller writes through fd(), and Commit closes the file if Flush has
 * not, reopens it and only then marks it as kept. Until that mark is set the destructor unlinks
 * the target, so a failed Commit ends in deletion too.
 */
#include "platform/system/InPlaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/RegularFile.h"
#include "platform/system/TargetFile.h"

namespace trekvoz::platform {

Expected<InPlaceFile> InPlaceFile::Create(std::string target) {
    Expected<FreshTarget> made = CreateFreshTarget(target, TargetCall::OpenForWriting);
    if (!made.ok()) return made.error();
    return InPlaceFile(std::move(target), std::move(made->fd), made->oldTargetGone);
}

InPlaceFile::InPlaceFile(std::string target, UniqueFd fd, bool oldTargetGone)
    : target_(std::move(target)), fd_(std::move(fd)), oldTargetGone_(oldTargetGone) {}

// The source is marked as committed, or its destructor would unlink the file that this object has
// taken over.
InPlaceFile::InPlaceFile(InPlaceFile&& other) noexcept
    : target_(std::move(other.target_)),
      fd_(std::move(other.fd_)),
      oldTargetGone_(other.oldTargetGone_),
      committed_(std::exchange(other.committed_, true)) {}

InPlaceFile::~InPlaceFile() {
    if (committed_) return;
    // Closed first: the close is what uploads it, and would bring the name back.
    if (fd_.valid()) (void)fd_.close();
    unlink(target_.c_str());
}

CopyResult InPlaceFile::Flush() {
    // Already closed, so Commit can follow Flush without closing twice.
    if (!fd_.valid()) return {};
    if (!fd_.close()) {
        CopyError error = TargetError(errno, FolderOf(target_));
        error.oldTargetGone = oldTargetGone_;
        return error;
    }
    return {};
}

CopyResult InPlaceFile::Commit() {
    CopyResult result = Flush();
    if (result.ok()) {
        const OpenedFile reopened = OpenRegularFile(target_, O_NOFOLLOW);
        if (!reopened.fd.valid()) result = TargetError(reopened.error, FolderOf(target_));
    }
    if (!result.ok()) {
        result.error().oldTargetGone = oldTargetGone_;
        return result;
    }
    committed_ = true;
    return {};
}

}  // namespace trekvoz::platform
