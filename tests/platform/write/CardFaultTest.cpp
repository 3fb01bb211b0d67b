// The copy on cards that fail, through the tests' fault file system: every failure says which
// side failed and why, and leaves neither a partial file nor a damaged old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/write/CardWriter.h"
#include "platform/write/ContentHash.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

namespace fs = std::filesystem;
using testing::FaultFileSystem;
using testing::Faults;
using testing::TempDir;

std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 % 253);
    return data;
}

// A song of 1.5 MB in a music folder and an old copy of it on a card; each can be mounted
// through the fault file system.
class CardFaultTest : public ::testing::Test {
  protected:
    TempDir dir;
    const std::string music = dir.mkdir("music-data");
    const std::string card = dir.mkdir("card-data");
    const std::string song = dir.write("music-data/song.mp3", Pattern(1536 * 1024));
    const std::string old = dir.write("card-data/song.mp3", "old");
};

TEST_F(CardFaultTest, EachFailureSaysItsSideAndCause) {
    struct Case {
        const char* name;
        bool onSource;  // the faults are the music folder's, else the card's
        Faults faults;
        CopyCause cause;
        CopySide side;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* name, bool onSource, CopyCause cause, CopySide side,
                         auto&& set) {
        Faults faults;
        set(faults);
        cases.push_back({name, onSource, faults, cause, side});
    };
    add("a full card", false, CopyCause::NoSpace, CopySide::Target, [](Faults& f) {
        f.writeErrno = ENOSPC;
        f.writeAfter = 300000;
    });
    add("a failing card", false, CopyCause::MediumGone, CopySide::Target, [](Faults& f) {
        f.writeErrno = EIO;
        f.writeAfter = 300000;
    });
    add("a card pulled in the middle of the file", false, CopyCause::MediumGone, CopySide::Target,
        [](Faults& f) { f.pullAfter = 300000; });
    add("a card gone", false, CopyCause::MediumGone, CopySide::Target,
        [](Faults& f) { f.gone = true; });
    add("a write-protected card", false, CopyCause::MediumReadOnly, CopySide::Target,
        [](Faults& f) { f.readOnly = true; });
    add("a bad block in the source", true, CopyCause::SourceUnreadable, CopySide::Source,
        [](Faults& f) {
            f.badFile = "/song.mp3";
            f.badOffset = 1200000;
            f.badLength = 10;
        });
    add("the source's medium gone", true, CopyCause::MediumGone, CopySide::Source,
        [](Faults& f) { f.gone = true; });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mountPoint = dir.mkdir(c.onSource ? "music" : "card");
        std::optional<FaultFileSystem> mounted;
        mounted.emplace(c.onSource ? music : card, mountPoint);
        if (!mounted->mounted()) GTEST_SKIP() << mounted->error();
        mounted->Set(c.faults);
        const std::string source = c.onSource ? mountPoint + "/song.mp3" : song;
        const std::string target = (c.onSource ? card : mountPoint) + "/song.mp3";

        const CopyResult copied = CardWriter().Copy(source, target);
        ASSERT_FALSE(copied.ok());
        EXPECT_EQ(copied.error().cause, c.cause);
        EXPECT_EQ(copied.error().side, c.side);
        mounted.reset();
        // The old file is whole; a pulled card keeps the temporary file the next run removes.
        EXPECT_EQ(TempDir::read(old), "old");
        for (const std::string& name : TempDir::Names(card)) {
            if (name != "song.mp3") {
                EXPECT_TRUE(c.faults.pullAfter && name.starts_with(".trekvoz-")) << name;
            }
        }
        fs::remove(mountPoint);
        for (const std::string& name : TempDir::Names(card))
            if (name != "song.mp3") fs::remove(card + "/" + name);
    }
}

TEST_F(CardFaultTest, ACardThatRefusesRenameIsWrittenDirectly) {
    for (const int refusal : {EPERM, ENOTSUP, ENOSYS, EXDEV}) {
        SCOPED_TRACE(refusal);
        dir.write("card-data/song.mp3", "old");
        const std::string mountPoint = dir.mkdir("card");
        FaultFileSystem mounted(card, mountPoint);
        if (!mounted.mounted()) GTEST_SKIP() << mounted.error();
        Faults faults;
        faults.renameErrno = refusal;
        mounted.Set(faults);

        CardWriter writer;
        ASSERT_TRUE(writer.Copy(song, mountPoint + "/song.mp3").ok());
        EXPECT_TRUE(writer.WritesDirectly());
        ASSERT_TRUE(writer.Write(mountPoint + "/list.mpl", "song.mp3\r\n").ok());
        EXPECT_EQ(TempDir::Names(card), (std::vector<std::string>{"list.mpl", "song.mp3"}));
        EXPECT_TRUE(TempDir::read(card + "/song.mp3") == TempDir::read(song));
        fs::remove(card + "/list.mpl");
    }
}

TEST_F(CardFaultTest, ADirectWriteThatFailsSaysTheOldFileIsGone) {
    const std::string mountPoint = dir.mkdir("card");
    FaultFileSystem mounted(card, mountPoint);
    if (!mounted.mounted()) GTEST_SKIP() << mounted.error();
    Faults faults;
    faults.renameErrno = EPERM;
    faults.writeErrno = ENOSPC;
    faults.writeAfter = 2 * 1024 * 1024;  // the first try through a temporary file fits
    mounted.Set(faults);

    const CopyResult copied = CardWriter().Copy(song, mountPoint + "/song.mp3");
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().cause, CopyCause::NoSpace);
    EXPECT_TRUE(copied.error().oldTargetGone);
    EXPECT_TRUE(TempDir::Names(card).empty());  // nothing partial under the name, no temporary file
}

