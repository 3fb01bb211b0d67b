#include "core/playlists/OrderedLookups.h"

#include <gtest/gtest.h>

#include <ostream>
#include <thread>

#include "tests/support/TempDir.h"

namespace trekvoz::playlists {
namespace {

using testing::TempDir;

struct Outcome {
    std::string location;
    std::string path;  // empty when no file was found
    std::uint64_t size = 0;
    MissingReason reason = MissingReason::None;
    std::string lookedUp;
    bool western = false;
    bool operator==(const Outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << "{" << o.location << " -> " << o.path << " | " << o.size << " | reason "
                   << static_cast<int>(o.reason) << " | " << o.lookedUp << " | " << o.western
                   << "}";
    }
};

Outcome OutcomeOf(const PlaylistEntry& entry, const Resolution& resolution) {
    return {entry.location,    resolution.path.value_or(""), resolution.sizeBytes,
            resolution.reason, resolution.lookedUp,          resolution.western};
}

// A playlist beside a folder of songs, and entries of every kind, over many batches: found
// ones, repeated ones, ones in other letter case, percent-encoded ones, a folder, a stream,
// a missing one, one found only through its Windows-1252 reading.
class OrderedLookupsTest : public ::testing::Test {
  protected:
    OrderedLookupsTest() {
        for (int i = 0; i < 50; ++i) dir_.write("Songs/" + std::to_string(i) + ".mp3", "ID3");
        dir_.write("Songs/Café.mp3", "ID3 and more");
        dir_.mkdir("Songs/Folder.mp3");
        playlist_ = dir_.write("list.m3u", "");
    }

    std::vector<PlaylistEntry> Entries(int count) const {
        const std::string kinds[] = {"Songs/", "SONGS/", "Songs%2F", "Songs/missing ",
                                     dir_.at("Songs/")};
        std::vector<PlaylistEntry> entries;
        for (int i = 0; i < count; ++i) {
            PlaylistEntry entry{kinds[i % 5] + std::to_string(i % 53) + ".mp3", {}, {}, {}, {}};
            if (i % 97 == 96) entry.location = "Songs/Folder.mp3";
            if (i % 101 == 100) entry.location = "http://radio.example/stream";
            if (i % 89 == 88) entry = {"Songs/Caf\xD0\xB9.mp3", "Songs/Café.mp3", {}, {}, {}};
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    // What one resolver finds, looking the entries up one after the other.
    std::vector<Outcome> OneByOne(const std::vector<PlaylistEntry>& entries) const {
        LocationResolver resolver(playlist_);
        std::vector<Outcome> outcomes;
        outcomes.reserve(entries.size());
        for (const PlaylistEntry& entry : entries)
            outcomes.push_back(OutcomeOf(entry, resolver.Resolve(entry, LocationForm::M3uLine)));
        return outcomes;
    }

    std::vector<Outcome> Ordered(const std::vector<PlaylistEntry>& entries,
                                 unsigned threads) const {
        EntryPipe pipe;
        std::jthread parser([&] {
            for (const PlaylistEntry& entry : entries) pipe.Take(entry);
            pipe.Close();
        });
        OrderedLookups lookups(pipe, playlist_, LocationForm::M3uLine, threads);
        std::vector<Outcome> outcomes;
        for (auto batch = lookups.NextBatch(); !batch.empty(); batch = lookups.NextBatch())
            for (const LookedUpEntry& looked : batch)
                outcomes.push_back(OutcomeOf(looked.entry, looked.resolution));
        return outcomes;
    }

    TempDir dir_;
    std::string playlist_;
};

TEST_F(OrderedLookupsTest, FindsWhatOneResolverFindsInTheSameOrder) {
    const std::vector<PlaylistEntry> entries = Entries(30'000);
    const std::vector<Outcome> expected = OneByOne(entries);
    // Every kind of entry is there, found and missing.
    ASSERT_EQ(expected[0].path, dir_.at("Songs/0.mp3"));
    ASSERT_EQ(expected[1].path, dir_.at("SONGS/1.mp3"));
    ASSERT_EQ(expected[2].path, dir_.at("Songs/2.mp3"));
    ASSERT_EQ(expected[3].reason, MissingReason::NoSuchFile);
    ASSERT_EQ(expected[96].reason, MissingReason::Folder);
    ASSERT_EQ(expected[100].reason, MissingReason::Stream);
    ASSERT_TRUE(expected[88].western);
    for (const unsigned threads : {0u, 1u, 4u, 16u}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(Ordered(entries, threads), expected);
    }
}

// The end of the pipe is found by every thread in turn, in any order; no batch is lost and
// the reading side never waits for one that will not come.
TEST_F(OrderedLookupsTest, EndsAfterTheLastBatchHoweverTheThreadsFinish) {
    for (const int count : {0, 1, 1024, 1025, 5000}) {
        const std::vector<PlaylistEntry> entries = Entries(count);
        const std::vector<Outcome> expected = OneByOne(entries);
        for (int run = 0; run < 30; ++run) {
            SCOPED_TRACE(count);
            ASSERT_EQ(Ordered(entries, 4), expected);
        }
    }
}

TEST_F(OrderedLookupsTest, AReadingSideThatStopsEarlyLeavesNoThreadWaiting) {
    const std::vector<PlaylistEntry> entries = Entries(200'000);
    EntryPipe pipe;
    std::jthread parser([&] {
        for (const PlaylistEntry& entry : entries) pipe.Take(entry);
        pipe.Close();
    });
    {
        OrderedLookups lookups(pipe, playlist_, LocationForm::M3uLine, 4);
        EXPECT_EQ(lookups.NextBatch().size(), 1024u);
    }  // would hang with threads ahead or the parser on a full pipe
    parser.join();
}

}  // namespace
}  // namespace trekvoz::playlists
