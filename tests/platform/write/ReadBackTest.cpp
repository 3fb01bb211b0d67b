// The hashes a copy keeps and the read-back that checks the card against them: past this
// computer's cache, on the tests' fault file system with a file that lies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/write/ContentHash.h"
#include "platform/write/ReadBack.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

using testing::FaultFileSystem;
using testing::Faults;
using testing::TempDir;

constexpr std::uint64_t kBlock = ContentDigest::kBlockBytes;

std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 % 253);
    return data;
}

ContentDigest DigestOf(std::string_view bytes) {
    ContentHasher hasher;
    hasher.Add(bytes);
    return hasher.Finish();
}

// Reads a file as any program would, through the cache.
std::string ReadCached(const std::string& path) {
    return TempDir::read(path);
}

TEST(ContentHashTest, PiecesOfAnyLengthHashAsTheWhole) {
    const std::string data = Pattern(3 * kBlock + 1000);
    const ContentDigest whole = DigestOf(data);
    EXPECT_EQ(whole.size, data.size());
    EXPECT_EQ(whole.hash, HashOf(data));
    ASSERT_EQ(whole.blocks.size(), 4u);
    EXPECT_EQ(whole.blocks[1], HashOf(std::string_view(data).substr(kBlock, kBlock)));
    EXPECT_EQ(whole.blocks[3], HashOf(std::string_view(data).substr(3 * kBlock)));
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, std::size_t{16384 + 3},
                                    std::size_t{kBlock}, std::size_t{kBlock + 1}}) {
        SCOPED_TRACE(piece);
        ContentHasher hasher;
        for (std::size_t at = 0; at < data.size(); at += piece)
            hasher.Add(std::string_view(data).substr(at, piece));
        const ContentDigest pieces = hasher.Finish();
        EXPECT_EQ(pieces.hash, whole.hash);
        EXPECT_EQ(pieces.blocks, whole.blocks);
    }
    EXPECT_TRUE(DigestOf("").blocks.empty());
}

