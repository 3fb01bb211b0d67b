#include "copy/CopyPlanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "copy/plan/FreeSpaceMB.h"
#include "tests/copy/NextRun.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using namespace std::chrono_literals;
using testing::FaultFileSystem;
using testing::Faults;
using testing::kPointNumbers;
using testing::TempDir;

// What the planner delivers, kept for the test's thread.
class Answers final {
  public:
    CopyPlanner::Deliver Deliver() {
        return [this](const PlanAnswer& answer) {
            const std::lock_guard lock(mutex_);
            answers_.push_back(answer);
            came_.notify_all();
        };
    }
    // The answer to request `request`, once it has come; nothing when it doesn't within `wait`.
    std::optional<PlanAnswer> Await(std::uint64_t request, std::chrono::milliseconds wait = 20s) {
        std::unique_lock lock(mutex_);
        if (!came_.wait_for(lock, wait,
                            [&] { return !answers_.empty() && answers_.back().upTo >= request; }))
            return std::nullopt;
        return answers_.back();
    }
    std::vector<PlanAnswer> All() {
        const std::lock_guard lock(mutex_);
        return answers_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable came_;
    std::vector<PlanAnswer> answers_;
};

// Three songs of 100 000 bytes in a music folder and a list of them; the card a folder of its
// own, or the tests' fault file system over it.
class CopyPlannerTest : public ::testing::Test {
  protected:
    CopyPlannerTest() {
        state.Tracks.emplace();
        state.PlaylistFile = dir.at("music/list.m3u");
        state.DestFolder = card;
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) AddSong(name);
    }

    void AddSong(const std::string& name) {
        AddTrackFile(state.tracks(), dir.write("music/" + name, std::string(100000, 's')),
                     kPointNumbers);
    }
    // The window's state as the planner is handed it.
    PlanSnapshot Snapshot(const CopyOptions& options = {}) {
        return {state.DestFolder, state.PlaylistFile, state.OnlyMp3, options,
                SnapshotOf(state.tracks())};
    }
    // The files a run would write, as counted with the card read now.
    std::size_t FilesToWrite(const CopyOptions& options = {}) {
        return testing::NextRun(state, options).toWrite->files;
    }
    static std::size_t FilesIn(const std::optional<PlanAnswer>& answer) {
        return answer->totals->toWrite->files;
    }
    // The card's folder as the fault file system shows it.
    bool MountCard() {
        mount.emplace(cardData, card);
        return mount->mounted();
    }

    TempDir dir;
    const std::string cardData = dir.mkdir("card-data");
    const std::string card = dir.mkdir("card");
    ProgramState state;
    Answers answers;  // before the planner, which delivers to it until its end
    std::optional<FaultFileSystem> mount;
};

TEST_F(CopyPlannerTest, AChoiceIsAnsweredWithTheFolderAndThePlanOfTheNextRun) {
    CopyPlanner planner(answers.Deliver());
    const std::optional<PlanAnswer> chosen = answers.Await(planner.Choose(Snapshot()));
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->chosen);
    ASSERT_TRUE(chosen->facts);
    EXPECT_TRUE(chosen->facts->exists);
    ASSERT_TRUE(chosen->facts->freeSpaceMB);
    EXPECT_GT(*chosen->facts->freeSpaceMB, 0);
    ASSERT_TRUE(chosen->totals);
    EXPECT_EQ(*chosen->totals, testing::NextRun(state, {}));
    EXPECT_EQ(FilesIn(chosen), 3u);

    // A tick: the newer options planned, with no new look at the folder's facts.
    CopyOptions subfolder;
    subfolder.makeSubfolder = true;
    const std::optional<PlanAnswer> ticked = answers.Await(planner.Plan(Snapshot(subfolder)));
    ASSERT_TRUE(ticked);
    EXPECT_FALSE(ticked->chosen);
    EXPECT_FALSE(ticked->facts);
    EXPECT_EQ(*ticked->totals, testing::NextRun(state, subfolder));

    state.DestFolder = dir.at("gone");
    const std::optional<PlanAnswer> gone = answers.Await(planner.Choose(Snapshot()));
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->facts->exists);
    EXPECT_EQ(gone->facts->freeSpaceMB, 0.0);
}

