#include "platform/write/InPlaceFile.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/system/RegularFile.h"

namespace trekvoz::platform {

CopyExpected<InPlaceFile> InPlaceFile::Create(std::string target) {
    CopyExpected<FreshTargetFile> made =
        FreshTargetFile::Create(std::move(target), TargetCall::OpenForWriting);
    if (!made.ok()) return made.error();
    return InPlaceFile(std::move(*made));
}

CopyResult InPlaceFile::Flush() {
    UniqueFd& fd = file_.fd();
    if (fd.valid() && !fd.close()) return file_.Failed(errno);
    return {};
}

CopyResult InPlaceFile::Commit() {
    if (CopyResult closed = Flush(); !closed.ok()) return closed;
    const OpenedFile reopened = OpenRegularFile(path(), O_NOFOLLOW);
    if (!reopened.fd.valid()) return file_.Failed(reopened.error);
    file_.Keep();
    return {};
}

}  // namespace trekvoz::platform
