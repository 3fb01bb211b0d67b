#include "platform/write/CopyError.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

TEST(CopyErrorTest, ErrnoOfTheTargetSide) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    struct Case {
        int error;
        const char* name;
        std::string folder;
        CopyCause cause;
    };
    const Case cases[] = {
        {ENOSPC, "ENOSPC", folder, CopyCause::NoSpace},
        {EDQUOT, "EDQUOT", folder, CopyCause::NoSpace},
        {EIO, "EIO", folder, CopyCause::MediumGone},
        {ENODEV, "ENODEV", folder, CopyCause::MediumGone},
        {ENXIO, "ENXIO", folder, CopyCause::MediumGone},
        {ENOTCONN, "ENOTCONN", folder, CopyCause::MediumGone},
        {ESTALE, "ESTALE", folder, CopyCause::MediumGone},
        {ECONNABORTED, "ECONNABORTED", folder, CopyCause::MediumGone},
        // exFAT over FUSE refuses a name it can't store with ENOENT.
        {ENOENT, "ENOENT, folder there", folder, CopyCause::NameRefused},
        {ENOENT, "ENOENT, folder vanished", folder + "/gone", CopyCause::MediumGone},
        {EROFS, "EROFS", folder, CopyCause::MediumReadOnly},
        {EACCES, "EACCES", folder, CopyCause::NoAccess},
        {EPERM, "EPERM", folder, CopyCause::NoAccess},
        {EFBIG, "EFBIG", folder, CopyCause::TooLarge},
        {ENAMETOOLONG, "ENAMETOOLONG", folder, CopyCause::NameRefused},
        {EMFILE, "EMFILE", folder, CopyCause::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CopyError error = TargetError(c.error, c.folder);
        EXPECT_EQ(error.cause, c.cause);
        EXPECT_EQ(error.side, CopySide::Target);
        EXPECT_EQ(error.error, c.error);
    }
}

TEST(CopyErrorTest, TheCallTellsWhatARefusalMeans) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    struct Case {
        int error;
        const char* name;
        TargetCall call;
        CopyCause cause;
    };
    const Case cases[] = {
        {EOPNOTSUPP, "EOPNOTSUPP from a rename", TargetCall::Rename, CopyCause::CantRename},
        {ENOTSUP, "ENOTSUP from a rename", TargetCall::Rename, CopyCause::CantRename},
        {EXDEV, "EXDEV from a rename", TargetCall::Rename, CopyCause::CantRename},
        {ENOSYS, "ENOSYS from a rename", TargetCall::Rename, CopyCause::CantRename},
        {EPERM, "EPERM from a rename", TargetCall::Rename, CopyCause::CantRename},
        {EOPNOTSUPP, "EOPNOTSUPP from a time or mode", TargetCall::KeepTimesOrMode,
         CopyCause::NotKept},
        {EPERM, "EPERM from a time or mode", TargetCall::KeepTimesOrMode, CopyCause::NotKept},
        {EOPNOTSUPP, "EOPNOTSUPP from an open for writing", TargetCall::OpenForWriting,
         CopyCause::WritesRefused},
        {EPERM, "EPERM from an open for writing", TargetCall::OpenForWriting, CopyCause::NoAccess},
        {ENOSPC, "ENOSPC from an open for writing", TargetCall::OpenForWriting, CopyCause::NoSpace},
        {EOPNOTSUPP, "EOPNOTSUPP from a write", TargetCall::Write, CopyCause::Other},
        {EROFS, "EROFS from a rename", TargetCall::Rename, CopyCause::MediumReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CopyError error = TargetError(c.error, folder, c.call);
        EXPECT_EQ(error.cause, c.cause);
        EXPECT_EQ(error.error, c.error);
    }
}

TEST(CopyErrorTest, ErrnoOfTheSourceSide) {
    struct stat root {};
    ASSERT_EQ(stat("/", &root), 0);
    const std::uint64_t mounted = root.st_dev;
    const std::uint64_t unmounted = ~std::uint64_t{0};
    struct Case {
        int error;
        const char* name;
        std::optional<std::uint64_t> device;
        CopyCause cause;
    };
    const Case cases[] = {
        {ENOENT, "ENOENT, its medium still mounted", mounted, CopyCause::SourceGone},
        {ENOENT, "ENOENT, its device not known", std::nullopt, CopyCause::SourceGone},
        {ENOENT, "ENOENT, its mount vanished", unmounted, CopyCause::MediumGone},
        {ENOTDIR, "ENOTDIR", mounted, CopyCause::SourceGone},
        {ENOTCONN, "ENOTCONN", mounted, CopyCause::MediumGone},
        {ENODEV, "ENODEV", mounted, CopyCause::MediumGone},
        {ENXIO, "ENXIO", mounted, CopyCause::MediumGone},
        {EIO, "EIO: a bad block", mounted, CopyCause::SourceUnreadable},
        {EACCES, "EACCES", mounted, CopyCause::SourceUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CopyError error = SourceError(c.error, c.device);
        EXPECT_EQ(error.cause, c.cause);
        EXPECT_EQ(error.side, CopySide::Source);
    }
}

}  // namespace
}  // namespace trekvoz::platform
