// The card's record: what it keeps of each file, the inputs that make it read as empty, and
// how it is read, kept and written on a card.
#include "copy/record/CardRecord.h"
#include "copy/record/RecordPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::TempDir;

RecordedFile Song(std::string name, std::uint64_t size = 5'000'000) {
    return RecordedFile{std::move(name),
                        size,
                        {1'766'000'000, 123'456'789},
                        0x0123456789abcdefULL,
                        {"Дорога.m3u"},
                        {"/home/user/Music/Летний дождь.mp3", size, {1'700'000'000, 0}},
                        std::nullopt};
}

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Same(const RecordedFile& a, const RecordedFile& b) {
    return a.name == b.name && a.size == b.size && a.stored == b.stored && a.hash == b.hash &&
           a.playlists == b.playlists && a.source.path == b.source.path &&
           a.source.size == b.source.size && a.source.modified == b.source.modified &&
           a.convertedAt == b.convertedAt && a.shaped == b.shaped && a.loudness == b.loudness;
}

void ExpectSame(const RecordedFile& a, const RecordedFile& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.size, b.size);
    EXPECT_TRUE(a.stored == b.stored);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.playlists, b.playlists);
    EXPECT_EQ(a.source.path, b.source.path);
    EXPECT_EQ(a.source.size, b.source.size);
    EXPECT_TRUE(a.source.modified == b.source.modified);
    EXPECT_EQ(a.convertedAt, b.convertedAt);
    EXPECT_EQ(a.shaped, b.shaped);
    EXPECT_EQ(a.loudness, b.loudness);
}

// One entry of the record as the program writes it, with `name` put in.
std::string Entry(std::string_view name) {
    CardRecord record;
    record.Put(Song("x"));
    std::string json = record.ToJson();
    const std::size_t files = json.find('[');
    const std::size_t end = json.rfind(']');
    std::string entry = json.substr(files + 1, end - files - 1);
    const std::string quoted = "\"x\"";
    std::string renamed = "\"";
    renamed.append(name).append("\"");
    entry.replace(entry.find(quoted), quoted.size(), renamed);
    return entry;
}

std::string Record(const std::vector<std::string>& entries) {
    std::string json = R"({"trekvoz": 1, "files": [)";
    for (std::size_t i = 0; i < entries.size(); ++i) json += (i > 0 ? "," : "") + entries[i];
    return json + "]}";
}

TEST(CardRecordTest, KeepsEveryFieldOfEveryFile) {
    CardRecord record;
    record.Put(Song("Летний дождь.mp3"));
    RecordedFile large = Song("big.flac", 5'000'000'000ULL);
    large.hash = 0xfffffffffffffff0ULL;
    large.playlists = {"a.m3u", "b.pls"};
    large.stored = {0, 999'999'999};
    record.Put(large);
    RecordedFile unhashed = Song("unchecked.mp3");
    unhashed.hash.reset();  // copied without the check on the card
    record.Put(unhashed);
    RecordedFile converted = Song("Гроза.mp3");
    converted.source.path = "/home/user/Music/Гроза.flac";
    converted.convertedAt = 320;
    converted.shaped = "id3v2.3+id3v1+cover300+44100";
    record.Put(converted);
    // Levelled: the source's loudness kept, in hundredths of a dB.
    RecordedFile levelled = Song("Тише.mp3");
    levelled.shaped = "level";
    levelled.loudness = media::loudness::Loudness{-31.25, -7.5};
    record.Put(levelled);
    const CardRecord read = CardRecord::Parse(record.ToJson());
    ASSERT_EQ(read.size(), 5u);
    ExpectSame(*read.Find("Тише.mp3"), levelled);
    ExpectSame(*read.Find("unchecked.mp3"), unhashed);
    ExpectSame(*read.Find("Гроза.mp3"), converted);
    ExpectSame(*read.Find("Летний дождь.mp3"), Song("Летний дождь.mp3"));
    ExpectSame(*read.Find("big.flac"), large);

    record.Put(Song("big.flac", 7));
    EXPECT_EQ(record.Find("big.flac")->size, 7u);
    record.Remove("big.flac");
    EXPECT_EQ(record.Find("big.flac"), nullptr);
}

TEST(CardRecordTest, BadInputReadsAsEmpty) {
    struct Case {
        const char* name;
        std::string json;
    };
    std::string tooMany = R"({"trekvoz": 1, "files": [0)";
    for (std::size_t i = 0; i < CardRecord::kMaxFiles; ++i) tooMany += ",0";
    tooMany += "]}";
    std::string badHash = Entry("a.mp3");
    badHash.replace(badHash.find("0123456789abcdef"), 16, "0123456789abcdeg");
    std::string noSize = Entry("a.mp3");
    noSize.replace(noSize.find("\"size\""), 6, "\"bulk\"");
    const auto shaped = [](std::string_view how) {
        std::string entry = Entry("a.mp3");
        const std::string size = R"(,"size")";
        entry.insert(entry.find(size), how);
        return entry;
    };
    const auto made = [](std::string_view how) {
        std::string entry = Entry("a.mp3");
        const std::string copied = R"("made":"copied")";
        entry.replace(entry.find(copied), copied.size(), how);
        return entry;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"trekvoz\": 1, \"files\": ["},
        {"empty", ""},
        {"not an object", "[]"},
        {"another version", R"({"trekvoz": 2, "files": [])"},
        {"no list of files", R"({"trekvoz": 1})"},
        {"a file listed twice", Record({Entry("a.mp3"), Entry("b.mp3"), Entry("a.mp3")})},
        {"an entry that is not one", Record({Entry("a.mp3"), "\"b.mp3\""})},
        {"an entry without its size", Record({Entry("a.mp3"), noSize})},
        {"a hash that is not one", Record({Entry("a.mp3"), badHash})},
        {"made some other way", Record({made(R"("made": "moved")")})},
        {"converted at no quality", Record({made(R"("made": "converted")")})},
        {"converted at 0 kbit/s", Record({made(R"("made": "converted", "kbps": 0)")})},
        {"converted at 10000 kbit/s", Record({made(R"("made": "converted", "kbps": 10000)")})},
        {"converted at a fraction", Record({made(R"("made": "converted", "kbps": 19.2)")})},
        {"shaped by no object", Record({shaped(R"(,"shaped":"level")")})},
        {"shaped by no settings", Record({shaped(R"(,"shaped":{"lufs":-2000,"peak":-100})")})},
        {"shaped by settings that are no text", Record({shaped(R"(,"shaped":{"settings":1})")})},
        {"shaped by settings longer than any",
         Record({shaped(R"(,"shaped":{"settings":")" + std::string(200, 'x') + "\"}")})},
        {"shaped by settings of other characters",
         Record({shaped(R"(,"shaped":{"settings":"level\n"})")})},
        {"a loudness without its peak",
         Record({shaped(R"(,"shaped":{"lufs":-2000,"settings":"level"})")})},
        {"a loudness with a fraction",
         Record({shaped(R"(,"shaped":{"lufs":-20.5,"peak":-100,"settings":"level"})")})},
        {"a loudness beyond any",
         Record({shaped(R"(,"shaped":{"lufs":-1e9,"peak":-100,"settings":"level"})")})},
        {"more files than the bound", tooMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CardRecord read = CardRecord::Parse(c.json);
        EXPECT_TRUE(read.empty());
        EXPECT_TRUE(read.damaged());
    }
}

// A record written before songs were converted says nothing of how a file was made: copied.
TEST(CardRecordTest, AnEntryThatSaysNotHowItWasMadeWasCopied) {
    std::string entry = Entry("a.mp3");
    const std::string copied = R"("made":"copied",)";
    const std::size_t at = entry.find(copied);
    ASSERT_NE(at, std::string::npos) << entry;
    entry.erase(at, copied.size());
    const CardRecord read = CardRecord::Parse(Record({entry}));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.Find("a.mp3")->convertedAt, std::nullopt);
    EXPECT_EQ(read.Find("a.mp3")->shaped, "");
    EXPECT_EQ(read.Find("a.mp3")->loudness, std::nullopt);
    EXPECT_EQ(read.Find("a.mp3")->size, 5'000'000u);
}

