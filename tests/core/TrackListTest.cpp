#include "core/TrackList.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/NumberFormats.h"
#include "tests/support/PlainNumber.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::kCommaNumbers;
using testing::kPointNumbers;
using testing::TempDir;

// A file of `bytes` bytes; sparse, so gigabytes cost nothing.
std::string SizedFile(const TempDir& dir, const std::string& name, off_t bytes) {
    std::string path = dir.at(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(ftruncate(fd, bytes), 0) << path;
    close(fd);
    return path;
}

TEST(AddTrackFileTest, GivesMegabytesInHundredthsTiesToEven) {
    struct Case {
        off_t bytes;
        const char* point;
        const char* comma;
    };
    // A megabyte is 1048576 bytes. 5242 bytes are just under 0.005 and give 0, while 5243 are just
    // over and give 0.01. Exact ties go to the even digit: 131072 bytes are 0.125 and give 0.12,
    // 917504 are 0.875 and give 0.88. Trailing zeros are dropped, so 1048576 bytes read "1".
    const Case cases[] = {
        {.bytes = 0, .point = "0", .comma = "0"},
        {.bytes = 5242, .point = "0", .comma = "0"},
        {.bytes = 5243, .point = "0.01", .comma = "0,01"},
        {.bytes = 1048576, .point = "1", .comma = "1"},
        {.bytes = 3744563, .point = "3.57", .comma = "3,57"},
        {.bytes = 21474836, .point = "20.48", .comma = "20,48"},
        {.bytes = 21474837, .point = "20.48", .comma = "20,48"},
        {.bytes = 30000000, .point = "28.61", .comma = "28,61"},
        {.bytes = 4294967295, .point = "4096", .comma = "4096"},
        {.bytes = 131072, .point = "0.12", .comma = "0,12"},
        {.bytes = 917504, .point = "0.88", .comma = "0,88"},
        {.bytes = 655360, .point = "0.62", .comma = "0,62"},
        {.bytes = 5368709120 + 5243,
         .point = "5120.01",
         .comma = "5120,01"},  // over 4 GiB counts in full
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string path = SizedFile(dir, std::to_string(c.bytes) + ".mp3", c.bytes);
        for (const auto& [numbers, text] :
             {std::pair{kPointNumbers, c.point}, std::pair{kCommaNumbers, c.comma}}) {
            TrackList list;
            AddTrackFile(list, path, numbers);
            ASSERT_EQ(list.SizeQueue.Count(), 1);
            EXPECT_EQ(list.SizeQueue.Last(), text);
            // The number is the rounded size in both formats: 131072 bytes give 0.12, not 0.125.
            EXPECT_EQ(list.LastSizeMB, testing::PlainNumber(c.point));
        }
    }
}

// On a disk that tells letter case apart, the file is found only by ignoring case, yet name and
// source keep the asked spelling. The two neighbours are 1 MB each, so choosing one of them would
// show "1" instead of "3.57".
TEST(AddTrackFileTest, EntryKeepsThePathsSpellingAndGetsTheSizeOfTheFileItNames) {
    TempDir dir;
    SizedFile(dir, "Song.mp3", 3744563);
    SizedFile(dir, "Song.mp3.bak", 1048576);
    SizedFile(dir, "song-other.mp3", 1048576);
    const std::string asked = dir.at("SONG.MP3");
    TrackList list;
    AddTrackFile(list, asked, kPointNumbers);
    EXPECT_EQ(list.NameQueue.Last(), "SONG.MP3");
    EXPECT_EQ(list.SizeQueue.Last(), "3.57");
    EXPECT_EQ(list.SourceQueue.Last(), asked);
}

TEST(AddTrackFileTest, PathNamingNoFileGetsSizeZero) {
    TempDir dir;
    for (const std::string& path : {dir.at("gone.mp3"), dir.mkdir("folder.mp3")}) {
        SCOPED_TRACE(path);
        TrackList list;
        list.TotalBytes = 2621440;
        AddTrackFile(list, path, kCommaNumbers);
        EXPECT_EQ(list.NameQueue.Count(), 1);
        EXPECT_EQ(list.SizeQueue.Last(), "0");
        EXPECT_EQ(list.SourceQueue.Last(), path);
        EXPECT_EQ(list.TotalBytes, 2621440u);
    }
}

// The total is of the files' bytes, rounded once: 3.70 MB, where the rows' 3.57 and 0.12 add
// up to 3.69.
TEST(AddTrackFileTest, TwoFilesInARowAddUp) {
    TempDir dir;
    TrackList list;
    AddTrackFile(list, SizedFile(dir, "a.mp3", 3744563), kPointNumbers);
    AddTrackFile(list, SizedFile(dir, "b", 131072), kPointNumbers);
    EXPECT_EQ(list.TotalBytes, 3744563u + 131072u);
    EXPECT_EQ(list.TotalSizeMB(), 3.7);
    EXPECT_EQ(list.Details.back().bytes, 131072u);
    EXPECT_EQ(list.LastSizeMB, 0.12);
    EXPECT_EQ(list.NameQueue.Last(), "b");
    EXPECT_EQ(list.NameQueue.Count(), 2);
    EXPECT_EQ(list.SourceQueue.Count(), 2);
}

TEST(AddMissingEntryTest, StoresTheLineAndTheMarkers) {
    TrackList list;
    list.TotalBytes = 1048576;
    AddMissingEntry(list, "C:\\Music\\gone.mp3");
    EXPECT_EQ(list.NameQueue.Last(), "C:\\Music\\gone.mp3");
    EXPECT_EQ(list.SizeQueue.Last(), "Не найден!");
    EXPECT_EQ(list.SourceQueue.Last(), "!!!");
    EXPECT_EQ(list.TotalBytes, 1048576u);
}

TEST(TrackListTest, RemovingAnEntryKeepsTheQueuesAndDetailsInStep) {
    TrackDetails a, gone, c;
    a.title = "A";
    gone.missing = MissingReason::NoSuchFile;
    c.title = "C";
    c.lengthSeconds = 7;
    TrackList list;
    // This overload is given the size in bytes, so the test needs no files on disk.
    AddTrackFile(list, "/music/a.mp3", 1048576, kPointNumbers, a);
    AddMissingEntry(list, "gone.mp3", gone);
    AddTrackFile(list, "/music/c.mp3", 0, kPointNumbers, c);

    // Positions start at 1, so 0 and 4 lie just outside a list of three.
    EXPECT_FALSE(list.RemoveEntry(0));
    EXPECT_FALSE(list.RemoveEntry(4));
    EXPECT_TRUE(list.RemoveEntry(2));

    struct Seen {
        std::int32_t position;
        std::string name, size, source, title;
        bool found;
        bool operator==(const Seen&) const = default;
    };
    // Entries behind the removed one move up: "c.mp3" goes from position 3 to 2. A queue that kept
    // its second item would pair that name with the missing entry's size or source.
    std::vector<Seen> seen;
    list.ForEachEntry([&](const TrackEntry& e) {
        seen.push_back({e.position, e.name, e.sizeText, e.source, e.details->title, e.Found()});
    });
    EXPECT_EQ(seen, (std::vector<Seen>{{.position = 1,
                                        .name = "a.mp3",
                                        .size = "1",
                                        .source = "/music/a.mp3",
                                        .title = "A",
                                        .found = true},
                                       {.position = 2,
                                        .name = "c.mp3",
                                        .size = "0",
                                        .source = "/music/c.mp3",
                                        .title = "C",
                                        .found = true}}));
    // Details counts from 0, so index 1 is position 2. The length shows that more of the record
    // moved along than its title.
    EXPECT_EQ(list.Details[1].lengthSeconds, 7);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.SizeQueue.Count(), 2);
    EXPECT_EQ(list.SourceQueue.Count(), 2);

    // Details left behind here would be paired with the next tracks added.
    ClearTrackQueues(list);
    EXPECT_TRUE(list.Details.empty());
}

