#include <gtest/gtest.h>
#include <unistd.h>

#include "media/convert/ConvertToMp3.h"
#include "media/loudness/LevelGain.h"
#include "media/loudness/MeasureSong.h"
#include "tests/media/convert/SongWriter.h"
#include "tests/media/loudness/Mp3Fixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media::loudness {
namespace {

using testing::Signal;

// A converted song gets its gain on the decoded samples, before the encoder; encoding moves
// the loudness a little, so what is measured is the encoded file.
TEST(ConvertedLoudnessTest, ConvertedSongsPlayAtTheTargetBelowFullScale) {
    testing::TempDir dir;
    struct Row {
        const char* name;
        std::string source;
        bool belowTarget;  // held back by the ceiling
    } rows[] = {
        {"a loud FLAC lowered", dir.at("loud.flac"), false},
        {"a quiet WAV raised", dir.at("quiet.wav"), false},
        {"a quiet WAV with clicks, raised to the ceiling", dir.at("clicks.wav"), true},
    };
    testing::SongSpec flac;
    flac.seconds = 6;
    ASSERT_TRUE(testing::WriteSongFile(rows[0].source, flac));
    testing::WriteBytes(rows[1].source, testing::EncodeWav({.levelDb = -36}, 2, 44100, 6));
    testing::WriteBytes(rows[2].source,
                        testing::EncodeWav({.levelDb = -40, .clickDb = -6}, 2, 44100, 6));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto before = MeasureSong(row.source);
        ASSERT_TRUE(before.ok()) << NotLevelledLine(before.error());
        const auto converted = convert::ConvertToMp3(
            {row.source}, {192, dir.path().string(), ConversionGain(*before)});
        ASSERT_TRUE(converted.ok());
        std::vector<std::uint8_t> mp3(static_cast<std::size_t>(converted->bytes));
        ASSERT_EQ(::pread(converted->file.get(), mp3.data(), mp3.size(), 0),
                  static_cast<ssize_t>(mp3.size()));
        const std::string path = dir.at("converted.mp3");
        testing::WriteBytes(path, mp3);

        const auto after = MeasureSong(path);
        ASSERT_TRUE(after.ok()) << NotLevelledLine(after.error());
        EXPECT_LE(after->truePeakDb, 0);
        if (row.belowTarget) {
            EXPECT_LT(after->lufs, kTargetLufs - 1);
            EXPECT_NEAR(after->truePeakDb, kConversionCeilingDb, 1.0);
        } else {
            EXPECT_NEAR(after->lufs, kTargetLufs, 1.0);
        }
    }
}

}  // namespace
}  // namespace trekvoz::media::loudness
