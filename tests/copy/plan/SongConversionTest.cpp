#include "copy/plan/SongConversion.h"

#include <gtest/gtest.h>

#include <map>

#include "copy/plan/CopyOptions.h"
#include "copy/plan/CopyPlan.h"
#include "media/convert/Mp3Size.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using convert::AudioFacts;
using convert::ConvertCause;
using convert::SongLooks;
using testing::TempDir;

AudioFacts Facts(const char* container, const char* codec, double seconds) {
    AudioFacts facts;
    facts.container = container;
    facts.codec = codec;
    facts.isMp3 = std::string(container) == "mp3" && std::string(codec) == "mp3";
    facts.sampleRate = 44100;
    facts.channels = 2;
    facts.seconds = seconds;
    return facts;
}

TEST(SongConversionTest, CopyAnMp3ConvertTheRest) {
    const AudioFacts flac = Facts("flac", "flac", 60);
    const AudioFacts aac = Facts("aac", "aac", 2);
    const auto estimate = [](const AudioFacts& facts) {
        return static_cast<std::uint64_t>(convert::EstimateMp3Bytes(facts, 192));
    };
    struct Case {
        const char* name;
        const char* file;
        std::optional<SongLooks::Look> look;
        SongDecision decision;
    };
    const Case cases[] = {
        {.name = "an MP3",
         .file = "a.mp3",
         .look = Facts("mp3", "mp3", 60),
         .decision = {false, "a.mp3", 1000, false}},
        {.name = "an MP3 named .flac",
         .file = "a.flac",
         .look = Facts("mp3", "mp3", 60),
         .decision = {false, "a.mp3", 1000, false}},
        {.name = "an MP3 named .MP3 keeps its name",
         .file = "a.MP3",
         .look = Facts("mp3", "mp3", 60),
         .decision = {false, "a.MP3", 1000, false}},
        {.name = "a FLAC",
         .file = "Песня.flac",
         .look = flac,
         .decision = {true, "Песня.mp3", estimate(flac), false}},
        {.name = "AAC named .mp3",
         .file = "b.mp3",
         .look = aac,
         .decision = {true, "b.mp3", estimate(aac), false}},
        {.name = "no look yet",
         .file = "c.ogg",
         .look = std::nullopt,
         .decision = {false, "c.ogg", 1000, true}},
        {.name = "no song",
         .file = "d.wav",
         .look = SongLooks::Look(convert::ConvertError{ConvertCause::UnknownFormat}),
         .decision = {true, "d.mp3", 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SongDecision decision = DecideSong(c.file, 1000, c.look, 192);
        EXPECT_EQ(decision.convert, c.decision.convert);
        EXPECT_EQ(decision.name, c.decision.name);
        EXPECT_EQ(decision.pending, c.decision.pending);
        EXPECT_EQ(decision.bytes, c.decision.bytes);
    }
}

// Converted names go through the naming steps like every name: a clash is numbered.
TEST(SongConversionTest, ThePlanNamesConvertsAndCountsTheirEstimate) {
    TempDir dir;
    ProgramState state;
    state.Tracks.emplace();
    state.PlaylistFile = dir.at("music/list.m3u");
    state.DestFolder = dir.mkdir("card");
    std::map<std::string, SongLooks::Look> looks;
    const auto song = [&](const std::string& name, const AudioFacts& facts) {
        const std::string path = dir.write("music/" + name, std::string(5000, 's'));
        AddTrackFile(state.tracks(), path, testing::kPointNumbers);
        looks.insert_or_assign(path, SongLooks::Look(facts));
    };
    const AudioFacts flac = Facts("flac", "flac", 30);
    song("Песня.flac", flac);
    song("Песня.mp3", Facts("mp3", "mp3", 30));
    song("Другая.flac", Facts("mp3", "mp3", 30));
    PlanOptions options = PlanOptionsFor(state, CopyOptions(), state.DestFolder + "/");
    options.conversion =
        Conversion{160, [&](const std::string& source) {
                       const auto found = looks.find(source);
                       return found == looks.end() ? std::nullopt : std::optional(found->second);
                   }};
    const CopyPlan plan = MakeCopyPlan(state.tracks(), options);
    ASSERT_EQ(plan.items.size(), 3u);
    EXPECT_EQ(plan.items[0].targetName, "Песня.mp3");
    EXPECT_EQ(plan.items[0].convertAt, 160);
    EXPECT_EQ(plan.items[1].targetName, "Песня (2).mp3");
    EXPECT_FALSE(plan.items[1].convertAt);
    EXPECT_EQ(plan.items[2].targetName, "Другая.mp3");
    EXPECT_FALSE(plan.items[2].convertAt);

    const PlanTotals totals = ToCopy(plan);
    EXPECT_EQ(totals.files, 3u);
    EXPECT_EQ(totals.pending, 0u);
    EXPECT_EQ(totals.bytes,
              static_cast<std::uint64_t>(convert::EstimateMp3Bytes(flac, 160)) + 2 * 5000);

    looks.clear();
    EXPECT_EQ(ToCopy(MakeCopyPlan(state.tracks(), options)).pending, 3u)
        << "until every song has been looked at, the size is not known";
}

}  // namespace
}  // namespace trekvoz
