#include "copy/plan/FreeSpaceMB.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cmath>

#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

TEST(FreeSpaceMBTest, Arithmetic) {
    struct Case {
        std::int64_t bytes;
        double expected;
    };
    const Case cases[] = {
        {1073741824, 1024.07},       // 1 GiB: divided by 10485, not by 1048576
        {4LL * 1073741824, 4096.3},  // 4 GiB: beyond 32 bits
        {-1, 0},                     // unknown
        {0, 0},
        {5242, 0},  // just below half a hundredth
        {5243, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const double mb = FreeSpaceMBFromBytes(c.bytes);
        EXPECT_EQ(mb, c.expected);
        EXPECT_FALSE(std::signbit(mb)) << "would print as -0";
    }
}

TEST(FreeSpaceMBTest, QueriesTheFolderFileSystem) {
    testing::TempDir dir;
    struct statvfs info {};
    ASSERT_EQ(statvfs(dir.path().c_str(), &info), 0);
    const double expected =
        static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize) / 1048500.0;
    // Other programs write to the same disk meanwhile: allow a few megabytes of drift.
    EXPECT_NEAR(GetFreeSpaceMB(dir.path().string()), expected, 16.0);
    EXPECT_GT(GetFreeSpaceMB(dir.path().string()), 0);
    EXPECT_EQ(GetFreeSpaceMB(dir.at("no/such/folder")), 0);
}

}  // namespace
}  // namespace trekvoz
