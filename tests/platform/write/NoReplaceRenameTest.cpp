// Renames that never replace, on the file systems a card folder may be on: one that takes
// RENAME_NOREPLACE, FUSE drivers that answer it EINVAL (the exFAT driver on libfuse 2) and one
// that passes it on.
#include "platform/write/NoReplaceRename.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ExfatCard.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz::platform {
namespace {

using testing::TempDir;

// In `folder`: a taken name stays as it is, before and after the destination is known to lack
// the flag, and a free name is taken; whether it takes the flag is learned from the free one.
void ExpectRenamesNeverReplace(const std::string& folder, bool takesFlag) {
    const std::string a = folder + "/a.mp3";
    const std::string b = folder + "/b.mp3";
    const std::string c = folder + "/c.mp3";
    {
        std::ofstream(a) << "a";
        std::ofstream(b) << "b";
    }
    DestinationTraits destination;
    EXPECT_EQ(RenameWithoutReplacing(a, b, destination), EEXIST);
    // The kernel answers a taken name before the file system is asked: that tells nothing.
    EXPECT_TRUE(destination.takesNoReplace);
    EXPECT_EQ(RenameWithoutReplacing(a, c, destination), 0);
    EXPECT_EQ(destination.takesNoReplace, takesFlag);
    EXPECT_EQ(RenameWithoutReplacing(c, b, destination), EEXIST);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(TempDir::read(b), "b");
    EXPECT_EQ(TempDir::read(c), "a");
}

TEST(NoReplaceRenameTest, TmpfsTakesTheFlag) {
    TempDir dir;
    const std::string folder = dir.mkdir("tmpfs");
    const testing::TmpfsMount mount(folder, "1m");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    ExpectRenamesNeverReplace(folder, true);
}

TEST(NoReplaceRenameTest, AFuseDriverWithoutTheFlagHasTheNameLookedAtFirst) {
    TempDir dir;
    testing::FaultFileSystem card(dir.mkdir("card-data"), dir.mkdir("card"));
    if (!card.mounted()) GTEST_SKIP() << card.error();
    ExpectRenamesNeverReplace(dir.at("card"), false);
}

TEST(NoReplaceRenameTest, AFuseDriverThatPassesTheFlagOnIsTrusted) {
    TempDir dir;
    testing::FaultFileSystem card(dir.mkdir("card-data"), dir.mkdir("card"));
    if (!card.mounted()) GTEST_SKIP() << card.error();
    testing::Faults faults;
    faults.renameFlags = true;
    card.Set(faults);
    ExpectRenamesNeverReplace(dir.at("card"), true);
}

// The exFAT driver here is the libfuse 2 driver the fallback is for.
TEST(NoReplaceRenameTest, TheExfatDriverLacksTheFlag) {
    TempDir dir;
    const testing::ExfatCard card(dir.mkdir("exfat"), 16 * 1024 * 1024);
    if (!card.mounted()) GTEST_SKIP() << card.error();
    ExpectRenamesNeverReplace(card.path(), false);
}

}  // namespace
}  // namespace trekvoz::platform