// A card that gives one file's bytes back flipped, and keeps the cache, so that only a read
// past it sees that: the copy that reads back wrong never takes its name.
TEST_F(CardFaultTest, ACopyThatReadsBackWrongLeavesTheOldFile) {
    const std::string mountPoint = dir.mkdir("card");
    FaultFileSystem mounted(card, mountPoint);
    if (!mounted.mounted()) GTEST_SKIP() << mounted.error();
    Faults faults;
    faults.keepCache = true;
    faults.lyingFile = 1;
    faults.lieOffset = 1000000;
    faults.lieLength = 1;

    for (const bool readBack : {false, true}) {
        SCOPED_TRACE(readBack);
        dir.write("card-data/song.mp3", "old");
        mounted.Set(faults);
        CardWriter writer;
        writer.ReadBackEachFile(readBack);
        const CopyResult copied = writer.Copy(song, mountPoint + "/song.mp3");
        EXPECT_EQ(TempDir::Names(card), std::vector<std::string>{"song.mp3"});
        if (!readBack) {
            EXPECT_TRUE(copied.ok()) << "unchecked, the lie goes unseen";
            continue;
        }
        ASSERT_FALSE(copied.ok());
        EXPECT_EQ(copied.error().cause, CopyCause::ReadBackWrong);
        EXPECT_FALSE(copied.error().oldTargetGone);
        EXPECT_EQ(TempDir::read(old), "old");
        EXPECT_EQ(writer.lastWritten().hash, HashOf(TempDir::read(song)));
        EXPECT_FALSE(writer.mayHaveReadTheCache());

        // The same on a healthy card, and a playlist written and read back.
        mounted.Set(Faults{});
        ASSERT_TRUE(writer.Copy(song, mountPoint + "/song.mp3").ok());
        EXPECT_EQ(TempDir::read(card + "/song.mp3"), TempDir::read(song));
        ASSERT_TRUE(writer.Write(mountPoint + "/list.mpl", "song.mp3\r\n").ok());
        EXPECT_EQ(writer.lastWritten().hash, HashOf("song.mp3\r\n"));
        fs::remove(card + "/list.mpl");
    }
}

// A card pulled while a copy is read back: the medium is gone, as for any pulled card.
TEST_F(CardFaultTest, ACardPulledDuringTheReadBackIsGone) {
    const std::string mountPoint = dir.mkdir("card");
    FaultFileSystem mounted(card, mountPoint);
    if (!mounted.mounted()) GTEST_SKIP() << mounted.error();
    struct PullOnRead final : CopyPace {
        FaultFileSystem& card;
        explicit PullOnRead(FaultFileSystem& mounted) : card(mounted) {}
        std::uint64_t ChunkBytes() override { return 256 * 1024; }
        PaceStep Wrote(std::uint64_t, std::uint64_t) override { return PaceStep::Go; }
        PaceStep ReadBack(std::uint64_t) override {
            card.Pull();
            return PaceStep::Go;
        }
    } pace(mounted);
    CardWriter writer;
    writer.ReadBackEachFile(true);
    const CopyResult copied = writer.Copy(song, mountPoint + "/song.mp3", std::nullopt, &pace);
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().cause, CopyCause::MediumGone);
    EXPECT_EQ(copied.error().side, CopySide::Target);
}

// A source that grows while it is copied: what was written is what is read back, so the
// check passes; the copy is of what was read.
TEST_F(CardFaultTest, ASourceThatChangesWhileCopiedStillReadsBackRight) {
    struct GrowTheSource final : CopyPace {
        std::string path;
        bool grown = false;
        std::uint64_t ChunkBytes() override { return 256 * 1024; }
        PaceStep Wrote(std::uint64_t, std::uint64_t) override {
            if (!grown) std::ofstream(path, std::ios::app) << std::string(100000, 'x');
            grown = true;
            return PaceStep::Go;
        }
    } pace;
    pace.path = song;
    CardWriter writer;
    writer.ReadBackEachFile(true);
    const std::string target = card + "/grown.mp3";
    ASSERT_TRUE(writer.Copy(song, target, std::nullopt, &pace).ok());
    EXPECT_EQ(writer.lastWritten().hash, HashOf(TempDir::read(target)));
}

TEST_F(CardFaultTest, APlaylistThatReadsBackWrongIsNotPutInPlace) {
    const std::string mountPoint = dir.mkdir("card");
    FaultFileSystem mounted(card, mountPoint);
    if (!mounted.mounted()) GTEST_SKIP() << mounted.error();
    dir.write("card-data/list.mpl", "old");
    Faults faults;
    faults.keepCache = true;
    faults.lyingFile = 1;
    faults.lieLength = 1;
    mounted.Set(faults);
    CardWriter writer;
    writer.ReadBackEachFile(true);
    const CopyResult written = writer.Write(mountPoint + "/list.mpl", "song.mp3\r\n");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().cause, CopyCause::ReadBackWrong);
    EXPECT_EQ(TempDir::read(card + "/list.mpl"), "old");
}

}  // namespace
}  // namespace trekvoz::platform
