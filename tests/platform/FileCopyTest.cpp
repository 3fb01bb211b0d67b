#include "platform/system/FileCopy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The names in a folder, so a test sees a temporary file that was left behind.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Uses lstat, so a symbolic link reports its own type and not that of the file it points to. The
// result holds the type bits too; callers that want only the permissions mask it with 07777. If
// lstat fails, the test is marked failed and the zeroed mode 0 comes back.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// Sets the umask for one test and gives the old one back.
class ScopedUmask final {
  public:
    // umask sets the new mask and returns the old one in the same call. The mask belongs to the
    // whole process, so without the destructor it would leak into later tests.
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

  private:
    mode_t old_;
};

class FileCopyTest : public ::testing::Test {
  protected:
    // Must stay the first member: the initialisers of source and out call it, and members are
    // built in the order they are declared.
    TempDir dir;
    const std::string source = dir.write("src/Летний дождь.mp3", "new content");
    const std::string out = dir.mkdir("out");
};

TEST_F(FileCopyTest, NewFileGetsContentModeAndModificationTime) {
    const ScopedUmask mask(027);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    const std::string target = out + "/Letniy_dozhd'.mp3";
    ASSERT_TRUE(CopyFileA(source, target));
    EXPECT_EQ(TempDir::read(target), "new content");
    EXPECT_EQ(ModeOf(target) & 07777, 0640u);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1'000'000'000);
    EXPECT_EQ(info.st_mtim.tv_nsec, 123'456'789);
    EXPECT_EQ(Names(out), std::vector<std::string>{"Letniy_dozhd'.mp3"});
}

TEST_F(FileCopyTest, ReplacesAnExistingFileAndKeepsItsMode) {
    const std::string target = dir.write("out/a.mp3", "old content that is longer");
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    ASSERT_TRUE(CopyFileA(source, target));
    EXPECT_EQ(TempDir::read(target), "new content");
    EXPECT_EQ(ModeOf(target) & 07777, 0604u);
    EXPECT_EQ(Names(out), std::vector<std::string>{"a.mp3"});
}

TEST_F(FileCopyTest, OtherCaseTargetIsReplacedUnderItsDiskName) {
    dir.write("out/ЛЕТНИЙ Дождь.MP3", "old");
    ASSERT_TRUE(CopyFileA(source, out + "/летний дождь.mp3"));
    EXPECT_EQ(Names(out), std::vector<std::string>{"ЛЕТНИЙ Дождь.MP3"});
    EXPECT_EQ(TempDir::read(out + "/ЛЕТНИЙ Дождь.MP3"), "new content");
}

TEST_F(FileCopyTest, SourceSpeltInOtherCaseIsFound) {
    ASSERT_TRUE(CopyFileA(dir.at("SRC/летний ДОЖДЬ.mp3"), out + "/a.mp3"));
    EXPECT_EQ(TempDir::read(out + "/a.mp3"), "new content");
}

TEST_F(FileCopyTest, SymbolicLinkIsReplacedNotFollowed) {
    const std::string elsewhere = dir.write("elsewhere.mp3", "must stay");
    const std::string target = out + "/a.mp3";
    fs::create_symlink(elsewhere, target);
    ASSERT_TRUE(CopyFileA(source, target));
    // Would fail if the link were still there, because ModeOf looks at the link itself.
    EXPECT_TRUE(S_ISREG(ModeOf(target)));
    EXPECT_EQ(TempDir::read(target), "new content");
    EXPECT_EQ(TempDir::read(elsewhere), "must stay");
}

