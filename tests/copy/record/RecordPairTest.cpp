// The files of the card's record: one entry a line, checked by a checksum an older version
// checks alike; in two files for a destination that can't replace a file by a rename, the
// newer valid one read and the new record written over the other; a damaged record kept
// beside; the bounds of what a file holds.
#include "copy/record/RecordPair.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "copy/record/CardRecord.h"
#include "platform/write/ContentHash.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::TempDir;
using Names = std::vector<std::string>;

RecordedFile Song(std::string name, std::uint64_t size) {
    return RecordedFile{std::move(name),    size,
                        {1'766'000'000, 0}, 0x0123456789abcdefULL,
                        {"Дорога.m3u"},     {"/home/user/Music/song.mp3", size, {1'700'000'000, 0}},
                        std::nullopt};
}

// A record that names one file, told apart by its size.
CardRecord RecordOf(std::uint64_t size) {
    CardRecord record;
    record.Put(Song("song.mp3", size));
    return record;
}

std::string FileOf(std::uint64_t size, std::uint64_t sequence) {
    return RecordPairFile(RecordOf(size), sequence).bytes;
}

// The size of the one file a record read names; nothing for an empty record.
std::optional<std::uint64_t> SizeIn(const CardRecord& record) {
    const RecordedFile* file = record.Find("song.mp3");
    if (file == nullptr) return std::nullopt;
    return file->size;
}

std::optional<std::uint64_t> SequenceIn(const std::string& bytes) {
    CardRecord record;
    return ParseRecordPairFile(bytes, record);
}

std::string Damaged(std::string bytes) {
    bytes[bytes.find("song.mp3")] = 'S';  // the checksum no longer fits
    return bytes;
}

// What an older version wrote: indented, before the pair with no checksum or sequence number,
// then with both.
constexpr std::string_view kOlderEntry = R"(
        {
            "made": "copied",
            "name": "song.mp3",
            "playlists": [
                "Дорога.m3u"
            ],
            "size": 4,
            "source": {
                "path": "/home/user/Music/song.mp3",
                "size": 4,
                "time": {
                    "ns": 0,
                    "s": 1700000000
                }
            },
            "time": {
                "ns": 0,
                "s": 1766000000
            },
            "xxh3": "0123456789abcdef"
        }
)";
std::string OlderPlainFile() {
    return "{\n    \"files\": [" + std::string(kOlderEntry) + "    ],\n    \"trekvoz\": 1\n}\n";
}
std::string OlderPairFile() {
    return "{\n    \"checksum\": \"c95f912d28dc6f7a\",\n    \"files\": [" +
           std::string(kOlderEntry) + "    ],\n    \"sequence\": 7,\n    \"trekvoz\": 1\n}\n";
}

// The check of an older version, which parses the file whole and hashes the compact form of
// what is left without the checksum: true when it takes the file for valid.
bool AnOlderVersionTakes(const std::string& bytes) {
    QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(bytes)).object();
    const QString checksum = root.take(QStringLiteral("checksum")).toString();
    const QByteArray compact = QJsonDocument(root).toJson(QJsonDocument::Compact);
    const std::uint64_t hash = platform::HashOf({compact.constData(), std::size_t(compact.size())});
    return root.value(QStringLiteral("trekvoz")).toInteger() == 1 &&
           checksum == QString::number(hash, 16).rightJustified(16, QLatin1Char('0'));
}

TEST(RecordPairTest, AFileHoldsAnEntryALineAndAnOlderVersionTakesItForValid) {
    CardRecord record = RecordOf(4);
    RecordedFile odd = Song("Летний \"дождь\"\\\t.mp3", 5);
    odd.source.path = "/home/user/Music/строка\nперевод.mp3";
    odd.playlists = {"a.m3u", "b.pls"};
    odd.convertedAt = 320;
    odd.hash.reset();
    odd.shaped = "id3v2.3+level";
    odd.loudness = media::loudness::Loudness{-23.456, -0.004};
    record.Put(odd);
    const std::string bytes = RecordPairFile(record, 9).bytes;
    // A line for the head, each entry and the tail, whatever the names hold.
    EXPECT_EQ(std::ranges::count(bytes, '\n'), 4) << bytes;
    EXPECT_TRUE(bytes.starts_with(R"({"checksum":")")) << bytes;
    EXPECT_TRUE(bytes.ends_with("\n],\"sequence\":9,\"trekvoz\":1}\n")) << bytes;
    EXPECT_TRUE(AnOlderVersionTakes(bytes));
    EXPECT_TRUE(AnOlderVersionTakes(RecordPairFile(CardRecord(), 1).bytes));

    CardRecord read;
    EXPECT_EQ(ParseRecordPairFile(bytes, read), 9u);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.Find(odd.name)->source.path, odd.source.path);
    EXPECT_EQ(read.Find(odd.name)->playlists, odd.playlists);
    EXPECT_EQ(read.Find(odd.name)->convertedAt, 320);
    EXPECT_EQ(read.Find(odd.name)->hash, std::nullopt);
    EXPECT_EQ(read.Find(odd.name)->shaped, odd.shaped);
    EXPECT_EQ(read.Find(odd.name)->loudness, (media::loudness::Loudness{-23.46, 0}));
    EXPECT_EQ(RecordPairFile(read, 9).bytes, bytes);
}

// Every text is written as Qt writes it, so that an older version takes the file, and reads
// back as Qt reads it: bytes that are not UTF-8 as U+FFFD.
TEST(RecordPairTest, AnyTextIsWrittenAsQtWritesIt) {
    std::string everyByte;
    for (int byte = 1; byte < 0x80; ++byte) everyByte += static_cast<char>(byte);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"every ASCII byte", everyByte},
        {"Cyrillic and a sign of four bytes", "Гроза 🎵"},
        {"a noncharacter", "\xEF\xBF\xBE"},
        {"a stray byte",
         "a\xFF"
         "b"},
        {"a sequence cut short", "a\xD0"},
        {"a surrogate in UTF-8", "\xED\xA0\x80"},
        {"an overlong slash", "\xC0\xAF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardRecord record;
        RecordedFile song = Song("song.mp3", 4);
        song.source.path = "/music/" + c.text;
        song.playlists = {c.text};
        record.Put(song);
        const std::string bytes = RecordPairFile(record, 1).bytes;
        EXPECT_TRUE(AnOlderVersionTakes(bytes)) << bytes;
        CardRecord read;
        ASSERT_EQ(ParseRecordPairFile(bytes, read), 1u);
        const std::string asQtReadsIt =
            QString::fromUtf8(c.text.data(), qsizetype(c.text.size())).toStdString();
        EXPECT_EQ(read.Find("song.mp3")->source.path, "/music/" + asQtReadsIt);
        EXPECT_EQ(read.Find("song.mp3")->playlists, Names{asQtReadsIt});
    }
}

