#include "media/tags/PlayerTag.h"

#include <gtest/gtest.h>
#include <taglib/tstring.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "media/tags/Mp3Layout.h"
#include "platform/write/ContentHash.h"
#include "tests/media/tags/RawFrames.h"
#include "tests/media/tags/SourceSongs.h"
#include "tests/media/tags/TagFixtures.h"
#include "tests/support/TempDir.h"
#include "translit/Translit.h"

namespace trekvoz::media {
namespace {

using testing::AllAscii;
using testing::Cp1251;
using testing::ExpectedId3v1;
using testing::ExpectPlayersEncoding;
using testing::OpenToRead;
using testing::PlainMp3Audio;
using testing::RawFrame;
using testing::RawFramesOf;
using testing::ReadTagsOf;
using testing::SourceSong;
using testing::TempDir;
using testing::Utf16;

class PlayerTagTest : public ::testing::TestWithParam<SourceSong> {};

TEST_P(PlayerTagTest, WritesTheTagThePlayerReadsBeforeTheSourcesAudio) {
    const TempDir dir;
    const std::string source = GetParam().write(dir);
    TagValues tags = ReadTagsOf(source);
    const std::string cover = testing::PictureBytes(5000, 9);
    TagPicture shaped;
    shaped.bytes = cover;
    tags.pictures = {shaped};
    // A converted song gets its tag on the MP3 the encoder wrote.
    const std::string mp3 = GetParam().mp3 ? source : dir.write("made.mp3", PlainMp3Audio());
    const std::string mp3Bytes = TempDir::read(mp3);

    const TagExpected<TaggedMp3> layout =
        LayOutTaggedMp3(OpenToRead(mp3).get(), RenderPlayerTag(tags), RenderId3v1(tags));
    ASSERT_TRUE(layout.ok()) << CauseText(layout.error());
    EXPECT_FALSE(layout->sameAsSource);
    const std::string output = testing::StreamedOutput(mp3, *layout);
    const std::string made = dir.write("out.mp3", output);

    // The source's audio byte for byte, between the tags.
    EXPECT_EQ(layout->audioOffset, mp3Bytes.find(PlainMp3Audio()));
    EXPECT_EQ(layout->audioLength, PlainMp3Audio().size());
    EXPECT_EQ(
        platform::HashOf(std::string_view(output).substr(layout->head.size(), layout->audioLength)),
        platform::HashOf(PlainMp3Audio()));
    EXPECT_EQ(output.size(), layout->OutputSize());

    // ID3v2.3.0 of the frames players read, each in an encoding they read.
    ASSERT_EQ(output.substr(0, 5), std::string("ID3\x03\x00", 5));
    const std::vector<RawFrame> frames = RawFramesOf(layout->head);
    int pictures = 0;
    for (const RawFrame& frame : frames) {
        EXPECT_TRUE(testing::PlayersFrames().contains(frame.id)) << frame.id;
        ExpectPlayersEncoding(frame);
        if (frame.id == "APIC") {
            ++pictures;
            EXPECT_EQ(frame.data, std::string("\0image/jpeg\0\x03\0", 14) + cover);
        }
        if (frame.id == "TIT2") {
            EXPECT_EQ(frame.data.substr(1), AllAscii(tags.title) ? tags.title : Utf16(tags.title));
        }
        if (frame.id == "TYER") {
            EXPECT_EQ(frame.data, '\0' + std::to_string(tags.date.year));
        }
    }
    EXPECT_EQ(pictures, 1);
    const bool dated = std::any_of(frames.begin(), frames.end(),
                                   [](const RawFrame& frame) { return frame.id == "TYER"; });
    EXPECT_EQ(dated, tags.date.year != 0);

    // Everything read back as it was given, and the ID3v1 tag at the very end.
    EXPECT_EQ(ReadTagsOf(made), tags);
    EXPECT_EQ(output.substr(output.size() - 128), ExpectedId3v1(tags, GetParam().id3v1Title));
}

INSTANTIATE_TEST_SUITE_P(Sources, PlayerTagTest, ::testing::ValuesIn(testing::SourceSongs()),
                         [](const auto& row) { return std::string(row.param.name); });

// «Оставить как есть» writes the source's pictures as they are, «Убрать» none.
TEST(PlayerTagTest, KeepsTheSourcesPicturesOrNone) {
    const TempDir dir;
    TagValues tags = ReadTagsOf(testing::SourceSongNamed("Id3v24Utf8").write(dir));
    ASSERT_EQ(tags.pictures.size(), 2u);
    const std::string kept = dir.write("kept.mp3", RenderPlayerTag(tags) + PlainMp3Audio());
    EXPECT_EQ(ReadTagsOf(kept).pictures, tags.pictures);

    tags.pictures.clear();
    for (const RawFrame& frame : RawFramesOf(RenderPlayerTag(tags))) EXPECT_NE(frame.id, "APIC");
}

// «Теги транслитом»: the caller passes every text through the program's transliteration, and
// the tag comes out in Latin-1 alone, which every player reads.
TEST(PlayerTagTest, ATransliteratedTagIsAllLatin1) {
    const TempDir dir;
    TagValues tags = ReadTagsOf(testing::SourceSongNamed("Id3v24Utf8").write(dir));
    tags.MapTexts([](const std::string& text) { return Translit(text); });
    const std::string head = RenderPlayerTag(tags);
    const std::vector<RawFrame> frames = RawFramesOf(head);
    ASSERT_GE(frames.size(), 15u);
    for (const RawFrame& frame : frames) {
        SCOPED_TRACE(frame.id);
        ASSERT_FALSE(frame.data.empty());
        EXPECT_EQ(frame.data[0], '\0');
    }
    EXPECT_NE(head.find("Gruppa_krovi"), std::string::npos);
    EXPECT_EQ(RenderId3v1(tags).substr(3, 12), "Gruppa_krovi");
}

}  // namespace
}  // namespace trekvoz::media
