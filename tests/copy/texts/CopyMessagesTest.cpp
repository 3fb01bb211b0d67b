#include "copy/texts/CopyMessages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using platform::CopyError;
using platform::TargetCall;

// A system call the program makes, and the errno values Linux documents for it (with those a
// FUSE mount adds to every call).
struct Call {
    const char* name;
    bool source;      // made on the song to copy, else on the card
    TargetCall call;  // on the card: what the errno means there
    std::vector<int> errors;
};

std::vector<Call> Calls() {
    const std::vector<int> open = {
        EACCES, EBADF, EBUSY,        EDQUOT, EEXIST,  EFAULT, EFBIG,     EINTR,     EINVAL,
        EISDIR, ELOOP, EMFILE,       ENFILE, ENODEV,  ENOENT, ENOMEM,    ENOSPC,    ENOTDIR,
        ENXIO,  EPERM, ENAMETOOLONG, EROFS,  ETXTBSY, EAGAIN, EOVERFLOW, EOPNOTSUPP};
    const std::vector<int> read = {EAGAIN, EBADF, EFAULT, EINTR, EINVAL, EIO, EISDIR};
    return {
        {"open", false, TargetCall::OpenForWriting, open},
        {"openat", false, TargetCall::OpenForWriting, open},
        {"open of a song", true, TargetCall::Write, open},
        {"read of a song", true, TargetCall::Write, read},
        {"mkdir",
         false,
         TargetCall::MakeFolder,
         {EACCES, EBADF, EDQUOT, EEXIST, EFAULT, EINVAL, ELOOP, EMLINK, ENAMETOOLONG, ENOENT,
          ENOMEM, ENOSPC, ENOTDIR, EPERM, EROFS}},
        {"rename",
         false,
         TargetCall::Rename,
         {EACCES, EBUSY, EDQUOT, EFAULT, EINVAL, EISDIR, ELOOP, EMLINK, ENAMETOOLONG, ENOENT,
          ENOMEM, ENOSPC, ENOTDIR, ENOTEMPTY, EEXIST, EPERM, EROFS, EXDEV, EBADF}},
        {"renameat2", false, TargetCall::Rename, {EEXIST, EINVAL, ENOENT, EBADF, ENOTDIR}},
        {"unlink",
         false,
         TargetCall::Write,
         {EACCES, EBUSY, EFAULT, EIO, EISDIR, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EPERM,
          EROFS, EBADF, EINVAL}},
        {"write",
         false,
         TargetCall::Write,
         {EAGAIN, EBADF, EDESTADDRREQ, EDQUOT, EFAULT, EFBIG, EINTR, EINVAL, EIO, ENOSPC, EPERM,
          EPIPE}},
        {"fsync", false, TargetCall::Write, {EBADF, EIO, ENOSPC, EROFS, EINVAL, EDQUOT}},
        {"statfs",
         false,
         TargetCall::Write,
         {EACCES, EFAULT, EINTR, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOSYS, ENOTDIR,
          EOVERFLOW}},
        {"any call on a FUSE mount",
         false,
         TargetCall::Write,
         {ENOTCONN, ECONNABORTED, ESTALE, EIO, ENXIO, ENODEV}},
    };
}

// Every errno those calls can give is said in Russian words of its own, never as a number.
TEST(CopyMessagesTest, EveryErrnoOfTheCallsMadeHasWords) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    for (const Call& call : Calls()) {
        for (const int error : call.errors) {
            SCOPED_TRACE(std::string(call.name) + ": " + strerrorname_np(error));
            const CopyError made = call.source ? platform::SourceError(error, std::nullopt)
                                               : platform::TargetError(error, folder, call.call);
            const std::string text = CauseText(made);
            EXPECT_EQ(text.find("код"), std::string::npos) << text;
            EXPECT_EQ(text.find("непредвиденная"), std::string::npos) << text;
            EXPECT_GT(text.size(), 10U) << text;
        }
    }
}

// The causes a user can do something about are told apart, each in words of its own.
TEST(CopyMessagesTest, EachCauseAUserCanActOnHasItsOwnWords) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    const int errors[] = {ELOOP, ENOTDIR, ENAMETOOLONG, EACCES,  EPERM, EROFS,  ENOSPC, EDQUOT,
                          EIO,   ENODEV,  ENXIO,        ETXTBSY, EFBIG, EMFILE, ENFILE};
    std::set<std::string> texts;
    for (const int error : errors) {
        SCOPED_TRACE(strerrorname_np(error));
        const std::string text = CauseText(platform::TargetError(error, folder));
        EXPECT_TRUE(texts.insert(text).second) << text << " is another cause's too";
    }
}

TEST(CopyMessagesTest, AnErrnoNoWordsKnowIsNamedNotNumbered) {
    testing::TempDir dir;
    const std::string text = CauseText(platform::TargetError(EHWPOISON, dir.path().string()));
    EXPECT_EQ(text, "непредвиденная ошибка системы (EHWPOISON)");
}

TEST(CopyMessagesTest, AFolderThatCantBeMadeIsNamedWithItsCause) {
    testing::TempDir dir;
    const CopyError taken =
        platform::TargetError(EEXIST, dir.path().string(), TargetCall::MakeFolder);
    EXPECT_EQ(FolderFailureMessage("/media/card/Дорога", taken),
              "Не удалось создать папку /media/card/Дорога: на её месте уже есть файл или ссылка");
}

}  // namespace
}  // namespace trekvoz