// Any change to a file of this version's layout, or an entry cut off, makes it damaged; its
// lines run together are still the same record, and an older version's files are read too.
TEST(RecordPairTest, AChangedOrCutFileIsDamagedAndOlderFilesAreRead) {
    CardRecord record = RecordOf(4);
    record.Put(Song("zz.mp3", 6));
    const std::string bytes = RecordPairFile(record, 3).bytes;
    std::string oneLine = bytes;
    std::erase(oneLine, '\n');
    std::string resized = bytes;
    resized.replace(resized.find("\"size\":6"), 8, "\"size\":7");
    const std::size_t secondEntry = bytes.find("\n{", bytes.find("song.mp3"));
    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::uint64_t> sequence;
    } cases[] = {
        {"as written", bytes, 3},
        {"a size changed", resized, std::nullopt},
        {"the last entry cut off", bytes.substr(0, secondEntry), std::nullopt},
        {"cut in its last line", bytes.substr(0, bytes.size() - 5), std::nullopt},
        {"on one line", oneLine, 3},
        {"an older version's plain file", OlderPlainFile(), 0},
        {"an older version's file of the pair", OlderPairFile(), 7},
        {"an older version's file changed", Damaged(OlderPairFile()), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardRecord read = RecordOf(99);
        EXPECT_EQ(ParseRecordPairFile(c.bytes, read), c.sequence);
        EXPECT_EQ(SizeIn(read), c.sequence ? 4u : 99u);  // left as it was when damaged
    }
}

