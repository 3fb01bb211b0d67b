#include "copy/run/WriteBudget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trekvoz {
namespace {

using Step = WriteBudget::Step;

constexpr std::uint64_t kMiB = 1024 * 1024;
const WriteBudget::Clock::time_point kStart{};

WriteBudget::Clock::time_point After(double seconds) {
    return kStart + std::chrono::duration_cast<WriteBudget::Clock::duration>(
                        std::chrono::duration<double>(seconds));
}

// After a chunk: the files in flight, what the worker wrote in all and how long it took, and
// the unsettled bytes of the file it writes.
struct StepCase {
    std::string name;
    std::vector<std::uint64_t> inFlight;
    std::uint64_t written;
    double seconds;
    std::uint64_t unsettled;
    Step expected;
};

TEST(WriteBudgetTest, TheWorkerGoesOnWithinAboutAThirdOfASecondOfTheMediumsRate) {
    const std::vector<StepCase> cases = {
        {"at first, within the start budget", {}, 4 * kMiB, 0.1, 4 * kMiB, Step::Go},
        {"at first, past it, a file in flight is waited for",
         {6 * kMiB},
         9 * kMiB,
         0.1,
         3 * kMiB,
         Step::Wait},
        {"past it with nothing in flight, the file settles",
         {},
         9 * kMiB,
         0.1,
         9 * kMiB,
         Step::Settle},
        {"nothing on the medium yet: the start budget still", {}, 5 * kMiB, 2, 5 * kMiB, Step::Go},
        // 80 MiB on the medium in a second: 24 MiB may be on their way.
        {"within the rate's budget", {}, 100 * kMiB, 1, 20 * kMiB, Step::Go},
        {"past the rate's budget", {}, 100 * kMiB, 1, 30 * kMiB, Step::Settle},
        {"the files in flight count", {10 * kMiB}, 110 * kMiB, 1, 20 * kMiB, Step::Wait},
        // 1.1 MiB in ten seconds: the least budget, 1 MiB.
        {"a slow medium within the least budget", {}, 2 * kMiB, 10, kMiB - 1, Step::Go},
        {"a slow medium past the least budget", {}, 2 * kMiB, 10, kMiB + kMiB / 2, Step::Settle},
    };
    for (const StepCase& row : cases) {
        SCOPED_TRACE(row.name);
        WriteBudget budget;
        budget.Wrote(row.written, kStart);
        for (const std::uint64_t unsettled : row.inFlight) budget.Handed(unsettled);
        EXPECT_EQ(budget.Next(row.unsettled, After(row.seconds)), row.expected);
    }
}

TEST(WriteBudgetTest, AFlushedFileLeavesTheBudgetAndTheFilesInFlightAreBounded) {
    WriteBudget budget;
    budget.Wrote(9 * kMiB, kStart);
    budget.Handed(6 * kMiB);
    EXPECT_EQ(budget.Next(3 * kMiB, After(0.1)), Step::Wait);
    budget.Settled(6 * kMiB);
    EXPECT_EQ(budget.Next(3 * kMiB, After(0.1)), Step::Go);

    for (std::size_t file = 0; file < WriteBudget::kMaxFiles; ++file) {
        EXPECT_TRUE(budget.TakesAFile()) << file;
        budget.Handed(0);
    }
    EXPECT_FALSE(budget.TakesAFile());
    budget.Settled(0);
    EXPECT_TRUE(budget.TakesAFile());
}

// What the worker wrote in all by how long it has written, and the chunk it writes next.
struct ChunkCase {
    std::string name;
    std::uint64_t written;
    double seconds;
    std::uint64_t expected;
};

TEST(WriteBudgetTest, ChunksTakeATenthOfASecondAtTheRateSoFarInWholePages) {
    const std::vector<ChunkCase> cases = {
        {"before a tenth of a second", 10 * kMiB, 0.05, WriteBudget::kStartChunk},
        {"a tenth of the rate, in pages", 1'000'000, 1, 24 * 4096},
        {"a slow rate: the least chunk", 10'000, 1, WriteBudget::kLeastChunk},
        {"a fast rate: the most chunk", 100 * kMiB, 1, WriteBudget::kMostChunk},
    };
    for (const ChunkCase& row : cases) {
        SCOPED_TRACE(row.name);
        WriteBudget budget;
        budget.Wrote(row.written, kStart);
        EXPECT_EQ(budget.ChunkBytes(After(row.seconds)), row.expected);
    }
}

TEST(WriteBudgetTest, TheClockStartsAtTheFirstChunk) {
    WriteBudget budget;
    EXPECT_EQ(budget.ChunkBytes(After(5)), WriteBudget::kStartChunk);
    budget.Wrote(1'000'000, After(5));
    EXPECT_EQ(budget.ChunkBytes(After(5.05)), WriteBudget::kStartChunk);
    EXPECT_EQ(budget.ChunkBytes(After(6)), 24 * 4096);
}

}  // namespace
}  // namespace trekvoz