TEST_F(FileCopyTest, RefusalsLeaveEverythingAsItWas) {
    struct Case {
        const char* name;
        std::string source;
        std::string target;
    };
    const std::string readOnly = dir.write("out/read-only.mp3", "old");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    const std::string folder = dir.mkdir("out/folder.mp3");
    const Case cases[] = {
        // Root could write it, but Windows' read-only attribute holds for everybody.
        {"read-only target", source, readOnly},
        {"directory at the target", source, folder},
        {"source missing", dir.at("src/gone.mp3"), out + "/gone.mp3"},
        {"source is a folder", dir.at("src"), out + "/src"},
        {"target folder missing", source, out + "/missing/a.mp3"},
        {"name too long", source, out + "/" + std::string(256, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CopyFileA(c.source, c.target));
        EXPECT_EQ(Names(out), (std::vector<std::string>{"folder.mp3", "read-only.mp3"}));
        EXPECT_EQ(TempDir::read(readOnly), "old");
        EXPECT_TRUE(Names(folder).empty());
    }
}

TEST_F(FileCopyTest, CopyOntoItselfKeepsTheContent) {
    // A copy that emptied the target before reading the source would destroy the only content
    // here.
    ASSERT_TRUE(CopyFileA(source, source));
    EXPECT_EQ(TempDir::read(source), "new content");
}

TEST_F(FileCopyTest, FullMediumLeavesNoPartialFileAndTheOldTargetIntact) {
    const std::string card = dir.mkdir("card");
    const testing::TmpfsMount mount(card, "256k");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();

    const std::string big = dir.write("src/big.mp3", std::string(1024 * 1024, 'b'));
    const std::string target = card + "/big.mp3";
    dir.write("card/big.mp3", "old");
    EXPECT_FALSE(CopyFileA(big, target));
    EXPECT_EQ(Names(card), std::vector<std::string>{"big.mp3"});
    EXPECT_EQ(TempDir::read(target), "old");

    // The space is free again for a copy that fits, across file systems.
    ASSERT_TRUE(CopyFileA(source, target));
    EXPECT_EQ(TempDir::read(target), "new content");
}

TEST_F(FileCopyTest, LargeFileArrivesWhole) {
    // Larger than one chunk of the kernel copy, and not a multiple of it.
    std::string data(9 * 1024 * 1024 + 7, '\0');
    // The pattern repeats after 251 bytes, a length that doesn't divide a power-of-two chunk, so a
    // chunk that is lost, doubled or swapped changes the data. For example, byte 8 is 248 and byte
    // 9 is 279 % 251 = 28.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 % 251);
    const std::string big = dir.write("src/big.bin", data);
    ASSERT_TRUE(CopyFileA(big, out + "/big.bin"));
    // Compared inside EXPECT_TRUE so that a failure doesn't print two strings of 9 MiB.
    EXPECT_TRUE(TempDir::read(out + "/big.bin") == data);
}

TEST(WriteFileReplacingTest, WritesReplacesAndRefusesLikeACopy) {
    TempDir dir;
    const std::string target = dir.write("Doroga.mpl", "old playlist with more lines\r\n");
    ASSERT_TRUE(WriteFileReplacing(target, "a.mp3\r\n"));
    EXPECT_EQ(TempDir::read(target), "a.mp3\r\n");
    ASSERT_TRUE(WriteFileReplacing(dir.at("empty.mpl"), ""));
    EXPECT_EQ(TempDir::read(dir.at("empty.mpl")), "");

    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_FALSE(WriteFileReplacing(target, "x"));
    EXPECT_EQ(TempDir::read(target), "a.mp3\r\n");
    EXPECT_FALSE(WriteFileReplacing(dir.at(std::string(252, 'x') + ".mpl"), "x"));
    EXPECT_FALSE(WriteFileReplacing(dir.at("missing/a.mpl"), "x"));
    EXPECT_EQ(Names(dir.path().string()), (std::vector<std::string>{"Doroga.mpl", "empty.mpl"}));
}

TEST(WriteFileReplacingTest, FullMediumLeavesNothing) {
    TempDir dir;
    const std::string card = dir.mkdir("card");
    const testing::TmpfsMount mount(card, "64k");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    EXPECT_FALSE(WriteFileReplacing(card + "/a.mpl", std::string(256 * 1024, 'x')));
    EXPECT_TRUE(Names(card).empty());
}

}  // namespace
}  // namespace trekvoz::platform
