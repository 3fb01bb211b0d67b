#include "platform/system/WholeFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace trekvoz::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(ReadWholeFileTest, ReadsARegularFileWholeUnderAnyLetterCase) {
    TempDir dir;
    const std::string bytes = std::string("#EXTM3U\r\n\0\xFF", 11) + std::string(200000, 'x');
    dir.write("Лист.m3u", bytes);
    const auto read = ReadWholeFile(dir.at("ЛИСТ.M3U"), kPlaylistBound);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, bytes);
    const auto empty = ReadWholeFile(dir.write("empty.m3u", ""), kPlaylistBound);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, "");
}

TEST(ReadWholeFileTest, RefusesWhatIsNoRegularFileOrIsOverTheBound) {
    TempDir dir;
    const std::string fifo = dir.at("pipe.m3u");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string pagemap = dir.at("pagemap.m3u");
    fs::create_symlink("/proc/self/pagemap", pagemap);
    dir.write("bound.m3u", std::string(1000, 'x'));
    struct Case {
        const char* name;
        std::string path;
        std::uint64_t bound;
        ReadRefusal refusal;
    };
    const Case cases[] = {
        {"a pipe, without waiting for a writer", fifo, kPlaylistBound, ReadRefusal::NotAFile},
        {"a folder", dir.mkdir("folder.m3u"), kPlaylistBound, ReadRefusal::NotAFile},
        {"a device that never ends", "/dev/zero", kPlaylistBound, ReadRefusal::NotAFile},
        {"nothing", dir.at("missing.m3u"), kPlaylistBound, ReadRefusal::Missing},
        {"a byte over the bound", dir.at("bound.m3u"), 999, ReadRefusal::TooLarge},
        // It reports size 0 and never ends.
        {"/proc/self/pagemap", "/proc/self/pagemap", 1024 * 1024, ReadRefusal::TooLarge},
        {"a link to /proc/self/pagemap", pagemap, kMountTableBound, ReadRefusal::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ReadWholeFile(c.path, c.bound);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.refusal);
    }
    const auto atTheBound = ReadWholeFile(dir.at("bound.m3u"), 1000);
    ASSERT_TRUE(atTheBound.ok());
    EXPECT_EQ(atTheBound->size(), 1000u);
}

TEST(ReadWholeFileTest, ReadsAProcFileThatReportsNoSize) {
    struct stat info {};
    ASSERT_EQ(stat("/proc/self/mountinfo", &info), 0);
    ASSERT_EQ(info.st_size, 0);
    const auto read = ReadWholeFile("/proc/self/mountinfo", kMountTableBound);
    ASSERT_TRUE(read.ok());
    EXPECT_NE(read->find(" / / "), std::string::npos) << *read;  // the root's mount
    EXPECT_TRUE(read->ends_with('\n'));
}

TEST(ReadWholeFileTest, RefusesAFileWithoutReadPermission) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const std::string locked = dir.write("locked.m3u", "#EXTM3U\n");
    const std::string open = dir.write("open.m3u", "#EXTM3U\n");
    fs::permissions(locked, fs::perms::none);
    fs::permissions(open, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // 0: as expected; 2: the locked file was read; 3: the open one was not.
    const std::optional<int> result = testing::RunUnprivileged([&] {
        const auto lockedRead = ReadWholeFile(locked, kPlaylistBound);
        if (lockedRead.ok() || lockedRead.error() != ReadRefusal::Unreadable) return 2;
        const auto openRead = ReadWholeFile(open, kPlaylistBound);
        if (!openRead.ok() || *openRead != "#EXTM3U\n") return 3;
        return 0;
    });
    if (!result) GTEST_SKIP() << "cannot run a child process as user 65534";
    EXPECT_EQ(*result, 0);
}

// The descriptor through which process `pid` has `path` open, and how far it has read.
std::optional<long long> ReadOffset(pid_t pid, const std::string& path) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const fs::directory_entry& fd : fs::directory_iterator(fds, error)) {
        if (fs::read_symlink(fd.path(), error) != path) continue;
        const std::string info = TempDir::read("/proc/" + std::to_string(pid) + "/fdinfo/" +
                                               fd.path().filename().string());
        const std::size_t digits = info.find_first_of("0123456789");
        long long offset = 0;
        if (!info.starts_with("pos:") || digits == std::string::npos ||
            std::from_chars(info.data() + digits, info.data() + info.size(), offset).ec !=
                std::errc())
            return std::nullopt;
        return offset;
    }
    return std::nullopt;
}

constexpr std::size_t kMiB = 1024 * 1024;

// Reads the file of `start` bytes in a child process, which is stopped once it has read some
// of it and not yet all; the file grows by `growth` bytes, and the child goes on. The child's
// exit status: 0 for the refusal as too large, 10 + the megabytes read, or 99 for another
// refusal; nothing when the child was not caught half-way.
std::optional<int> ReadWhileItGrows(const std::string& path, std::size_t start, std::size_t growth,
                                    std::uint64_t bound) {
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        const auto read = ReadWholeFile(path, bound);
        if (read.ok()) _exit(10 + static_cast<int>(read->size() / kMiB));
        _exit(read.error() == ReadRefusal::TooLarge ? 0 : 99);
    }
    int wait = 0;
    for (std::optional<long long> offset; !offset || *offset == 0;) {
        if (waitpid(child, &wait, WNOHANG) == child) return std::nullopt;  // read it all
        offset = ReadOffset(child, path);
    }
    kill(child, SIGSTOP);
    waitpid(child, &wait, WUNTRACED);
    const std::optional<long long> offset = ReadOffset(child, path);
    const bool halfWay = WIFSTOPPED(wait) && offset && *offset < static_cast<long long>(start);
    if (halfWay) std::ofstream(path, std::ios::binary | std::ios::app) << std::string(growth, 'y');
    kill(child, halfWay ? SIGCONT : SIGKILL);
    if (WIFSTOPPED(wait)) waitpid(child, &wait, 0);
    if (!halfWay || !WIFEXITED(wait)) return std::nullopt;
    return WEXITSTATUS(wait);
}

// What the file reported when it was opened is no limit, in either direction.
TEST(ReadWholeFileTest, AFileThatGrowsWhileReadIsReadOnToItsBound) {
    constexpr std::size_t kStart = 8 * kMiB;
    constexpr std::uint64_t kBound = 12 * kMiB;
    struct Case {
        const char* name;
        std::size_t growth;
        int status;
    };
    const Case cases[] = {
        {"past the bound", 8 * kMiB, 0},
        {"within the bound", 2 * kMiB, 10 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string path =
            fs::canonical(dir.write("growing.m3u", std::string(kStart, 'x'))).string();
        std::optional<int> status;
        // The child may read it all before it is caught: then it is tried again.
        for (int attempt = 0; attempt < 20 && !status; ++attempt)
            status = ReadWhileItGrows(path, kStart, c.growth, kBound);
        if (!status) GTEST_SKIP() << "the reader was never caught half-way through the file";
        EXPECT_EQ(*status, c.status);
    }
}

}  // namespace
}  // namespace trekvoz::platform