TEST(RecordPairTest, TheNewerValidFileIsReadAndNoneValidIsDamage) {
    struct Case {
        const char* name;
        std::optional<std::string> first;   // .trekvoz.json
        std::optional<std::string> second;  // .trekvoz.1.json
        std::optional<std::uint64_t> read;
        bool damaged = false;
    };
    const Case cases[] = {
        {.name = "the second newer", .first = FileOf(1, 1), .second = FileOf(2, 2), .read = 2},
        {.name = "the first newer", .first = FileOf(3, 3), .second = FileOf(2, 2), .read = 3},
        {.name = "the newer damaged",
         .first = FileOf(1, 1),
         .second = Damaged(FileOf(2, 2)),
         .read = 1},
        {.name = "the newer cut short",
         .first = FileOf(1, 1),
         .second = FileOf(2, 2).substr(0, 40),
         .read = 1},
        {.name = "both damaged",
         .first = Damaged(FileOf(1, 1)),
         .second = Damaged(FileOf(2, 2)),
         .read = std::nullopt,
         .damaged = true},
        {.name = "the one alone damaged",
         .first = Damaged(FileOf(1, 1)),
         .second = std::nullopt,
         .read = std::nullopt,
         .damaged = true},
        {.name = "the one alone", .first = std::nullopt, .second = FileOf(2, 2), .read = 2},
        {.name = "an older version's plain record",
         .first = OlderPlainFile(),
         .second = std::nullopt,
         .read = 4},
        {.name = "an older plain record and a newer second",
         .first = OlderPlainFile(),
         .second = FileOf(2, 1),
         .read = 2},
        {.name = "neither", .first = std::nullopt, .second = std::nullopt, .read = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.first) dir.write(".trekvoz.json", *c.first);
        if (c.second) dir.write(".trekvoz.1.json", *c.second);
        const CardRecord read = ReadRecordPair(dir.path().string() + "/");
        EXPECT_EQ(SizeIn(read), c.read);
        EXPECT_EQ(read.damaged(), c.damaged);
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
        ASSERT_TRUE(WriteRecordPair(writer, folder, RecordOf(size), false).result.ok());
        EXPECT_EQ(SizeIn(ReadRecordPair(folder)), size);
    }
    // 1 and 3 went into the first file, 2 into the second: the last two are both there.
    CardRecord first;
    CardRecord second;
    EXPECT_EQ(ParseRecordPairFile(TempDir::read(folder + ".trekvoz.json"), first), 3u);
    EXPECT_EQ(SizeIn(first), 3u);
    EXPECT_EQ(ParseRecordPairFile(TempDir::read(folder + ".trekvoz.1.json"), second), 2u);
    EXPECT_EQ(SizeIn(second), 2u);

    // A damaged newer file: the next record goes over it, numbered after the valid one.
    dir.write(".trekvoz.json", Damaged(TempDir::read(folder + ".trekvoz.json")));
    EXPECT_EQ(SizeIn(ReadRecordPair(folder)), 2u);
    ASSERT_TRUE(WriteRecordPair(writer, folder, RecordOf(5), false).result.ok());
    EXPECT_EQ(SequenceIn(TempDir::read(folder + ".trekvoz.json")), 3u);
    EXPECT_EQ(SizeIn(ReadRecordPair(folder)), 5u);
}

// Where the destination renames, the one file is replaced, numbered after a second file a
// phone left, so that it is the newer when the card goes back into the phone.
TEST(RecordPairTest, WhereTheDestinationRenamesTheOneFileIsReplaced) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    platform::CardWriter writer;
    ASSERT_TRUE(WriteRecordPair(writer, folder, RecordOf(1), false).result.ok());
    ASSERT_TRUE(WriteRecordPair(writer, folder, RecordOf(2), false).result.ok());
    EXPECT_EQ(TempDir::Names(dir.path().string()), Names{".trekvoz.json"});
    EXPECT_EQ(SizeIn(ReadRecordPair(folder)), 2u);

    dir.write(".trekvoz.1.json", FileOf(3, 7));
    EXPECT_EQ(SizeIn(ReadRecordPair(folder)), 3u);
    ASSERT_TRUE(WriteRecordPair(writer, folder, RecordOf(4), false).result.ok());
    EXPECT_EQ(SequenceIn(TempDir::read(folder + ".trekvoz.json")), 8u);
    EXPECT_EQ(SizeIn(ReadRecordPair(folder)), 4u);
}