TEST(CardRecordTest, NamesOutsideTheFolderAreLeftOut) {
    const CardRecord record = CardRecord::Parse(
        Record({Entry("a.mp3"), Entry(".."), Entry("."), Entry("../up.mp3"), Entry("sub/b.mp3"),
                Entry("/etc/passwd"), Entry(""), Entry("c..mp3")}));
    ASSERT_EQ(record.size(), 2u);
    EXPECT_NE(record.Find("a.mp3"), nullptr);
    EXPECT_NE(record.Find("c..mp3"), nullptr);
}

TEST(CardRecordTest, AFileIsOursByNameSizeAndTheTimeTheCardStored) {
    CardRecord record;
    record.Put(Song("a.mp3", 100));
    const timespec stored = Song("a.mp3").stored;
    const timespec other{stored.tv_sec + 2, stored.tv_nsec};
    EXPECT_TRUE(IsOwnFile(record, "a.mp3", 100, stored));
    EXPECT_FALSE(IsOwnFile(record, "b.mp3", 100, stored));
    EXPECT_FALSE(IsOwnFile(record, "a.mp3", 101, stored));
    EXPECT_FALSE(IsOwnFile(record, "a.mp3", 100, other));
    EXPECT_TRUE(IsOwnFile(record, "a.mp3", 100, other, /*cardKeepsTimes=*/false));
    EXPECT_FALSE(IsOwnFile(record, "A.MP3", 100, stored));
}

class CardRecordFileTest : public ::testing::Test {
  protected:
    TempDir dir;
    const std::string folder = dir.mkdir("card") + "/";
    const std::string path = folder + std::string(CardRecord::kFileName);
};

