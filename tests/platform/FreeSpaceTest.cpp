#include "platform/system/FreeSpace.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

std::int64_t StatvfsBytes(const std::string& path) {
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

TEST(FreeSpaceTest, AvailableBytesOfAFolder) {
    testing::TempDir dir;
    const std::string folder = dir.mkdir("Музыка");
    const std::int64_t expected = StatvfsBytes(folder);
    ASSERT_GT(expected, 0);
    // Other programs write to the same disk meanwhile.
    EXPECT_NEAR(static_cast<double>(AvailableBytes(folder)), static_cast<double>(expected),
                16.0 * 1024 * 1024);
    // Spelt in other letter case, the folder is still found, as on Windows.
    EXPECT_GT(AvailableBytes(dir.at("МУЗЫКА")), 0);
}

TEST(FreeSpaceTest, UnknownFolderGivesMinusOne) {
    testing::TempDir dir;
    EXPECT_EQ(AvailableBytes(dir.at("missing/deeper")), -1);
    EXPECT_EQ(AvailableBytes(""), -1);
}

}  // namespace
}  // namespace trekvoz::platform
