#include "platform/write/CardWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/write/ReplacingFile.h"
#include "platform/write/TargetFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// Sets the umask for one test and gives the old one back.
class ScopedUmask final {
  public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

  private:
    mode_t old_;
};

class CardWriterTest : public ::testing::Test {
  protected:
    TempDir dir;
    const std::string source = dir.write("src/Летний дождь.mp3", "new content");
    const std::string out = dir.mkdir("out");
};

TEST_F(CardWriterTest, NewFileGetsContentModeAndTimes) {
    const ScopedUmask mask(027);
    const struct timespec times[2] = {{900'000'000, 5}, {1'000'000'000, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    const std::string target = out + "/Letniy_dozhd'.mp3";
    ASSERT_TRUE(CopyFileA(source, target));
    // Looked at before reading the copy, which would set its access time.
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1'000'000'000);
    EXPECT_EQ(info.st_mtim.tv_nsec, 123'456'789);
    EXPECT_EQ(info.st_atim.tv_sec, 900'000'000);
    EXPECT_EQ(info.st_atim.tv_nsec, 5);
    EXPECT_EQ(ModeOf(target) & 07777, 0640u);
    EXPECT_EQ(TempDir::read(target), "new content");
    EXPECT_EQ(TempDir::Names(out), std::vector<std::string>{"Letniy_dozhd'.mp3"});
}

TEST_F(CardWriterTest, ReplacesAnExistingFileAndKeepsItsMode) {
    const std::string target = dir.write("out/a.mp3", "old content that is longer");
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    ASSERT_TRUE(CopyFileA(source, target));
    EXPECT_EQ(TempDir::read(target), "new content");
    EXPECT_EQ(ModeOf(target) & 07777, 0604u);
    EXPECT_EQ(TempDir::Names(out), std::vector<std::string>{"a.mp3"});
}

TEST_F(CardWriterTest, OtherCaseTargetIsReplacedUnderItsDiskName) {
    dir.write("out/ЛЕТНИЙ Дождь.MP3", "old");
    ASSERT_TRUE(CopyFileA(source, out + "/летний дождь.mp3"));
    EXPECT_EQ(TempDir::Names(out), std::vector<std::string>{"ЛЕТНИЙ Дождь.MP3"});
    EXPECT_EQ(TempDir::read(out + "/ЛЕТНИЙ Дождь.MP3"), "new content");
}

TEST_F(CardWriterTest, SourceSpeltInOtherCaseIsFound) {
    ASSERT_TRUE(CopyFileA(dir.at("SRC/летний ДОЖДЬ.mp3"), out + "/a.mp3"));
    EXPECT_EQ(TempDir::read(out + "/a.mp3"), "new content");
}

TEST_F(CardWriterTest, SymbolicLinkIsReplacedNotFollowed) {
    const std::string elsewhere = dir.write("elsewhere.mp3", "must stay");
    const std::string target = out + "/a.mp3";
    fs::create_symlink(elsewhere, target);
    ASSERT_TRUE(CopyFileA(source, target));
    EXPECT_TRUE(S_ISREG(ModeOf(target)));
    EXPECT_EQ(TempDir::read(target), "new content");
    EXPECT_EQ(TempDir::read(elsewhere), "must stay");
}

TEST_F(CardWriterTest, RefusalsSayWhyAndLeaveEverythingAsItWas) {
    struct Case {
        const char* name;
        std::string source;
        std::string target;
        CopyCause cause;
        CopySide side;
    };
    const std::string readOnly = dir.write("out/read-only.mp3", "old");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    const std::string folder = dir.mkdir("out/folder.mp3");
    const Case cases[] = {
        // Root could write it, but Windows' read-only attribute holds for everybody.
        {.name = "read-only target",
         .source = source,
         .target = readOnly,
         .cause = CopyCause::TargetReadOnly,
         .side = CopySide::Target},
        {.name = "directory at the target",
         .source = source,
         .target = folder,
         .cause = CopyCause::TargetIsFolder,
         .side = CopySide::Target},
        {.name = "source missing",
         .source = dir.at("src/gone.mp3"),
         .target = out + "/gone.mp3",
         .cause = CopyCause::SourceGone,
         .side = CopySide::Source},
        {.name = "source is a folder",
         .source = dir.at("src"),
         .target = out + "/src",
         .cause = CopyCause::SourceUnreadable,
         .side = CopySide::Source},
        {.name = "target folder gone",
         .source = source,
         .target = out + "/missing/a.mp3",
         .cause = CopyCause::MediumGone,
         .side = CopySide::Target},
        {.name = "name too long",
         .source = source,
         .target = out + "/" + std::string(256, 'x'),
         .cause = CopyCause::NameRefused,
         .side = CopySide::Target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CopyResult copied = CardWriter().Copy(c.source, c.target);
        ASSERT_FALSE(copied.ok());
        EXPECT_EQ(copied.error().cause, c.cause);
        EXPECT_EQ(copied.error().side, c.side);
        EXPECT_FALSE(copied.error().oldTargetGone);
        EXPECT_FALSE(CopyFileA(c.source, c.target));
        EXPECT_EQ(TempDir::Names(out), (std::vector<std::string>{"folder.mp3", "read-only.mp3"}));
        EXPECT_EQ(TempDir::read(readOnly), "old");
        EXPECT_TRUE(TempDir::Names(folder).empty());
    }
}

TEST_F(CardWriterTest, CopyOntoItselfKeepsTheContent) {
    ASSERT_TRUE(CopyFileA(source, source));
    EXPECT_EQ(TempDir::read(source), "new content");
}

TEST_F(CardWriterTest, FullMediumLeavesNoPartialFileAndTheOldTargetIntact) {
    const std::string card = dir.mkdir("card");
    const testing::TmpfsMount mount(card, "256k");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();

    const std::string big = dir.write("src/big.mp3", std::string(1024 * 1024, 'b'));
    const std::string target = card + "/big.mp3";
    dir.write("card/big.mp3", "old");
    EXPECT_FALSE(CopyFileA(big, target));
    EXPECT_EQ(TempDir::Names(card), std::vector<std::string>{"big.mp3"});
    EXPECT_EQ(TempDir::read(target), "old");

    // The space is free again for a copy that fits, across file systems.
    ASSERT_TRUE(CopyFileA(source, target));
    EXPECT_EQ(TempDir::read(target), "new content");
}

TEST_F(CardWriterTest, LargeFileArrivesWhole) {
    // Larger than one chunk of the kernel copy, and not a multiple of it.
    std::string data(9 * 1024 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 % 251);
    const std::string big = dir.write("src/big.bin", data);
    ASSERT_TRUE(CopyFileA(big, out + "/big.bin"));
    EXPECT_TRUE(TempDir::read(out + "/big.bin") == data);
}

TEST(CardWriterWriteTest, WritesReplacesAndRefusesLikeACopy) {
    TempDir dir;
    CardWriter writer;
    const std::string target = dir.write("Doroga.mpl", "old playlist with more lines\r\n");
    ASSERT_TRUE(writer.Write(target, "a.mp3\r\n").ok());
    EXPECT_EQ(TempDir::read(target), "a.mp3\r\n");
    ASSERT_TRUE(writer.Write(dir.at("empty.mpl"), "").ok());
    EXPECT_EQ(TempDir::read(dir.at("empty.mpl")), "");

    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_FALSE(writer.Write(target, "x").ok());
    EXPECT_EQ(TempDir::read(target), "a.mp3\r\n");
    EXPECT_FALSE(writer.Write(dir.at(std::string(252, 'x') + ".mpl"), "x").ok());
    EXPECT_FALSE(writer.Write(dir.at("missing/a.mpl"), "x").ok());
    EXPECT_EQ(TempDir::Names(dir.path().string()),
              (std::vector<std::string>{"Doroga.mpl", "empty.mpl"}));
}

TEST(CardWriterWriteTest, FullMediumLeavesNothing) {
    TempDir dir;
    const std::string card = dir.mkdir("card");
    const testing::TmpfsMount mount(card, "64k");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    const CopyResult written = CardWriter().Write(card + "/a.mpl", std::string(256 * 1024, 'x'));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().cause, CopyCause::NoSpace);
    EXPECT_TRUE(TempDir::Names(card).empty());
}

TEST(CardWriterWriteTest, OverwriteInPlaceCutsTheFileToTheNewContent) {
    TempDir dir;
    const std::string target = dir.write("a.mpl", "a long old playlist\r\n");
    ASSERT_TRUE(CardWriter().Overwrite(target, "short\r\n").ok());
    EXPECT_EQ(TempDir::read(target), "short\r\n");
    EXPECT_FALSE(CardWriter().Overwrite(dir.at("none.mpl"), "x").ok());
    EXPECT_EQ(TempDir::Names(dir.path().string()), std::vector<std::string>{"a.mpl"});
}

TEST(LeftoverTempFilesTest, RemovesUnlockedTemporaryFilesOfOursOnly) {
    TempDir dir;
    const std::string stale = dir.write(".trekvoz-Ab12Cd", "cut off");
    const std::string held = dir.write(".trekvoz-Xy34Zw", "being written");
    dir.write(".trekvoz-toolong7", "not ours");
    dir.write(".trekvoz-a_b.cd", "not ours");
    dir.write("trekvoz-Ab12Cd", "not ours");
    dir.mkdir(".trekvoz-Fo1der");
    const UniqueFd lock(open(held.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(lock.get(), LOCK_EX), 0);
    RemoveLeftoverTempFiles(dir.path().string());
    EXPECT_EQ(TempDir::Names(dir.path().string()),
              (std::vector<std::string>{".trekvoz-Fo1der", ".trekvoz-Xy34Zw", ".trekvoz-a_b.cd",
                                        ".trekvoz-toolong7", "trekvoz-Ab12Cd"}));
}

TEST(LeftoverTempFilesTest, ACopyHoldsItsTemporaryFileLocked) {
    TempDir dir;
    CopyExpected<ReplacingFile> file = ReplacingFile::Create(dir.at("a.mp3"));
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(TempDir::Names(dir.path().string()).size(), 1u);
    RemoveLeftoverTempFiles(dir.path().string());
    ASSERT_EQ(TempDir::Names(dir.path().string()).size(), 1u);
    ASSERT_EQ(WriteAll(file->fd(), "data"), 0);
    ASSERT_TRUE(file->Commit().ok());
    EXPECT_EQ(TempDir::Names(dir.path().string()), std::vector<std::string>{"a.mp3"});
}

}  // namespace
}  // namespace trekvoz::platform