// No record, or something else under its name, is an empty record; one over the bound is
// damaged.
TEST_F(CardRecordFileTest, AMissingOrOversizedRecordReadsAsEmpty) {
    EXPECT_TRUE(ReadCardRecord(folder).empty());
    EXPECT_FALSE(ReadCardRecord(folder).damaged());
    std::filesystem::create_directory(path);
    EXPECT_TRUE(ReadCardRecord(folder).empty());
    EXPECT_FALSE(ReadCardRecord(folder).damaged());
    std::filesystem::remove(path);
    // Over the bound on the card: not read at all (a sparse file, no bytes behind it).
    dir.write("card/.trekvoz.json", Record({Entry("a.mp3")}));
    std::filesystem::resize_file(path, CardRecord::kMaxBytes + 1);
    EXPECT_TRUE(ReadCardRecord(folder).empty());
    EXPECT_TRUE(ReadCardRecord(folder).damaged());
    // A file that reports no size and never ends, and a pipe: read to the bound, not waited for.
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/proc/self/pagemap", path);
    ASSERT_EQ(mkfifo((folder + std::string(kSecondRecordName)).c_str(), 0644), 0);
    EXPECT_TRUE(ReadCardRecord(folder).empty());
    EXPECT_TRUE(KeptCardRecord().Read(folder).empty());
}

// A folder at the file bound, written and read back whole. Every 100th entry is at its
// longest (a name of 255 bytes, a source path of 4,095), the others as long as a library's
// (the bench writes the whole bound at the longest).
TEST_F(CardRecordFileTest, AFolderAtTheFileBoundIsReadBackWhole) {
    CardRecord record;
    char number[16];
    for (std::size_t i = 0; i < CardRecord::kMaxFiles; ++i) {
        std::snprintf(number, sizeof number, "%06zu", i);
        const bool longest = i % 100 == 0;
        std::string name = number + std::string(longest ? 245 : 30, 'n') + ".mp3";
        RecordedFile song = Song(name, i);
        song.stored.tv_nsec = static_cast<long>(i);
        song.hash = i;
        const std::size_t folderBytes = longest ? 4095 - name.size() - 1 : 80;
        song.source.path = "/" + std::string(folderBytes - 1, 'p') + "/" + name;
        ASSERT_TRUE(record.Add(std::move(song)));
    }
    platform::CardWriter writer;
    const RecordWritten written = WriteCardRecord(writer, folder, record);
    ASSERT_TRUE(written.result.ok());
    EXPECT_EQ(written.cut, RecordCut::None);
    const CardRecord read = ReadCardRecord(folder);
    ASSERT_EQ(read.size(), record.size());
    const std::vector<const RecordedFile*> before = record.Files();
    const std::vector<const RecordedFile*> after = read.Files();
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (Same(*after[i], *before[i])) continue;
        ExpectSame(*after[i], *before[i]);
        FAIL() << "at entry " << i;
    }
}

TEST_F(CardRecordFileTest, IsWrittenInPlaceAndAReadOnlyOneStays) {
    CardRecord record;
    record.Put(Song("a.mp3"));
    platform::CardWriter writer;
    ASSERT_TRUE(WriteCardRecord(writer, folder, record).result.ok());
    EXPECT_EQ(TempDir::Names(folder), std::vector<std::string>{".trekvoz.json"});
    EXPECT_EQ(ReadCardRecord(folder).size(), 1u);

    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const std::string before = TempDir::read(path);
    record.Put(Song("b.mp3"));
    const platform::CopyResult written = WriteCardRecord(writer, folder, record).result;
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().cause, platform::CopyCause::TargetReadOnly);
    EXPECT_EQ(TempDir::read(path), before);
    EXPECT_EQ(TempDir::Names(folder), std::vector<std::string>{".trekvoz.json"});
}

TEST_F(CardRecordFileTest, IsKeptUntilItsSizeOrTimeChanges) {
    // Records of one size, told apart by the name of their file.
    const auto recordOf = [](const char* name) {
        CardRecord record;
        record.Put(Song(name));
        return record.ToJson();
    };
    dir.write("card/.trekvoz.json", recordOf("a.mp3"));
    KeptCardRecord kept;
    EXPECT_NE(kept.Read(folder).Find("a.mp3"), nullptr);

    // Other bytes of the same size and time: not read again.
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    dir.write("card/.trekvoz.json", recordOf("b.mp3"));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_NE(kept.Read(folder).Find("a.mp3"), nullptr);

    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    EXPECT_NE(kept.Read(folder).Find("b.mp3"), nullptr);

    // Replaced by a rename, as a run writes it, with the same size and time: read again.
    const std::string replacement = dir.write("card/new.json", recordOf("c.mp3"));
    ASSERT_EQ(utimensat(AT_FDCWD, replacement.c_str(), later, 0), 0);
    ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
    EXPECT_NE(kept.Read(folder).Find("c.mp3"), nullptr);

    std::filesystem::remove(path);
    EXPECT_TRUE(kept.Read(folder).empty());
}

}  // namespace
}  // namespace trekvoz
