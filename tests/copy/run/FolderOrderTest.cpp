#include "copy/run/FolderOrder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

CopyPlan PlanOf(const std::string& folder, const Lines& names) {
    CopyPlan plan;
    plan.folder = folder;
    for (const std::string& name : names) {
        PlanItem item;
        item.targetName = name;
        item.targetPath = folder + name;
        plan.items.push_back(item);
    }
    return plan;
}

Lines NamesOf(const std::vector<OrderedFile>& files) {
    Lines names;
    for (const OrderedFile& file : files) names.push_back(file.name);
    return names;
}

// Only a run that added to a folder holding the playlist's files already puts it in order,
// and then every file of the plan that is on the card and the program's own, once, with the
// playlists after them.
TEST(FolderOrderTest, OnlyARunThatAddedToTheFolderPutsItInOrder) {
    using O = ItemOutcome;
    TempDir dir;
    const std::string folder = dir.mkdir("card") + "/";
    CardRecord record;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) {
        const std::string path = dir.write(std::string("card/") + name, name);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // d.mp3 was put there by hand: the record doesn't have it.
        if (std::string_view(name) == "d.mp3") continue;
        RecordedFile file;
        file.name = name;
        file.size = static_cast<std::uint64_t>(info.st_size);
        file.stored = info.st_mtim;
        record.Put(file);
    }
    struct Case {
        const char* name;
        std::vector<ItemOutcome> outcomes;
        Lines inOrder;
    };
    const Case cases[] = {
        {"filled", {O::Copied, O::Copied, O::Copied, O::Copied}, {}},
        {"nothing new", {O::AlreadyThere, O::AlreadyThere, O::AlreadyThere, O::AlreadyThere}, {}},
        {"added",
         {O::AlreadyThere, O::Copied, O::Failed, O::AlreadyThere},
         {"a.mp3", "b.mp3", "list.mpl", ".trekvoz.json"}},
        {"added, one not reached",
         {O::Copied, O::AlreadyThere, O::AlreadyThere, O::NotReached},
         {"a.mp3", "b.mp3", "c.mp3", "list.mpl", ".trekvoz.json"}},
        {"added beside one by hand", {O::Copied, O::Copied, O::Copied, O::AlreadyThere}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyPlan plan = PlanOf(folder, {"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
        plan.playlists.push_back({"list.mpl", folder + "list.mpl", nullptr, {}, {}});
        EXPECT_EQ(NamesOf(FilesToPutInOrder(plan, c.outcomes, record)), c.inOrder);
    }

    // A file listed twice is put in place once.
    CopyPlan twice = PlanOf(folder, {"a.mp3", "b.mp3", "a.mp3"});
    twice.items[2].action = PlanAction::CopiedEarlier;
    EXPECT_EQ(
        NamesOf(FilesToPutInOrder(twice, {O::AlreadyThere, O::Copied, O::AlreadyThere}, record)),
        (Lines{"a.mp3", "b.mp3", ".trekvoz.json"}));
}

// Renames through the work folder lose nothing and leave nothing there; a file gone meanwhile
// is passed over; without a work folder nothing moves.
TEST(FolderOrderTest, PuttingInOrderMovesEveryFileOutAndBack) {
    TempDir dir;
    const std::string folder = dir.mkdir("card") + "/";
    for (const char* name : {"a.mp3", "b.mp3", "mine.txt"})
        dir.write(std::string("card/") + name, name);
    const std::vector<OrderedFile> files = {{"b.mp3", 1}, {"gone.mp3", 2}, {"a.mp3", 0}};
    platform::DestinationTraits destination;
    // No work folder: nothing to do.
    EXPECT_EQ(PutInOrder(folder, files, destination), std::nullopt);

    dir.mkdir("card/.trekvoz-work");
    EXPECT_EQ(PutInOrder(folder, files, destination), std::nullopt);
    EXPECT_EQ(TempDir::Names(folder), (Lines{".trekvoz-work", "a.mp3", "b.mp3", "mine.txt"}));
    EXPECT_EQ(TempDir::Names(folder + ".trekvoz-work"), Lines{});
    EXPECT_EQ(TempDir::read(folder + "a.mp3"), "a.mp3");
    EXPECT_EQ(TempDir::read(folder + "b.mp3"), "b.mp3");
}

// What a cut-off run left in the work folder under a name to be put in order is never renamed
// over: it stays, and so does the file of that name in the folder; the others go in order.
TEST(FolderOrderTest, AFileLeftInTheWorkFolderIsNeverReplaced) {
    TempDir dir;
    const std::string folder = dir.mkdir("card") + "/";
    dir.write("card/a.mp3", "a, put in order");
    dir.write("card/b.mp3", "b, put in order");
    dir.write("card/.trekvoz-work/a.mp3", "a, left by a cut-off run");
    platform::DestinationTraits destination;
    EXPECT_EQ(PutInOrder(folder, {{"a.mp3", 0}, {"b.mp3", 1}}, destination), std::nullopt);
    EXPECT_EQ(TempDir::read(folder + "a.mp3"), "a, put in order");
    EXPECT_EQ(TempDir::read(folder + "b.mp3"), "b, put in order");
    EXPECT_EQ(TempDir::Names(folder + ".trekvoz-work"), Lines{"a.mp3"});
    EXPECT_EQ(TempDir::read(folder + ".trekvoz-work/a.mp3"), "a, left by a cut-off run");
}

}  // namespace
}  // namespace trekvoz
