#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "media/tags/ReadTags.h"
#include "platform/system/SourceFile.h"
#include "tests/media/convert/SongWriter.h"
#include "tests/media/tags/SourceSongs.h"
#include "tests/media/tags/TagFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media {
namespace {

using TagLib::ID3v2::v3;
using TagLib::ID3v2::v4;
using testing::Id3v2Builder;
using testing::PlainMp3Audio;
using testing::SourceSong;
using testing::TempDir;

class ReadTagsTest : public ::testing::TestWithParam<SourceSong> {};

TEST_P(ReadTagsTest, ReadsEveryField) {
    const TempDir dir;
    EXPECT_EQ(testing::ReadTagsOf(GetParam().write(dir)), GetParam().tags());
}

INSTANTIATE_TEST_SUITE_P(Sources, ReadTagsTest, ::testing::ValuesIn(testing::SourceSongs()),
                         [](const auto& row) { return std::string(row.param.name); });

// The program's own opener hands over a descriptor opened without blocking; TagLib reads it
// all the same.
TEST(ReadTagsTest, ReadsThroughTheProgramsSourceOpener) {
    const TempDir dir;
    const SourceSong& song = testing::SourceSongNamed("Id3v24Utf8");
    const platform::OpenedFile file = platform::OpenSourceFile(song.write(dir));
    ASSERT_TRUE(file.fd.valid());
    const TagExpected<TagValues> tags = ReadSongTags(file.fd.get());
    ASSERT_TRUE(tags.ok());
    EXPECT_EQ(*tags, song.tags());
}

// The program reads its songs' tags on several threads at once.
TEST(ReadTagsTest, ReadsOnSeveralThreadsAtOnce) {
    std::deque<TempDir> dirs;  // a folder for each song, since they share names
    std::vector<std::string> paths;
    std::vector<TagValues> expected;
    for (const SourceSong& song : testing::SourceSongs()) {
        paths.push_back(song.write(dirs.emplace_back()));
        expected.push_back(song.tags());
    }
    std::vector<std::vector<TagValues>> seen(6);
    {
        std::vector<std::jthread> readers;
        readers.reserve(seen.size());
        for (std::vector<TagValues>& reads : seen)
            readers.emplace_back([&paths, &reads] {
                for (const std::string& path : paths) {
                    const TagExpected<TagValues> tags =
                        ReadSongTags(testing::OpenToRead(path).get());
                    reads.push_back(tags.ok() ? *tags : TagValues{});
                }
            });
    }
    for (const std::vector<TagValues>& reads : seen) EXPECT_EQ(reads, expected);
}

// Sources whose tags can't be read say why, and nothing crashes.
TEST(ReadTagsFailureTest, SaysWhy) {
    const TempDir dir;
    const std::string tag = Id3v2Builder().Text("TIT2", "Кукушка").Render(v4);
    std::string cut = tag;
    cut[7] = cut[8] = cut[9] = '\x7F';  // about 2 MB more than the file holds
    std::string garbage = tag;
    std::fill(garbage.begin() + 10, garbage.begin() + 30, 'z');
    testing::SongSpec adts;
    adts.muxer = "adts";
    adts.encoder = "aac";
    adts.seconds = 0.2;
    ASSERT_TRUE(testing::WriteSongFile(dir.at("a.aac"), adts));
    struct Row {
        const char* name;
        std::string path;
        TagCause cause;
    } const rows[] = {
        {"raw ADTS", dir.at("a.aac"), TagCause::NoTagType},
        {"text", dir.write("a.txt", "not a song at all\n"), TagCause::NoTagType},
        {"cut ID3v2", dir.write("b.mp3", cut + PlainMp3Audio().substr(0, 5000)), TagCause::CutTag},
        {"garbage ID3v2", dir.write("c.mp3", garbage + PlainMp3Audio()), TagCause::DamagedTag},
        {"FLAC signature only", dir.write("a.flac", "fLaC\x01\x02\x03" + std::string(100, 'x')),
         TagCause::DamagedFile},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TagExpected<TagValues> tags = ReadSongTags(testing::OpenToRead(row.path).get());
        ASSERT_FALSE(tags.ok());
        EXPECT_EQ(tags.error().cause, row.cause);
        EXPECT_FALSE(CauseText(tags.error()).empty());
    }
    const TagExpected<TagValues> closed = ReadSongTags(-1);
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error().cause, TagCause::Unreadable);
    EXPECT_EQ(closed.error().error, EBADF);
}

}  // namespace
}  // namespace trekvoz::media
