#include "media/tags/Mp3Layout.h"

#include <gtest/gtest.h>
#include <taglib/apetag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/relativevolumeframe.h>
#include <taglib/textidentificationframe.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "tests/media/tags/SourceSongs.h"
#include "tests/media/tags/TagFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media {
namespace {

using TagLib::ID3v2::v3;
using TagLib::ID3v2::v4;
using testing::ApeBytes;
using testing::Cp1251;
using testing::Id3v1Bytes;
using testing::Id3v2Builder;
using testing::OpenToRead;
using testing::PlainMp3Audio;
using testing::TempDir;

// A song whose output equals it is copied as it is: a second run over what the first wrote.
TEST(Mp3LayoutTest, SeesWhenTheOutputWouldBeTheSource) {
    const TempDir dir;
    const std::string head = Id3v2Builder().Text("TIT2", "Кукушка").Render(v3);
    const std::string tail = Id3v1Bytes("Kukushka", "Kino", "", 1990, 0, 255);
    const std::string source = dir.write("a.mp3", PlainMp3Audio());
    const TagExpected<TaggedMp3> first = LayOutTaggedMp3(OpenToRead(source).get(), head, tail);
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first->sameAsSource);
    const std::string made = dir.write("made.mp3", testing::StreamedOutput(source, *first));

    const TagExpected<TaggedMp3> again = LayOutTaggedMp3(OpenToRead(made).get(), head, tail);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->sameAsSource);
    EXPECT_EQ(again->audioOffset, head.size());
    EXPECT_EQ(again->audioLength, PlainMp3Audio().size());

    const TagExpected<TaggedMp3> otherTail = LayOutTaggedMp3(OpenToRead(made).get(), head, "");
    ASSERT_TRUE(otherTail.ok());
    EXPECT_FALSE(otherTail->sameAsSource);
}

TEST(Mp3LayoutTest, StreamsInPiecesAndStopsWhenToldOrWhenTheSourceShrinks) {
    const TempDir dir;
    std::string audio;
    while (audio.size() < 2 * kStreamPiece + 1000) audio += PlainMp3Audio();
    const std::string head = Id3v2Builder().Text("TIT2", "Long").Render(v3);
    const std::string path = dir.write("a.mp3", head + audio);
    const TagExpected<TaggedMp3> layout = LayOutTaggedMp3(OpenToRead(path).get(), head, "tail");
    ASSERT_TRUE(layout.ok());
    ASSERT_EQ(layout->audioLength, audio.size());

    std::vector<std::size_t> pieces;
    std::string output;
    const platform::UniqueFd fd = OpenToRead(path);
    const TagExpected<std::uint64_t> written =
        StreamTaggedMp3(fd.get(), *layout, [&](std::string_view bytes) {
            pieces.push_back(bytes.size());
            output.append(bytes);
            return true;
        });
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(output, head + audio + "tail");
    EXPECT_EQ(*written, output.size());
    EXPECT_EQ(pieces.size(), 5u);  // head, three pieces of audio, tail
    for (const std::size_t piece : pieces) EXPECT_LE(piece, kStreamPiece);

    int calls = 0;
    const TagExpected<std::uint64_t> stopped =
        StreamTaggedMp3(fd.get(), *layout, [&calls](std::string_view) { return ++calls < 2; });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().cause, TagCause::Stopped);
    EXPECT_EQ(calls, 2);

    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(head.size() + audio.size() / 2)), 0);
    const TagExpected<std::uint64_t> shrunk =
        StreamTaggedMp3(fd.get(), *layout, [](std::string_view) { return true; });
    ASSERT_FALSE(shrunk.ok());
    EXPECT_EQ(shrunk.error().cause, TagCause::SourceChanged);

    const TagExpected<std::uint64_t> closed =
        StreamTaggedMp3(-1, *layout, [](std::string_view) { return true; });
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error().cause, TagCause::Unreadable);
    EXPECT_EQ(closed.error().error, EBADF);
}

TEST(Mp3LayoutTest, FindsNoAudioInWhatIsNoMp3) {
    const TempDir dir;
    std::string cut = Id3v2Builder().Text("TIT2", "Кукушка").Render(v4);
    cut[7] = '\x7F';
    const struct {
        const char* name;
        std::string bytes;
        TagCause cause;
    } rows[] = {
        {"text", "not a song\n", TagCause::NoMpegAudio},
        {"tags only", Id3v2Builder().Text("TIT2", "x").Render(v3) + Id3v1Bytes("", "", "", 0, 0, 0),
         TagCause::NoMpegAudio},
        {"cut tag", cut + PlainMp3Audio().substr(0, 3000), TagCause::CutTag},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.write("a.mp3", row.bytes);
        const TagExpected<TaggedMp3> layout = LayOutTaggedMp3(OpenToRead(path).get(), "", "");
        ASSERT_FALSE(layout.ok());
        EXPECT_EQ(layout.error().cause, row.cause);
    }
}