TEST(ContentHashTest, SamplesAreTheEndsAndOneBlockInEveryFourMegabytes) {
    struct Case {
        std::uint64_t size;
        std::vector<std::size_t> blocks;
    };
    constexpr std::size_t kStride = kSampleStride / kBlock;
    const std::vector<Case> cases = {
        {0, {}},
        {1000, {0}},
        {3 * kBlock, {0, 2}},
        {kSampleStride * 2 + 1, {0, kStride, 2 * kStride}},
        {kSampleStride * 2 + kBlock + 1, {0, kStride, 2 * kStride, 2 * kStride + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ContentDigest digest;
        digest.size = c.size;
        digest.blocks.resize((c.size + kBlock - 1) / kBlock);
        EXPECT_EQ(SampleBlocks(digest), c.blocks);
    }
}

class ReadBackTest : public ::testing::Test {
  protected:
    TempDir dir;
    const std::string data = Pattern(5 * kBlock + 123);
    const ContentDigest written = DigestOf(data);
};

TEST_F(ReadBackTest, TellsAFileThatHoldsWhatWasWrittenFromOneThatDoesNot) {
    const std::string path = dir.write("song.mp3", data);
    CopyExpected<ReadBackResult> same = ReadBackFile(path, written);
    ASSERT_TRUE(same.ok());
    EXPECT_TRUE(same->same);
    ASSERT_TRUE(ReadBackBlocks(path, written, {0, 5}).ok());
    EXPECT_TRUE(ReadBackBlocks(path, written, {0, 5})->same);

    std::string changed = data;
    changed[4 * kBlock + 7] ^= 1;
    dir.write("song.mp3", changed);
    EXPECT_FALSE(ReadBackFile(path, written)->same);
    EXPECT_TRUE(ReadBackBlocks(path, written, {0, 5})->same);
    EXPECT_FALSE(ReadBackBlocks(path, written, {4})->same);

    dir.write("song.mp3", data.substr(0, data.size() - 1));
    EXPECT_FALSE(ReadBackFile(path, written)->same);
    EXPECT_FALSE(ReadBackBlocks(path, written, {0})->same);
}

TEST_F(ReadBackTest, AStopEndsItBetweenChunksAndAMissingFileIsAFailure) {
    const std::string path = dir.write("song.mp3", data);
    struct StopAtOnce final : ReadPace {
        bool Read(std::uint64_t) override { return false; }
    } stop;
    const CopyExpected<ReadBackResult> stopped = ReadBackFile(path, written, &stop);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().cause, CopyCause::GivenUp);
    EXPECT_FALSE(ReadBackFile(dir.at("gone.mp3"), written).ok());
}

void WriteFile(const std::string& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(fdatasync(fd), 0);
    close(fd);
}

// A card that claims 8 GB and stores 1 MB: each file reads back right just after it is
// written, but the first one no longer does once the card has wrapped over it.
TEST_F(ReadBackTest, AWrappingCardLosesTheEarlierFilesPastTheCache) {
    const std::string backing = dir.mkdir("card-data");
    const std::string mountPoint = dir.mkdir("card");
    FaultFileSystem card(backing, mountPoint);
    if (!card.mounted()) GTEST_SKIP() << card.error();
    Faults faults;
    faults.keepCache = true;
    faults.wrapCapacity = 1024 * 1024;
    faults.advertisedBytes = 8'000'000'000;
    card.Set(faults);
    struct statvfs room {};
    ASSERT_EQ(statvfs(mountPoint.c_str(), &room), 0);
    EXPECT_EQ(room.f_blocks * room.f_frsize, 8'000'000'000 / 4096 * 4096);

    const std::string first = mountPoint + "/first.mp3";
    ASSERT_NO_FATAL_FAILURE(WriteFile(first, data));
    EXPECT_TRUE(ReadBackFile(first, written)->same);
    // Less than the card's megabyte, but with the first file well past it.
    const std::string more = Pattern(1024 * 1024 - kBlock).substr(1);
    const std::string second = mountPoint + "/second.mp3";
    ASSERT_NO_FATAL_FAILURE(WriteFile(second, more));
    EXPECT_TRUE(ReadBackFile(second, DigestOf(more))->same);

    EXPECT_EQ(ReadCached(first), data) << "the written bytes are in the cache";
    EXPECT_FALSE(ReadBackBlocks(first, written, {0})->same);
}

// The file system keeps the cache across opens, so only a read past it sees the lie.
TEST_F(ReadBackTest, ALyingFileIsSeenPastTheCache) {
    const std::string backing = dir.mkdir("card-data");
    const std::string mountPoint = dir.mkdir("card");
    FaultFileSystem card(backing, mountPoint);
    if (!card.mounted()) GTEST_SKIP() << card.error();
    Faults faults;
    faults.keepCache = true;
    faults.lyingFile = 1;
    faults.lieOffset = 2 * kBlock + 10;
    faults.lieLength = 3;
    card.Set(faults);
    const std::string path = mountPoint + "/song.mp3";
    ASSERT_NO_FATAL_FAILURE(WriteFile(path, data));
    EXPECT_EQ(ReadCached(path), data) << "the written bytes are in the cache";

    const CopyExpected<ReadBackResult> read = ReadBackFile(path, written);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->same);
    EXPECT_NE(read->path, ReadPath::MaybeCached);
    EXPECT_FALSE(ReadBackBlocks(path, written, {2})->same);
    EXPECT_TRUE(ReadBackBlocks(path, written, {0, 1, 3, 5})->same);

    // Pages another program holds mapped can't be dropped: the read-back goes round them.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* mapped = mmap(nullptr, data.size(), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    volatile char touched = static_cast<const char*>(mapped)[0];
    (void)touched;
    const CopyExpected<ReadBackResult> direct = ReadBackFile(path, written);
    munmap(mapped, data.size());
    ASSERT_TRUE(direct.ok());
    EXPECT_EQ(direct->path, ReadPath::Direct);
    EXPECT_FALSE(direct->same);
}

}  // namespace
}  // namespace trekvoz::platform