// A record read as damaged: each of its files is kept beside, byte for byte, before the new
// record is written; renamed where the destination renames, copied on a phone.
TEST(RecordPairTest, TheFilesOfADamagedRecordAreKeptBeside) {
    for (const bool canRename : {true, false}) {
        SCOPED_TRACE(canRename ? "a card" : "a phone");
        TempDir dir;
        const std::string folder = dir.path().string() + "/";
        const std::string first = dir.write(".trekvoz.json", Damaged(FileOf(1, 1)));
        const std::string second = dir.write(".trekvoz.1.json", "{\"trekvoz\": 1, \"fi");
        ASSERT_TRUE(ReadRecordPair(folder).damaged());
        platform::DestinationTraits destination;
        destination.canRename = canRename;
        platform::CardWriter writer(destination);
        ASSERT_TRUE(WriteRecordPair(writer, folder, RecordOf(5), true).result.ok());
        EXPECT_EQ(TempDir::read(folder + ".trekvoz.json.damaged"), Damaged(FileOf(1, 1)));
        EXPECT_EQ(TempDir::read(folder + ".trekvoz.1.json.damaged"), "{\"trekvoz\": 1, \"fi");
        const CardRecord read = ReadRecordPair(folder);
        EXPECT_EQ(SizeIn(read), 5u);
        EXPECT_FALSE(read.damaged());
        const Names onCard =
            canRename ? Names{".trekvoz.1.json.damaged", ".trekvoz.json", ".trekvoz.json.damaged"}
                      : Names{".trekvoz.1.json", ".trekvoz.1.json.damaged", ".trekvoz.json",
                              ".trekvoz.json.damaged"};
        EXPECT_EQ(TempDir::Names(dir.path().string()), onCard);
    }
}

// What can't be kept beside is not written over, and nothing is written.
TEST(RecordPairTest, ADamagedRecordThatCantBeKeptBesideStays) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    dir.write(".trekvoz.json", "{\"trekvoz\": 1, \"fi");
    dir.mkdir(".trekvoz.json.damaged/taken");  // a folder that is not empty takes no rename
    platform::CardWriter writer;
    const RecordWritten written = WriteRecordPair(writer, folder, RecordOf(5), true);
    ASSERT_FALSE(written.result.ok());
    EXPECT_EQ(TempDir::read(folder + ".trekvoz.json"), "{\"trekvoz\": 1, \"fi");
}

// The files in name order, as many as the bounds take; the file read back holds those.
TEST(RecordPairTest, AFileHoldsAsManyFilesAsItsBoundsTake) {
    CardRecord record;
    for (const char* name : {"d.mp3", "a.mp3", "c.mp3", "b.mp3"}) record.Put(Song(name, 4));
    const std::size_t whole = RecordPairFile(record, 1).bytes.size();
    CardRecord one;
    one.Put(Song("a.mp3", 4));
    const std::size_t first = RecordPairFile(one, 1).bytes.size();
    const struct {
        const char* name;
        RecordBounds bounds;
        RecordCut cut;
        Names kept;
    } cases[] = {
        {"within both", {4, whole}, RecordCut::None, {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}},
        {"past the file bound", {3, whole}, RecordCut::Files, {"a.mp3", "b.mp3", "c.mp3"}},
        {"past the byte bound", {4, whole - 1}, RecordCut::Bytes, {"a.mp3", "b.mp3", "c.mp3"}},
        {"room for the first", {4, first}, RecordCut::Bytes, {"a.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordFile file = RecordPairFile(record, 1, c.bounds);
        EXPECT_EQ(file.cut, c.cut);
        EXPECT_LE(file.bytes.size(), c.bounds.bytes);
        CardRecord read;
        ASSERT_EQ(ParseRecordPairFile(file.bytes, read), 1u);
        Names kept;
        for (const RecordedFile* song : read.Files()) kept.push_back(song->name);
        EXPECT_EQ(kept, c.kept);
    }
}

// The byte bound follows from the file bound: an entry at its longest fits its share.
TEST(RecordPairTest, AnEntryAtItsLongestFitsItsShareOfTheBound) {
    RecordedFile longest = Song(std::string(255, 'n'), ~std::uint64_t{0} >> 1);
    longest.stored = {std::numeric_limits<time_t>::min(), 999'999'999};
    longest.source = {"/" + std::string(4095, 'p'), longest.size, longest.stored};
    longest.playlists = {std::string(255, 'l')};
    longest.hash = ~std::uint64_t{0};
    longest.convertedAt = 640;
    longest.shaped = std::string(RecordedFile::kMaxShapedBytes, 'z');
    longest.loudness = media::loudness::Loudness{-200, -200};
    CardRecord record;
    record.Put(longest);
    const std::size_t empty = RecordPairFile(CardRecord(), 1).bytes.size();
    const std::size_t entry = RecordPairFile(record, 1).bytes.size() - empty;
    EXPECT_LE(entry + 2, CardRecord::kMaxEntryBytes);  // with the comma and break between
    EXPECT_LE(empty, CardRecord::kMaxBytes - CardRecord::kMaxFiles * CardRecord::kMaxEntryBytes);
}

}  // namespace
}  // namespace trekvoz