std::unique_ptr<TagLib::ID3v2::Frame> Rva2() {
    auto frame = std::make_unique<TagLib::ID3v2::RelativeVolumeFrame>();
    frame->setIdentification("track");
    frame->setVolumeAdjustment(-4.5f);
    return frame;
}

std::vector<std::string> FrameIds(TagLib::ID3v2::Tag& tag) {
    std::vector<std::string> ids;
    for (const TagLib::ID3v2::Frame* frame : tag.frameList()) {
        const auto* user = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        ids.push_back(user ? "TXXX:" + user->description().to8Bit(true)
                           : std::string(frame->frameID().data(), 4));
    }
    return ids;
}

// A levelled song keeps its own tags, their version and their bytes, but for the ReplayGain
// values that no longer describe it.
TEST(Mp3LayoutTest, KeepsTheSourcesTagsLessTheirReplayGain) {
    const TempDir dir;
    const std::string v1 = Id3v1Bytes(Cp1251("Кукушка"), Cp1251("Кино"), "", 1990, 3, 17);
    struct Row {
        const char* name;
        std::string head, ape;
        int version;
        std::vector<std::string> frames;  // left in the ID3v2 tag
        std::vector<std::string> items;   // left in the APE tag
    } const rows[] = {
        {"v2.4 with APE",
         Id3v2Builder()
             .Text("TIT2", "Кукушка")
             .UserText("REPLAYGAIN_TRACK_GAIN", "-4.50 dB")
             .UserText("replaygain_album_peak", "0.98")
             .UserText("CATALOGNUMBER", "M1")
             .Frame(Rva2())
             .Picture(3, testing::PictureBytes(500, 1))
             .Render(v4),
         ApeBytes({{"Title", "Кукушка"}, {"REPLAYGAIN_TRACK_GAIN", "-4.50 dB"}}),
         4,
         {"TIT2", "TXXX:CATALOGNUMBER", "APIC"},
         {"TITLE"}},
        {"v2.3 in Windows-1251, APE of ReplayGain alone",
         Id3v2Builder()
             .Latin1Bytes("TIT2", Cp1251("Кукушка"))
             .UserText("REPLAYGAIN_TRACK_GAIN", "-4.50 dB")
             .Render(v3),
         ApeBytes({{"REPLAYGAIN_TRACK_GAIN", "-4.50 dB"}}),
         3,
         {"TIT2"},
         {}},
        {"v2.2, written as 2.3",
         testing::Id3v22Bytes({{"TT2", '\0' + Cp1251("Кукушка")},
                               {"TXX", std::string("\0REPLAYGAIN_TRACK_GAIN\0-4.50 dB", 31)}}),
         "",
         3,
         {"TIT2"},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.write("a.mp3", row.head + PlainMp3Audio() + row.ape + v1);
        const TagExpected<TaggedMp3> layout = LayOutWithoutReplayGain(OpenToRead(path).get());
        ASSERT_TRUE(layout.ok());
        EXPECT_FALSE(layout->sameAsSource);
        const std::string output = dir.write("out.mp3", testing::StreamedOutput(path, *layout));
        const std::string bytes = TempDir::read(output);
        EXPECT_EQ(bytes[3], static_cast<char>(row.version));
        EXPECT_EQ(bytes.substr(layout->head.size(), PlainMp3Audio().size()), PlainMp3Audio());
        EXPECT_EQ(bytes.substr(bytes.size() - 128), v1);

        TagLib::MPEG::File file(output.c_str());
        ASSERT_TRUE(file.hasID3v2Tag());
        EXPECT_EQ(FrameIds(*file.ID3v2Tag()), row.frames);
        std::vector<std::string> items;
        if (file.hasAPETag())
            for (const auto& [key, item] : file.APETag()->itemListMap())
                items.push_back(key.to8Bit());
        EXPECT_EQ(items, row.items);
    }
    // As it is: the Windows-1251 bytes of the old tagger, not mended.
    const std::string kept = TempDir::read(dir.at("out.mp3"));
    EXPECT_NE(kept.find(std::string("\0", 1) + Cp1251("Кукушка")), std::string::npos);
}

TEST(Mp3LayoutTest, KeepsATagWithoutReplayGainByteForByte) {
    const TempDir dir;
    const std::string head = Id3v2Builder().Text("TIT2", "Кукушка").Render(v4) + "junk";
    const std::string tail = ApeBytes({{"Title", "Кукушка"}}) + Id3v1Bytes("K", "", "", 0, 0, 0);
    const std::string path = dir.write("a.mp3", head + PlainMp3Audio() + tail);
    const TagExpected<TaggedMp3> layout = LayOutWithoutReplayGain(OpenToRead(path).get());
    ASSERT_TRUE(layout.ok());
    EXPECT_TRUE(layout->sameAsSource);
    EXPECT_EQ(layout->head, head);
    EXPECT_EQ(layout->tail, tail);
}

}  // namespace
}  // namespace trekvoz::media
