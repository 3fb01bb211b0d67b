#include "platform/write/TargetFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

using testing::TempDir;

TEST(CreateDirTest, CreatesOneFolderInAParentOfAnyCase) {
    TempDir dir;
    dir.mkdir("Dest/Taken");
    EXPECT_TRUE(CreateDir(dir.at("DEST/New")).ok());
    EXPECT_TRUE(std::filesystem::is_directory(dir.at("Dest/New")));
    EXPECT_FALSE(CreateDir(dir.at("dest/TAKEN")).ok());  // Windows sees the same name
    EXPECT_FALSE(CreateDir(dir.at("Missing/New")).ok());
    EXPECT_FALSE(std::filesystem::exists(dir.at("dest/TAKEN")));
}

}  // namespace
}  // namespace trekvoz::platform
