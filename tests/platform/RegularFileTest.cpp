/*
 * Checks that opening a path yields a usable descriptor for a regular file and otherwise an errno
 * value naming the obstacle. A table pairs the kinds of things that can stand at a path with the
 * expected error, and one loop opens them all. Error 0 and a valid descriptor must go together.
 */
#include "platform/system/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

// Only a regular file is kept open; what stands at the path otherwise says why not, and a
// FIFO with no writer answers at once.
TEST(RegularFileTest, OpensRegularFilesOnly) {
    const testing::TempDir dir;
    const std::string file = dir.write("song.mp3", "12345");
    const std::string link = dir.at("link.mp3");
    std::filesystem::create_symlink(file, link);
    const std::string fifo = dir.at("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        int extraFlags;
        int error;
    };
    const Case cases[] = {
        {.name = "a regular file", .path = file, .extraFlags = 0, .error = 0},
        {.name = "a link to one", .path = link, .extraFlags = 0, .error = 0},
        {.name = "a link, not followed", .path = link, .extraFlags = O_NOFOLLOW, .error = ELOOP},
        {.name = "a folder", .path = dir.mkdir("folder"), .extraFlags = 0, .error = EISDIR},
        {.name = "a FIFO", .path = fifo, .extraFlags = 0, .error = EINVAL},
        {.name = "a device", .path = "/dev/null", .extraFlags = 0, .error = EINVAL},
        {.name = "nothing", .path = dir.at("gone.mp3"), .extraFlags = 0, .error = ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenedFile opened = OpenRegularFile(c.path, c.extraFlags);
        EXPECT_EQ(opened.error, c.error);
        EXPECT_EQ(opened.fd.valid(), c.error == 0);
        // After a refusal there is no descriptor to examine, so the checks below are for opened
        // files only.
        if (c.error != 0) continue;
        EXPECT_EQ(opened.info.st_size, 5);
        // Close-on-exec keeps the descriptor from leaking into programs started later.
        EXPECT_EQ(fcntl(opened.fd.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        char byte = 0;
        // Getting "1" first shows that opening consumed none of the content.
        EXPECT_EQ(read(opened.fd.get(), &byte, 1), 1);
        EXPECT_EQ(byte, '1');
    }
}

}  // namespace
}  // namespace trekvoz::platform
