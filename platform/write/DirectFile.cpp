#include "platform/write/DirectFile.h"

#include <unistd.h>

#include <cerrno>

#include "platform/write/TargetFile.h"

namespace trekvoz::platform {

CopyExpected<DirectFile> DirectFile::Create(std::string target) {
    CopyExpected<FreshTargetFile> made =
        FreshTargetFile::Create(std::move(target), TargetCall::Write);
    if (!made.ok()) return made.error();
    return DirectFile(std::move(*made));
}

CopyResult DirectFile::Flush() {
    if (fdatasync(fd()) == 0) return {};
    return file_.Failed(errno);
}

CopyResult DirectFile::Commit() {
    if (CopyResult flushed = Flush(); !flushed.ok()) return flushed;
    if (!file_.fd().close()) return file_.Failed(errno);
    file_.Keep();
    return SyncFolderOf(path());
}

}  // namespace trekvoz::platform
