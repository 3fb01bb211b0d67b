#include "copy/run/WorkFolderSweep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "copy/record/CardRecord.h"
#include "platform/write/ContentHash.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

// How the card's record lists the song found in the work folder.
enum class Listed { No, WithHash, WithoutHash };

// The card's folder with its work folder, as a card pulled while the folder was put in order
// leaves it; the program wrote "ours" into the song.
struct SweepFixture {
    void Record(const std::string& name, Listed listed, const std::string& folder = "card/") {
        if (listed == Listed::No) return;
        RecordedFile file;
        file.name = name;
        file.size = 4;
        if (listed == Listed::WithHash) file.hash = platform::HashOf("ours");
        file.playlists = {"Дорога.m3u"};
        record.Put(file);
        dir.write(folder + std::string(CardRecord::kFileName), record.ToJson());
    }

    std::optional<std::string> Read(const std::string& path) const {
        if (!std::filesystem::exists(dir.at(path))) return std::nullopt;
        return TempDir::read(dir.at(path));
    }

    TempDir dir;
    const std::string card = dir.mkdir("card") + "/";
    const std::string work = dir.mkdir("card/.trekvoz-work") + "/";
    CardRecord record;
    platform::DestinationTraits destination;
};

// A whole file left in the work folder goes back under its name only when that loses nothing:
// what has the name now stays, and what differs from its record doesn't take it.
TEST(WorkFolderSweepTest, AFileGoesBackOnlyWhereNothingIsLost) {
    struct Case {
        const char* name;
        Listed listed;
        std::string inWork;                   // the song's bytes in the work folder
        std::optional<std::string> inFolder;  // what has its name in the folder, if anything
        std::string folderName = "a.mp3";     // that file's name there
        std::optional<std::string> folderAfter;
        std::optional<std::string> workAfter;
    };
    const Case cases[] = {
        {"listed and whole: back", Listed::WithHash, "ours", std::nullopt, "a.mp3", "ours",
         std::nullopt},
        {"listed, other bytes of its size: stays", Listed::WithHash, "OURS", std::nullopt, "a.mp3",
         std::nullopt, "OURS"},
        {"listed, another size: stays", Listed::WithHash, "ours, longer", std::nullopt, "a.mp3",
         std::nullopt, "ours, longer"},
        {"listed, its name taken by a file put there by hand: both stay", Listed::WithHash, "ours",
         "by hand", "a.mp3", "by hand", "ours"},
        {"listed, its name taken in other letter case: both stay", Listed::WithHash, "ours", "ours",
         "A.MP3", std::nullopt, "ours"},
        {"listed, the same bytes under its name: the second copy goes", Listed::WithHash, "ours",
         "ours", "a.mp3", "ours", std::nullopt},
        {"listed without a hash: back to a free name", Listed::WithoutHash, "ours", std::nullopt,
         "a.mp3", "ours", std::nullopt},
        {"listed without a hash, its name taken: both stay", Listed::WithoutHash, "ours", "ours",
         "a.mp3", "ours", "ours"},
        {"not listed: back to a free name", Listed::No, "a playlist", std::nullopt, "a.mp3",
         "a playlist", std::nullopt},
        {"not listed, its name taken: both stay", Listed::No, "a playlist", "new", "a.mp3", "new",
         "a playlist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepFixture f;
        f.Record("a.mp3", c.listed);
        f.dir.write("card/.trekvoz-work/a.mp3", c.inWork);
        if (c.inFolder) f.dir.write("card/" + c.folderName, *c.inFolder);
        PutBackWhatACutOffRunLeft(f.card, f.destination);
        EXPECT_EQ(f.Read("card/a.mp3"), c.folderAfter);
        EXPECT_EQ(f.Read("card/.trekvoz-work/a.mp3"), c.workAfter);
        if (c.folderName != "a.mp3") {
            EXPECT_EQ(f.Read("card/" + c.folderName), c.inFolder);
        }
    }
}

// The record itself may be what was left in the work folder: it goes back first, and then tells
// which songs are the program's own. Temporary files are not the sweep's.
TEST(WorkFolderSweepTest, ARecordLeftInTheWorkFolderGoesBackFirstAndIsRead) {
    SweepFixture f;
    f.Record("a.mp3", Listed::WithHash, "card/.trekvoz-work/");
    f.dir.write("card/.trekvoz-work/a.mp3", "ours");
    f.dir.write("card/.trekvoz-work/.trekvoz-Ab12Cd", "cut off");
    PutBackWhatACutOffRunLeft(f.card, f.destination);
    EXPECT_EQ(TempDir::Names(f.card), (Lines{".trekvoz-work", ".trekvoz.json", "a.mp3"}));
    EXPECT_EQ(TempDir::Names(f.work), (Lines{".trekvoz-Ab12Cd"}));
    ASSERT_NE(ReadCardRecord(f.card).Find("a.mp3"), nullptr);

    // A folder that has a record of its own keeps it; the other stays where it is.
    f.dir.write("card/.trekvoz-work/.trekvoz.json", "an older record");
    PutBackWhatACutOffRunLeft(f.card, f.destination);
    EXPECT_EQ(TempDir::Names(f.work), (Lines{".trekvoz-Ab12Cd", ".trekvoz.json"}));
    ASSERT_NE(ReadCardRecord(f.card).Find("a.mp3"), nullptr);
}

// Without a work folder, or with a symbolic link under its name, nothing is touched.
TEST(WorkFolderSweepTest, NothingHappensWithoutARealWorkFolder) {
    TempDir dir;
    const std::string card = dir.mkdir("card") + "/";
    const std::string elsewhere = dir.mkdir("elsewhere");
    dir.write("elsewhere/a.mp3", "not on the card");
    ASSERT_EQ(symlink(elsewhere.c_str(), (card + ".trekvoz-work").c_str()), 0);
    platform::DestinationTraits destination;
    PutBackWhatACutOffRunLeft(card, destination);
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz-work"}));
    EXPECT_EQ(TempDir::Names(elsewhere), (Lines{"a.mp3"}));
}

}  // namespace
}  // namespace trekvoz
