#include "tests/media/shape/MadeSongs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "media/convert/ConvertToMp3.h"
#include "tests/media/tags/TagFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::testing {

using media::SongMaking;

convert::AudioFacts LookAtSong(const std::string& path) {
    const convert::ConvertExpected<convert::AudioFacts> facts = convert::ProbeSong(path);
    return facts.ok() ? *facts : convert::AudioFacts{};
}

std::string ReadWhole(media::ShapedStream& stream) {
    std::vector<std::uint8_t> buffer(64 * 1024 + 7);
    std::string bytes;
    for (;;) {
        const media::StreamExpected<std::size_t> read = stream.Read(buffer);
        EXPECT_TRUE(read.ok());
        if (!read.ok() || *read == 0) return bytes;
        bytes.append(reinterpret_cast<const char*>(buffer.data()), *read);
    }
}

namespace {

MadeSong Converted(const media::SongShaper& shaper, const media::ShapeDecision& decision,
                   const std::string& path, const std::string& staging,
                   const std::optional<media::KeptLoudness>& kept) {
    MadeSong made;
    std::optional<media::loudness::Loudness> loudness;
    if (decision.levelled) {
        const platform::UniqueFd fd = OpenToRead(path);
        const auto measured = media::LoudnessOf(fd.get(), path, kept);
        if (measured.ok()) {
            made.loudness = *measured;
            loudness = measured->loudness;
        } else {
            made.notLevelled = NotLevelledLine(measured.error());
        }
    }
    const auto song = convert::ConvertToMp3(
        {path}, media::ConversionOptions(decision, shaper.options(), loudness, staging));
    EXPECT_TRUE(song.ok()) << path;
    if (!song.ok()) return made;
    media::ShapedStream stream(
        song->file.get(),
        media::AroundConversion(decision.layout, static_cast<std::uint64_t>(song->bytes)));
    made.streamSize = stream.size();
    made.bytes = ReadWhole(stream);
    return made;
}

}  // namespace

MadeSong MakeSong(const media::SongShaper& shaper, const media::ShapeDecision& decision,
                  const std::string& path, const std::string& staging,
                  const std::optional<media::KeptLoudness>& kept) {
    if (decision.making == SongMaking::Converted)
        return Converted(shaper, decision, path, staging, kept);
    const platform::UniqueFd fd = OpenToRead(path);
    MadeSong made;
    media::ShapeDecision plan = decision;
    std::optional<media::loudness::Mp3Levelling> levelling;
    if (decision.levelled) {
        const auto planned = media::PlanLevelledMp3(fd.get(), path, decision.layout, kept);
        if (planned.ok()) {
            made.loudness = planned->loudness;
            levelling = planned->levelling;
            made.steps = planned->levelling.steps;
        } else {
            made.notLevelled = NotLevelledLine(planned.error());
            plan = shaper.Unlevelled(decision, std::filesystem::file_size(path));
        }
    }
    if (plan.making == SongMaking::AsItIs) {
        made.bytes = TempDir::read(path);
        made.streamSize = made.bytes.size();
        return made;
    }
    media::ShapedStream stream(fd.get(), plan.layout, levelling);
    made.streamSize = stream.size();
    made.bytes = ReadWhole(stream);
    return made;
}

}  // namespace trekvoz::testing
