#include "platform/write/CopyError.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/system/MountInfo.h"

namespace trekvoz::platform {

namespace {

// ECONNABORTED: a FUSE driver that died while it was answering the call.
bool MediumGoneFrom(int error) {
    return error == ENOTCONN || error == ENODEV || error == ENXIO || error == ECONNABORTED;
}

bool MediumFails(int error) {
    return MediumGoneFrom(error) || error == EIO || error == ESTALE;
}

bool FolderExists(const std::string& folder) {
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

CopyError Make(CopyCause cause, CopySide side, int error) {
    CopyError made;
    made.cause = cause;
    made.side = side;
    made.error = error;
    return made;
}

}  // namespace

CopyError TargetError(int error, const std::string& folder, TargetCall call) {
    const auto target = [error](CopyCause cause) { return Make(cause, CopySide::Target, error); };
    if (call == TargetCall::KeepTimesOrMode) return target(CopyCause::NotKept);
    switch (error) {
        case ENOTSUP:  // EOPNOTSUPP too: one value on Linux
            if (call == TargetCall::Rename) return target(CopyCause::CantRename);
            if (call == TargetCall::OpenForWriting) return target(CopyCause::WritesRefused);
            return target(CopyCause::Other);
        case EXDEV:
        case ENOSYS:
            return target(call == TargetCall::Rename ? CopyCause::CantRename : CopyCause::Other);
        case ENOSPC:
        case EDQUOT:
            return target(CopyCause::NoSpace);
        case EROFS:
            return target(CopyCause::MediumReadOnly);
        case EPERM:
            // A FAT card's driver refuses some renames so.
            if (call == TargetCall::Rename) return target(CopyCause::CantRename);
            return target(CopyCause::NoAccess);
        case EACCES:
            return target(CopyCause::NoAccess);
        case EFBIG:
            return target(CopyCause::TooLarge);
        case ENAMETOOLONG:
            return target(CopyCause::NameRefused);
        case EISDIR:
            return target(CopyCause::TargetIsFolder);
        case ENOENT:
            return target(FolderExists(folder) ? CopyCause::NameRefused : CopyCause::MediumGone);
        case EEXIST:
            return target(call == TargetCall::MakeFolder ? CopyCause::NameTaken : CopyCause::Other);
        default:
            return target(MediumFails(error) ? CopyCause::MediumGone : CopyCause::Other);
    }
}

CopyError GivenUpCopy() {
    return Make(CopyCause::GivenUp, CopySide::Target, 0);
}

CopyError SourceError(int error, std::optional<std::uint64_t> device) {
    if (MediumGoneFrom(error)) return Make(CopyCause::MediumGone, CopySide::Source, error);
    if (error == ENOENT || error == ENOTDIR) {
        const bool mediumGone = device && !IsDeviceMounted(*device);
        return Make(mediumGone ? CopyCause::MediumGone : CopyCause::SourceGone, CopySide::Source,
                    error);
    }
    // Unreadable covers a bad block (EIO), a file we may not read, a folder or a device.
    return Make(CopyCause::SourceUnreadable, CopySide::Source, error);
}

}  // namespace trekvoz::platform
