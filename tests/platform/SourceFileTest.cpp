#include "platform/system/SourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

// A source is opened only when it is a regular file, found as Windows would find it, and then
// reads as any descriptor does; what else stands at the path says why it was refused.
TEST(SourceFileTest, OpensRegularFilesOnlyForBlockingReads) {
    const testing::TempDir dir;
    dir.write("Music/Song.flac", "12345");
    const std::string fifo = dir.at("Music/fifo.flac");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        int error;
        bool notRegular;
    };
    const Case cases[] = {
        {"a regular file", dir.at("Music/Song.flac"), 0, false},
        {"spelt in other case", dir.at("music/SONG.FLAC"), 0, false},
        {"with dot steps", dir.at("Music/gone/../Song.flac"), 0, false},
        {"a FIFO", fifo, EINVAL, true},
        {"a device", "/dev/zero", EINVAL, true},
        {"a folder", dir.at("Music"), EISDIR, true},
        {"a folder spelt in other case", dir.at("MUSIC"), EISDIR, true},
        {"nothing", dir.at("Music/gone.flac"), ENOENT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenedFile opened = OpenSourceFile(c.path);
        EXPECT_EQ(opened.error, c.error);
        EXPECT_EQ(RefusedAsNotRegular(opened), c.notRegular);
        EXPECT_EQ(opened.fd.valid(), c.error == 0);
        if (c.error != 0) continue;
        EXPECT_EQ(opened.info.st_size, 5);
        const int flags = fcntl(opened.fd.get(), F_GETFL);
        EXPECT_EQ(flags & O_NONBLOCK, 0);
        EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
        EXPECT_EQ(fcntl(opened.fd.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        char first = 0;
        EXPECT_EQ(read(opened.fd.get(), &first, 1), 1);
        EXPECT_EQ(first, '1');
    }
}

}  // namespace
}  // namespace trekvoz::platform
