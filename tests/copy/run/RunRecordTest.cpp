// The record a run leaves: only what is on the card, and only the program's own files.
#include "copy/run/RunRecord.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::TempDir;

class RunRecordTest : public ::testing::Test {
  protected:
    // A file on the card, and its entry as the record would list it.
    RecordedFile OnCard(const std::string& name, std::string_view bytes, std::uint64_t hash,
                        std::vector<std::string> playlists = {"old.m3u"}) {
        const std::string path = dir.write("card/" + name, bytes);
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0);
        return {name, bytes.size(),         info.st_mtim,
                hash, std::move(playlists), {"/music/" + name, bytes.size(), {1'600'000'000, 0}}};
    }

    // An item of the plan that targets `name`.
    void Item(const std::string& name, PlanAction action, ItemOutcome outcome,
              std::optional<std::uint64_t> hash = std::nullopt, std::size_t copiedBy = 0) {
        PlanItem item;
        item.source = "/music/" + name;
        item.size = 4;
        item.stamp = platform::FileStamp{1, 2, {1'600'000'000, 0}};
        item.targetName = name;
        item.targetPath = folder + name;
        item.action = action;
        item.copiedBy = copiedBy;
        plan.items.push_back(item);
        outcomes.push_back(outcome);
        hashes.push_back(hash);
    }

    CardRecord After() { return RecordAfterRun(before, plan, outcomes, hashes, "new.m3u"); }

    TempDir dir;
    const std::string folder = dir.mkdir("card") + "/";
    CardRecord before;
    CopyPlan plan{folder, {}, {}, {}, {}};
    std::vector<ItemOutcome> outcomes;
    std::vector<std::optional<std::uint64_t>> hashes;
};

TEST_F(RunRecordTest, KeepsOnlyTheOwnFilesStillThere) {
    before.Put(OnCard("kept.mp3", "kept", 1));
    RecordedFile gone = OnCard("gone.mp3", "gone", 2);
    std::filesystem::remove(folder + "gone.mp3");
    before.Put(gone);
    before.Put(OnCard("changed.mp3", "changed", 3));
    dir.write("card/changed.mp3", "changed by someone else");
    OnCard("foreign.mp3", "not ours", 4);
    Item("foreign.mp3", PlanAction::AlreadyOnCard, ItemOutcome::AlreadyThere);

    const CardRecord after = After();
    ASSERT_EQ(after.size(), 1u);
    ASSERT_NE(after.Find("kept.mp3"), nullptr);
    EXPECT_EQ(after.Find("kept.mp3")->playlists, std::vector<std::string>{"old.m3u"});
}

TEST_F(RunRecordTest, AddsTheCopiesAndThePlaylistToTheFilesFoundThere) {
    before.Put(OnCard("there.mp3", "same", 1));
    before.Put(OnCard("same.mp3", "same", 2));
    before.Put(OnCard("other.mp3", "old!", 3));
    Item("there.mp3", PlanAction::AlreadyOnCard, ItemOutcome::AlreadyThere);
    Item("there.mp3", PlanAction::CopiedEarlier, ItemOutcome::AlreadyThere, std::nullopt, 0);
    OnCard("new.mp3", "new!", 0);
    Item("new.mp3", PlanAction::Copy, ItemOutcome::Copied, 40);
    OnCard("same.mp3", "same", 0);  // copied again, the same bytes
    Item("same.mp3", PlanAction::Copy, ItemOutcome::Copied, 2);
    OnCard("other.mp3", "new!", 0);
    Item("other.mp3", PlanAction::Copy, ItemOutcome::Copied, 41);
    OnCard("failed.mp3", "half", 0);
    Item("failed.mp3", PlanAction::Copy, ItemOutcome::Failed, 42);

    const CardRecord after = After();
    EXPECT_EQ(after.size(), 4u);
    EXPECT_EQ(after.Find("failed.mp3"), nullptr);
    EXPECT_EQ(after.Find("there.mp3")->playlists, (std::vector<std::string>{"old.m3u", "new.m3u"}));
    EXPECT_EQ(after.Find("same.mp3")->playlists, (std::vector<std::string>{"old.m3u", "new.m3u"}));
    EXPECT_EQ(after.Find("other.mp3")->playlists, std::vector<std::string>{"new.m3u"});
    const RecordedFile& copied = *after.Find("new.mp3");
    struct stat info {};
    ASSERT_EQ(stat((folder + "new.mp3").c_str(), &info), 0);
    EXPECT_EQ(copied.hash, 40u);
    EXPECT_EQ(copied.size, 4u);
    EXPECT_EQ(copied.stored.tv_sec, info.st_mtim.tv_sec);
    EXPECT_EQ(copied.stored.tv_nsec, info.st_mtim.tv_nsec);
    EXPECT_EQ(copied.source.path, "/music/new.mp3");
    EXPECT_EQ(copied.source.modified.tv_sec, 1'600'000'000);
}

}  // namespace
}  // namespace trekvoz
