// The run's shared covers: one decode per distinct picture, one picture decoded at a time, and
// FFmpeg's memory for the largest covers.
#include "media/cover/ShrunkCovers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "media/cover/ShrinkCover.h"
#include "tests/media/cover/HeapPeak.h"
#include "tests/media/cover/TestPictures.h"

namespace trekvoz::media {
namespace {

constexpr std::size_t kMB = 1 << 20;

// The large progressive JPEG with another JFIF density, which changes its bytes (and hash)
// but not its pixels.
std::string LargeVariant(int density) {
    std::string picture = testing::KeptPicture("progressive-3000x3000.jpg");
    picture[15] = static_cast<char>(density);  // the low byte of APP0's horizontal density
    picture[17] = static_cast<char>(density);
    return picture;
}

// `pictures` asked for by one thread each, all at once.
std::vector<CoverExpected<ShrunkCovers::Cover>> ShrinkAtOnce(
    ShrunkCovers& covers, const std::vector<std::string>& pictures) {
    std::vector<CoverExpected<ShrunkCovers::Cover>> results(pictures.size(),
                                                            CoverError(CoverCause::NotShrunk));
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        threads.emplace_back([&, i] { results[i] = covers.Shrink(pictures[i]); });
    threads.clear();
    return results;
}

TEST(ShrunkCoversTest, TwelveSongsOfOneAlbumCostOneDecode) {
    ShrunkCovers covers(300);
    const std::vector<std::string> album(12, testing::KeptPicture("progressive-240x160.jpg"));
    const auto results = ShrinkAtOnce(covers, album);
    EXPECT_EQ(covers.decodes(), 1);
    for (const auto& result : results) {
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(*result, *results.front());  // the very same bytes, shared
    }
    ASSERT_TRUE(covers.Shrink(testing::QuadrantsPng(64, 64)).ok());
    EXPECT_EQ(covers.decodes(), 2);
}

TEST(ShrunkCoversTest, AFailureIsKeptToo) {
    ShrunkCovers covers(300);
    const std::string damaged(1000, 'x');
    for (int song = 0; song < 3; ++song) {
        const auto result = covers.Shrink(damaged);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().cause, CoverCause::Undecodable);
    }
    EXPECT_EQ(covers.decodes(), 1);
}

TEST(ShrunkCoversTest, TheLeastRecentCoverGoesWhenTheBoundIsReached) {
    const std::string first = testing::QuadrantsPng(64, 64);
    const std::string second = testing::QuadrantsPng(80, 64);
    ShrunkCovers roomy(300);
    ShrunkCovers tight(300, 1);  // room for the latest cover only
    for (ShrunkCovers* covers : {&roomy, &tight})
        for (const std::string* picture : {&first, &second, &first})
            ASSERT_TRUE(covers->Shrink(*picture).ok());
    EXPECT_EQ(roomy.decodes(), 2);
    EXPECT_EQ(tight.decodes(), 3);
}

// What FFmpeg takes for the largest covers: every coefficient of a progressive picture and the
// whole frame, about 40 MB at 3000 × 3000.
constexpr std::size_t kOneDecodeBound = 64 * kMB;

TEST(ShrunkCoversTest, OneLargeDecodeStaysWithinItsMemory) {
    const std::string picture = LargeVariant(1);
    const std::size_t peak =
        testing::HeapPeakDuring([&] { ASSERT_TRUE(ShrinkCover(picture, 300).ok()); });
    std::printf("a 3000 x 3000 progressive JPEG shrunk to 300 px: %.1f MB of heap at most\n",
                static_cast<double>(peak) / kMB);
    EXPECT_LT(peak, kOneDecodeBound);
    EXPECT_GT(peak, 20 * kMB);  // the measurement sees FFmpeg's memory
}

// Four threads asking for four large pictures at once still take one decode's memory.
TEST(ShrunkCoversTest, OnePictureIsDecodedAtATime) {
    ShrunkCovers covers(300);
    const std::vector<std::string> pictures = {LargeVariant(1), LargeVariant(2), LargeVariant(3),
                                               LargeVariant(4)};
    const std::size_t peak = testing::HeapPeakDuring([&] {
        for (const auto& result : ShrinkAtOnce(covers, pictures)) ASSERT_TRUE(result.ok());
    });
    EXPECT_EQ(covers.decodes(), 4);
    EXPECT_LT(peak, kOneDecodeBound);
}

}  // namespace
}  // namespace trekvoz::media
