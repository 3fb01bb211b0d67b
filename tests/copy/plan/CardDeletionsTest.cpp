#include "copy/plan/CardDeletions.h"

#include <gtest/gtest.h>

#include "copy/plan/CopyOptions.h"
#include "platform/write/ContentHash.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::kPointNumbers;
using testing::TempDir;
using Lines = std::vector<std::string>;

Lines NamesOf(const std::vector<RecordedFile>& songs) {
    Lines names;
    for (const RecordedFile& song : songs) names.push_back(song.name);
    return names;
}

// The card holds songs the record lists; Дорога.m3u now lists "kept.mp3" and "rain.wav".
struct DeletionFixture {
    DeletionFixture() {
        state.Tracks.emplace();
        state.PlaylistFile = dir.at("music/Дорога.m3u");
        state.DestFolder = card;
        state.OnlyMp3 = true;  // rain.wav is listed, though not shown
        for (const char* song : {"kept.mp3", "rain.wav"})
            AddTrackFile(state.tracks(), dir.write(std::string("music/") + song, song),
                         kPointNumbers);
    }

    // A file on the card, and the record's entry for it: the program wrote "song" there.
    RecordedFile OnCard(const std::string& name, Lines playlists,
                        const std::string& bytes = "song") {
        dir.write("card/" + name, bytes);
        RecordedFile file = Unhashed(name);
        file.playlists = std::move(playlists);
        file.hash = platform::HashOf("song");
        return file;
    }

    // The record's entry for `name`, of 4 bytes, copied from "music/<name>", without a hash.
    RecordedFile Unhashed(const std::string& name) const {
        RecordedFile file;
        file.name = name;
        file.size = 4;
        file.playlists = {"Дорога.m3u"};
        file.source.path = dir.at("music/" + name);
        return file;
    }

    Deletions Choose(const std::vector<RecordedFile>& recorded, bool fromPlaylist = true) {
        const CopyPlan plan = *PlanOfNextRun(state, CopyOptions());
        std::vector<const RecordedFile*> entries;
        entries.reserve(recorded.size());
        for (const RecordedFile& file : recorded) entries.push_back(&file);
        return ChooseDeletions(entries, plan, state.tracks(), "Дорога.m3u", fromPlaylist);
    }

    TempDir dir;
    const std::string card = dir.mkdir("card");
    ProgramState state;
};

TEST(CardDeletionsTest, OnlyTheOwnFilesThePlaylistNoLongerListsGo) {
    DeletionFixture f;
    const std::vector<RecordedFile> recorded = {
        f.OnCard("gone.mp3", {"Дорога.m3u"}),
        f.OnCard("shared.mp3", {"Дорога.m3u", "Лето.m3u"}),
        f.OnCard("other.mp3", {"Лето.m3u"}),
        f.OnCard("changed.mp3", {"Дорога.m3u"}, "changed by hand"),
        f.OnCard("KEPT.mp3", {"Дорога.m3u"}),  // the plan writes kept.mp3 over it
        f.Unhashed("rain.wav"),                // listed
        f.Unhashed("never.mp3"),               // gone
        // An older record's entry, with no hash to tell the bytes unchanged.
        f.Unhashed("unhashed.mp3"),
    };
    f.dir.write("card/unhashed.mp3", "song");
    f.dir.write("card/by hand.mp3", "song");  // not in the record: never looked at
    const Deletions chosen = f.Choose(recorded);
    EXPECT_EQ(NamesOf(chosen.files), Lines{"gone.mp3"});
    EXPECT_EQ(NamesOf(chosen.otherPlaylists), Lines{"shared.mp3"});
    EXPECT_EQ(chosen.nothingDeleted, std::nullopt);
    EXPECT_EQ(chosen.FreedBytes(), 4u);
    EXPECT_EQ(chosen.FreedBytes(4096), 4096u);
}

// What was chosen goes, unless it changed since (another size now, or other bytes: those are
// named, for the record to let go of them) or the record has no hash of it.
TEST(CardDeletionsTest, ADeletionLeavesAFileChangedSinceItWasChosen) {
    DeletionFixture f;
    std::vector<RecordedFile> chosen = {
        f.OnCard("a.mp3", {"Дорога.m3u"}), f.OnCard("b.mp3", {"Дорога.m3u"}),
        f.OnCard("c.mp3", {"Дорога.m3u"}), f.OnCard("d.mp3", {"Дорога.m3u"}),
        f.OnCard("e.mp3", {"Дорога.m3u"})};
    f.dir.write("card/b.mp3", "written again meanwhile");
    f.dir.write("card/d.mp3", "SONG");  // its size, other bytes
    chosen[4].hash.reset();             // nothing to tell its bytes by
    const DeletionResult result = DeleteChosen(f.card + "/", chosen);
    EXPECT_EQ(result.deleted, (Lines{"a.mp3", "c.mp3"}));
    EXPECT_EQ(result.changed, (Lines{"b.mp3", "d.mp3"}));
    EXPECT_FALSE(result.failure);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(TempDir::Names(f.card), (Lines{"b.mp3", "d.mp3", "e.mp3"}));
}

// A stop leaves every song after it as it is: none is deleted, none counts as changed.
TEST(CardDeletionsTest, AStopLeavesTheSongsAfterItAlone) {
    DeletionFixture f;
    const std::vector<RecordedFile> chosen = {f.OnCard("a.mp3", {"Дорога.m3u"}),
                                              f.OnCard("b.mp3", {"Дорога.m3u"}, "SONG")};
    std::stop_source stop;
    stop.request_stop();
    const DeletionResult result = DeleteChosen(f.card + "/", chosen, stop.get_token());
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.deleted.empty());
    EXPECT_TRUE(result.changed.empty());
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(TempDir::Names(f.card), (Lines{"a.mp3", "b.mp3"}));
}

// A music disk that isn't plugged in must not empty the card.
TEST(CardDeletionsTest, NothingGoesForAListNotFromThePlaylistOrWithAMissingEntry) {
    DeletionFixture f;
    const std::vector<RecordedFile> recorded = {f.OnCard("gone.mp3", {"Дорога.m3u"})};
    const Deletions notFromPlaylist = f.Choose(recorded, false);
    EXPECT_TRUE(notFromPlaylist.files.empty());
    EXPECT_EQ(notFromPlaylist.nothingDeleted, NothingDeleted::NotFromPlaylist);

    AddMissingEntry(f.state.tracks(), "E:\\Music\\missing.mp3");
    const Deletions missing = f.Choose(recorded);
    EXPECT_TRUE(missing.files.empty());
    EXPECT_TRUE(missing.otherPlaylists.empty());
    EXPECT_EQ(missing.nothingDeleted, NothingDeleted::MissingEntries);
}

}  // namespace
}  // namespace trekvoz
