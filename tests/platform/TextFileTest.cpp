/*
 * Checks that a file is read whole into memory as raw bytes, and that what can't be read gives
 * std::nullopt. An empty file is a success with an empty string, so callers can tell it from a
 * failure. The permission test reads in an unprivileged child process, because root would pass the
 * permission bits.
 */
#include "platform/system/TextFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace trekvoz::platform {
namespace {

using testing::TempDir;

TEST(ReadFileBytesTest, ReadsARegularFileWholeUnderAnyLetterCase) {
    TempDir dir;
    // The explicit length 11 keeps the NUL byte, at which a plain literal would end. With the
    // 200,000 letters the file has 200,011 bytes.
    const std::string bytes = std::string("#EXTM3U\r\n\0\xFF", 11) + std::string(200000, 'x');
    dir.write("Лист.m3u", bytes);
    EXPECT_EQ(ReadFileBytes(dir.at("ЛИСТ.M3U")), bytes);
    EXPECT_EQ(ReadFileBytes(dir.write("empty.m3u", "")), "");
}

TEST(ReadFileBytesTest, GivesNothingForWhatIsNoReadableFile) {
    TempDir dir;
    const std::string fifo = dir.at("pipe.m3u");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(ReadFileBytes(fifo), std::nullopt);  // and does not wait for a writer
    EXPECT_EQ(ReadFileBytes(dir.mkdir("folder.m3u")), std::nullopt);
    EXPECT_EQ(ReadFileBytes(dir.at("missing.m3u")), std::nullopt);
}

TEST(ReadFileBytesTest, GivesNothingWithoutReadPermission) {
    TempDir dir;
    // The child runs as another user and must be able to pass through this folder; otherwise both
    // files would fail for the wrong reason.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const std::string locked = dir.write("locked.m3u", "#EXTM3U\n");
    const std::string open = dir.write("open.m3u", "#EXTM3U\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::permissions(open, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // 0: as expected; 2: the locked file was read; 3: the open one was not.
    const std::optional<int> result = testing::RunUnprivileged([&] {
        if (ReadFileBytes(locked)) return 2;
        if (ReadFileBytes(open) != "#EXTM3U\n") return 3;
        return 0;
    });
    // An empty result means the child never gave an answer, which says nothing about reading.
    if (!result) GTEST_SKIP() << "cannot run a child process as user 65534";
    EXPECT_EQ(*result, 0);
}

}  // namespace
}  // namespace trekvoz::platform
