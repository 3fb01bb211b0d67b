// The card's record in two files, for a destination that can't replace a file by a rename:
// each with a sequence number and a checksum, the newer valid one read, the new record
// written over the other.
#include "copy/RecordPair.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::TempDir;

// A record that names one file, told apart by its size.
CardRecord RecordOf(std::uint64_t size) {
    CardRecord record;
    record.Put(RecordedFile{"song.mp3",
                            size,
                            {1'766'000'000, 0},
                            0x0123456789abcdefULL,
                            {"Дорога.m3u"},
                            {"/home/user/Music/song.mp3", size, {1'700'000'000, 0}},
                            std::nullopt});
    return record;
}

// The size of the one file a record read names; nothing for an empty record.
std::optional<std::uint64_t> SizeIn(const CardRecord& record) {
    const RecordedFile* file = record.Find("song.mp3");
    if (file == nullptr) return std::nullopt;
    return file->size;
}

std::string Damaged(std::string bytes) {
    bytes[bytes.find("song.mp3")] = 'S';  // the checksum no longer fits
    return bytes;
}

TEST(RecordPairTest, TheNewerValidFileIsRead) {
    struct Case {
        const char* name;
        std::optional<std::string> first;   // .trekvoz.json
        std::optional<std::string> second;  // .trekvoz.1.json
        std::optional<std::uint64_t> read;
    };
    const Case cases[] = {
        {.name = "the second newer",
         .first = RecordPairFile(RecordOf(1), 1),
         .second = RecordPairFile(RecordOf(2), 2),
         .read = 2},
        {.name = "the first newer",
         .first = RecordPairFile(RecordOf(3), 3),
         .second = RecordPairFile(RecordOf(2), 2),
         .read = 3},
        {.name = "the newer damaged",
         .first = RecordPairFile(RecordOf(1), 1),
         .second = Damaged(RecordPairFile(RecordOf(2), 2)),
         .read = 1},
        {.name = "the newer cut short",
         .first = RecordPairFile(RecordOf(1), 1),
         .second = RecordPairFile(RecordOf(2), 2).substr(0, 40),
         .read = 1},
        {.name = "both damaged",
         .first = Damaged(RecordPairFile(RecordOf(1), 1)),
         .second = Damaged(RecordPairFile(RecordOf(2), 2)),
         .read = std::nullopt},
        {.name = "the one alone",
         .first = std::nullopt,
         .second = RecordPairFile(RecordOf(2), 2),
         .read = 2},
        {.name = "a plain record of a card",
         .first = RecordOf(4).ToJson(),
         .second = std::nullopt,
         .read = 4},
        {.name = "a plain record and a newer second",
         .first = RecordOf(4).ToJson(),
         .second = RecordPairFile(RecordOf(2), 1),
         .read = 2},
        {.name = "neither", .first = std::nullopt, .second = std::nullopt, .read = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.first) dir.write(".trekvoz.json", *c.first);
        if (c.second) dir.write(".trekvoz.1.json", *c.second);
        EXPECT_EQ(SizeIn(ReadRecordPair(dir.path().string() + "/")), c.read);
    }
}

TEST(RecordPairTest, AWriteGoesOverTheOlderFileWhereTheDestinationCantRename) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    platform::DestinationTraits phone;
    phone.canRename = false;
    platform::CardWriter writer(phone);
    for (std::uint64_t size = 1; size <= 3; ++size) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(WriteRecordPair(writer, folder, RecordOf(size)).ok());
        EXPECT_EQ(SizeIn(ReadRecordPair(folder)), size);
    }
    // 1 and 3 went into the first file, 2 into the second: the last two are both there.
    const std::optional<SequencedRecord> first =
        ParseRecordPairFile(TempDir::read(folder + ".trekvoz.json"));
    const std::optional<SequencedRecord> second =
        ParseRecordPairFile(TempDir::read(folder + ".trekvoz.1.json"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->sequence, 3u);
    EXPECT_EQ(SizeIn(first->record), 3u);
    EXPECT_EQ(second->sequence, 2u);
    EXPECT_EQ(SizeIn(second->record), 2u);

    // A damaged newer file: the next record goes over it, numbered after the valid one.
    dir.write(".trekvoz.json", Damaged(TempDir::read(folder + ".trekvoz.json")));
    EXPECT_EQ(SizeIn(ReadRecordPair(folder)), 2u);
    ASSERT_TRUE(WriteRecordPair(writer, folder, RecordOf(5)).ok());
    EXPECT_EQ(ParseRecordPairFile(TempDir::read(folder + ".trekvoz.json"))->sequence, 3u);
    EXPECT_EQ(SizeIn(ReadRecordPair(folder)), 5u);
}

TEST(RecordPairTest, WhereTheDestinationRenamesTheOneFileIsReplaced) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    platform::CardWriter writer;
    ASSERT_TRUE(WriteRecordPair(writer, folder, RecordOf(1)).ok());
    ASSERT_TRUE(WriteRecordPair(writer, folder, RecordOf(2)).ok());
    EXPECT_EQ(TempDir::Names(dir.path().string()), (std::vector<std::string>{".trekvoz.json"}));
    EXPECT_EQ(SizeIn(ReadRecordPair(folder)), 2u);
    EXPECT_EQ(ParseRecordPairFile(TempDir::read(folder + ".trekvoz.json"))->sequence, 2u);
}

}  // namespace
}  // namespace trekvoz