// Many entries at once, as a selection of rows removes them: one pass, the rest in order.
TEST(TrackListTest, RemovingSeveralEntriesKeepsTheOthersInStepAndInOrder) {
    TrackList list;
    for (const char* name : {"1", "2", "3", "4", "5", "6"}) {
        TrackDetails details;
        details.title = name;
        AddTrackFile(list, std::string("/music/") + name + ".mp3", 0, kPointNumbers, details);
    }
    // Out of order, repeated, and outside the list: only 1, 3 and 6 go.
    const std::int32_t positions[] = {6, 1, 3, 3, 0, 7, -1};
    EXPECT_EQ(list.RemoveEntries(positions), 3);

    std::vector<std::string> seen;
    list.ForEachEntry([&](const TrackEntry& e) {
        EXPECT_EQ(e.source, "/music/" + e.name);
        seen.push_back(e.name + "=" + e.details->title);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"2.mp3=2", "4.mp3=4", "5.mp3=5"}));
    EXPECT_EQ(list.SizeQueue.Count(), 3);
    EXPECT_EQ(list.SourceQueue.Count(), 3);
    EXPECT_EQ(list.NameQueue.Last(), "5.mp3");  // the tail is right for the next Add
    AddMissingEntry(list, "gone.mp3");
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.RemoveEntries({}), 0);
}

TEST(PassesMp3FilterTest, LooksAtTheExtensionWithAsciiLettersInSmallCase) {
    struct Case {
        const char* name;
        bool passes;
    };
    // Only the end of the last path part counts: "a.mp3.txt" ends in another extension, and the
    // dot in "dir.mp3/a" belongs to the folder. A trailing blank is part of the extension, so
    // "a.mp3 " fails, while a bare ".mp3" passes.
    const Case cases[] = {
        {"a.mp3", true},      {"A.MP3", true}, {"a.Mp3", true},  {".mp3", true},
        {"a.mp3.txt", false}, {"mp3", false},  {"a.mp4", false}, {"a.mp3 ", false},
        {"dir.mp3/a", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PassesMp3Filter(c.name, true), c.passes);
        // With the filter off any of these names passes, even the empty one.
        EXPECT_TRUE(PassesMp3Filter(c.name, false));
    }
}

}  // namespace
}  // namespace trekvoz
