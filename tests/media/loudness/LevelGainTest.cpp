#include "media/loudness/LevelGain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trekvoz::media::loudness {
namespace {

TEST(Mp3GainStepsTest, NearestTheTargetWithinThePeakAndTheFields) {
    struct Row {
        const char* name;
        Loudness loudness;
        int fewest = -255, most = 255;
        int steps;
    } rows[] = {
        {"quiet song raised", {-24, -10}, -255, 255, 4},
        {"loud song lowered", {-9, -0.5}, -255, 255, -6},
        {"at the target", {-18.4, -6}, -255, 255, 0},
        {"rounded to the nearest step", {-20.1, -9}, -255, 255, 1},
        {"raised only as far as the peak allows", {-30, -2}, -255, 255, 1},
        {"a peak right at a step's end still fits", {-30, -3}, -255, 255, 2},
        {"a peak past full scale lowers a quiet song", {-20, 0.4}, -255, 255, -1},
        {"lowered only as far as the fields allow", {-5, -0.1}, -4, 200, -4},
        {"raised only as far as the fields allow", {-40, -30}, -100, 3, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Mp3GainSteps(row.loudness, row.fewest, row.most), row.steps);
    }
}

TEST(ConversionGainTest, ToTheTargetWithRoomForTheEncodersOvers) {
    struct Row {
        const char* name;
        Loudness loudness;
        double gainDb;
    } rows[] = {
        {"raised to the target", {-24, -10}, 6},
        {"lowered to the target", {-10, -1}, -8},
        {"raised until the peak is 1 dB below full scale", {-30, -4}, 3},
        {"a song over the ceiling is lowered even below the target", {-19, 0.5}, -1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(20 * std::log10(ConversionGain(row.loudness)), row.gainDb, 1e-9);
    }
}

}  // namespace
}  // namespace trekvoz::media::loudness