// Once the folder is read, a tick asks the card nothing: it is planned while every look-up on
// the card waits. The look at the free space waits for the card, and the ticks made
// meanwhile are planned together after it, the newest snapshot winning.
TEST_F(CopyPlannerTest, TicksArePlannedFromWhatWasReadAndTheNewestWins) {
    if (!MountCard()) GTEST_SKIP() << mount->error();
    CopyPlanner planner(answers.Deliver());
    ASSERT_TRUE(answers.Await(planner.Choose(Snapshot())));
    Faults stalled;
    stalled.stallLookups = true;
    mount->Set(stalled);

    CopyOptions translit;
    translit.translit = true;
    const std::optional<PlanAnswer> ticked = answers.Await(planner.Plan(Snapshot(translit)));
    ASSERT_TRUE(ticked) << "a tick waited for the card";
    EXPECT_EQ(FilesIn(ticked), 3u);

    const std::uint64_t look = planner.Look();
    std::this_thread::sleep_for(100ms);  // into the look at the free space, which waits
    (void)planner.Plan(Snapshot(translit));
    AddSong("d.mp3");
    const std::uint64_t newest = planner.Plan(Snapshot());
    EXPECT_FALSE(answers.Await(look, 300ms)) << "the card answers nothing";
    mount->Set(Faults());
    const std::optional<PlanAnswer> after = answers.Await(newest);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->upTo, newest) << "the ticks made while the card waited answered at once";
    EXPECT_EQ(FilesIn(after), 4u);
    const std::vector<PlanAnswer> all = answers.All();
    const auto lookAnswer =
        std::ranges::find_if(all, [look](const PlanAnswer& answer) { return answer.upTo >= look; });
    ASSERT_NE(lookAnswer, all.end());
    EXPECT_TRUE(lookAnswer->facts) << "the look is not cancelled by the ticks";
}

// Another program adds a file: the folder's time changes, and the next look reads the
// folder again. Its listing alone would have kept the song to copy.
TEST_F(CopyPlannerTest, ALookReadsAFolderWhoseTimeChangedAgain) {
    CopyPlanner planner(answers.Deliver());
    const std::optional<PlanAnswer> chosen = answers.Await(planner.Choose(Snapshot()));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(FilesIn(chosen), 3u);
    const std::optional<PlanAnswer> unchanged = answers.Await(planner.Look());
    ASSERT_TRUE(unchanged);
    EXPECT_FALSE(unchanged->totals) << "nothing changed: nothing planned";

    // The kernel's clock for a folder's time is coarse: a moment apart, the time differs.
    std::this_thread::sleep_for(20ms);
    const std::string source = dir.at("music/b.mp3");
    const std::string copy = dir.write("card/b.mp3", std::string(100000, 's'));
    struct stat info {};
    ASSERT_EQ(stat(source.c_str(), &info), 0);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    const std::optional<PlanAnswer> looked = answers.Await(planner.Look());
    ASSERT_TRUE(looked);
    ASSERT_TRUE(looked->totals);
    EXPECT_EQ(FilesIn(looked), 2u);
    EXPECT_EQ(FilesIn(looked), FilesToWrite());
}

// A folder that never answers: the next choice goes to a fresh worker, and the planner's end
// waits for the stuck one no more than its second; nothing is answered after it.
TEST_F(CopyPlannerTest, AStuckWorkerIsLeftForAFreshOneAndTheEndWaitsASecondAtMost) {
    if (!MountCard()) GTEST_SKIP() << mount->error();
    Faults stalled;
    stalled.stallLookups = true;
    mount->Set(stalled);
    std::optional<CopyPlanner> planner(answers.Deliver());
    const std::uint64_t stuck = planner->Choose(Snapshot());
    EXPECT_FALSE(answers.Await(stuck, 300ms));

    state.DestFolder = cardData;
    const std::optional<PlanAnswer> fresh = answers.Await(planner->Choose(Snapshot()));
    ASSERT_TRUE(fresh) << "the new choice waited for the stuck one";
    EXPECT_TRUE(fresh->facts->exists);
    EXPECT_EQ(FilesIn(fresh), 3u);

    const auto ending = std::chrono::steady_clock::now();
    planner.reset();
    const auto took = std::chrono::steady_clock::now() - ending;
    EXPECT_GE(took, CopyPlanner::kEndWait - 50ms) << "it waited for the stuck worker";
    EXPECT_LT(took, CopyPlanner::kEndWait + 1s);

    // The card answers again: the stuck worker ends on its own, answering nothing.
    mount->Set(Faults());
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(answers.All().size(), 1u);
}

}  // namespace
}  // namespace trekvoz
