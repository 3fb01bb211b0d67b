// Pictures made fit for a player: the size and aspect they get, the JPEG that comes out, what
// is kept as it is, and what is refused.
#include "media/cover/ShrinkCover.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "media/cover/PictureSize.h"
#include "tests/media/cover/HeapPeak.h"
#include "tests/media/cover/JpegMarkers.h"
#include "tests/media/cover/TestPictures.h"

namespace trekvoz::media {
namespace {

using testing::KeptPicture;
using testing::PngPixels;
using testing::QuadrantsPng;

TEST(FitWithinTest, LongestSideBoundedAspectKeptNeverEnlarged) {
    struct Row {
        const char* name;
        PictureSize picture;
        int longestSide;
        PictureSize fitted;
    };
    const Row rows[] = {
        {"square", {3000, 3000}, 300, {300, 300}},
        {"landscape", {1200, 800}, 500, {500, 333}},
        {"portrait", {800, 1200}, 500, {333, 500}},
        {"half a pixel rounds up", {1000, 333}, 500, {500, 167}},
        {"a sliver keeps one pixel", {4000, 3}, 100, {100, 1}},
        {"within the size: as it is", {240, 160}, 500, {240, 160}},
        {"exactly the size", {500, 200}, 500, {500, 200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FitWithin(row.picture, row.longestSide), row.fitted);
    }
}

// Every picture that is not a baseline JPEG within the size comes out as one: baseline,
// JFIF with a 1:1 aspect, no comment, at the fitted size, with its quadrants where they were.
TEST(ShrinkCoverTest, PicturesComeOutAsSmallBaselineJpegs) {
    struct Row {
        const char* name;
        std::function<std::string()> picture;
        int longestSide;
        PictureSize fitted;
    };
    const Row rows[] = {
        {"large progressive JPEG",
         [] { return KeptPicture("progressive-3000x3000.jpg"); },
         300,
         {300, 300}},
        {"small progressive JPEG: within the size, still made baseline",
         [] { return KeptPicture("progressive-240x160.jpg"); },
         500,
         {240, 160}},
        {"large baseline JPEG",
         [] { return KeptPicture("baseline-1200x800.jpg"); },
         500,
         {500, 333}},
        {"PNG in colour", [] { return QuadrantsPng(640, 480); }, 300, {300, 225}},
        {"PNG in grey", [] { return QuadrantsPng(640, 480, PngPixels::Grey); }, 300, {300, 225}},
        {"small portrait PNG: never enlarged",
         [] { return QuadrantsPng(120, 200); },
         500,
         {120, 200}},
        {"odd sizes", [] { return QuadrantsPng(1001, 667); }, 301, {301, 201}},
        {"a side below the least is the least",
         [] { return QuadrantsPng(640, 480); },
         10,
         {100, 75}},
        {"a side above the most is the most",
         [] { return KeptPicture("progressive-3000x3000.jpg"); },
         5000,
         {1000, 1000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string picture = row.picture();
        const CoverExpected<std::string> cover = ShrinkCover(picture, row.longestSide);
        ASSERT_TRUE(cover.ok());
        const testing::JpegMarkers markers = testing::MarkersOf(*cover);
        EXPECT_TRUE(markers.startOfImage && markers.endOfImage);
        EXPECT_TRUE(markers.jfif);
        EXPECT_EQ(markers.densityUnits, 0);
        EXPECT_EQ(markers.densityX, markers.densityY);
        EXPECT_TRUE(markers.baseline);
        EXPECT_FALSE(markers.progressive);
        EXPECT_FALSE(markers.comment);

        const auto looked = testing::LookAt(*cover);
        ASSERT_TRUE(looked);
        EXPECT_EQ((PictureSize{looked->width, looked->height}), row.fitted);
        const auto source = testing::LookAt(picture);
        ASSERT_TRUE(source);
        EXPECT_PRED3(testing::Near, looked->TopLeft(), source->TopLeft(), 8);
        EXPECT_PRED3(testing::Near, looked->TopRight(), source->TopRight(), 8);
        EXPECT_PRED3(testing::Near, looked->BottomLeft(), source->BottomLeft(), 8);
        EXPECT_PRED3(testing::Near, looked->BottomRight(), source->BottomRight(), 8);
    }
}

TEST(ShrinkCoverTest, TheProgressiveFixturesAreProgressive) {
    for (const char* name : {"progressive-3000x3000.jpg", "progressive-240x160.jpg"}) {
        SCOPED_TRACE(name);
        const testing::JpegMarkers markers = testing::MarkersOf(KeptPicture(name));
        EXPECT_TRUE(markers.progressive);
        EXPECT_FALSE(markers.baseline);
    }
}

TEST(ShrinkCoverTest, ABaselineJpegWithinTheSizeIsKeptByteForByte) {
    const std::string picture = KeptPicture("baseline-320x240.jpg");
    ASSERT_TRUE(testing::MarkersOf(picture).comment);  // not what this program would write
    for (const int side : {320, 500, 1000}) {
        SCOPED_TRACE(side);
        const CoverExpected<std::string> cover = ShrinkCover(picture, side);
        ASSERT_TRUE(cover.ok());
        EXPECT_EQ(*cover, picture);
    }
    const CoverExpected<std::string> smaller = ShrinkCover(picture, 200);
    ASSERT_TRUE(smaller.ok());
    EXPECT_NE(*smaller, picture);
}

TEST(ShrinkCoverTest, TransparencyIsLaidOnWhite) {
    // Each colour halfway to white: red (208, 32, 32) becomes pink.
    constexpr testing::Rgb kPink{231, 143, 143};
    constexpr testing::Rgb kPaleBlue{143, 159, 223};
    constexpr testing::Rgb kWhite{255, 255, 255};
    const CoverExpected<std::string> half =
        ShrinkCover(QuadrantsPng(400, 400, PngPixels::RgbaHalfOpaque), 200);
    ASSERT_TRUE(half.ok());
    const auto halfLooked = testing::LookAt(*half);
    ASSERT_TRUE(halfLooked);
    EXPECT_PRED3(testing::Near, halfLooked->TopLeft(), kPink, 8);
    EXPECT_PRED3(testing::Near, halfLooked->BottomLeft(), kPaleBlue, 8);

    const CoverExpected<std::string> clear =
        ShrinkCover(QuadrantsPng(400, 400, PngPixels::RgbaClearBottom), 200);
    ASSERT_TRUE(clear.ok());
    const auto clearLooked = testing::LookAt(*clear);
    ASSERT_TRUE(clearLooked);
    EXPECT_PRED3(testing::Near, clearLooked->TopLeft(), testing::kTopLeft, 8);
    EXPECT_PRED3(testing::Near, clearLooked->BottomLeft(), kWhite, 4);
    // Just above the transparent half, no dark seam bleeds in from its black pixels.
    EXPECT_PRED3(testing::Near, clearLooked->At(50, 98), testing::kTopLeft, 16);
}

TEST(ShrinkCoverTest, DamagedPicturesAreRefused) {
    const std::string jpeg = KeptPicture("baseline-1200x800.jpg");
    const std::string png = QuadrantsPng(200, 200);
    const auto flipped = [](std::string picture) {
        picture[picture.size() * 2 / 3] = static_cast<char>(picture[picture.size() * 2 / 3] ^ 0x55);
        return picture;
    };
    struct Row {
        const char* name;
        std::string picture;
    };
    const Row rows[] = {
        {"nothing", ""},
        {"no picture at all", std::string(4096, 'x')},
        {"a JPEG cut in half", jpeg.substr(0, jpeg.size() / 2)},
        {"a JPEG's header only", jpeg.substr(0, 600)},
        {"a JPEG without its last bytes", jpeg.substr(0, jpeg.size() - 16)},
        {"a JPEG with a damaged byte", flipped(jpeg)},
        {"a PNG cut short", png.substr(0, png.size() - 40)},
        {"a PNG with a damaged byte", flipped(png)},
        {"a GIF", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CoverExpected<std::string> cover = ShrinkCover(row.picture, 300);
        ASSERT_FALSE(cover.ok());
        EXPECT_EQ(cover.error().cause, CoverCause::Undecodable);
    }
}

// A PNG of a few kilobytes that claims 15000 × 15000 pixels would have the decoder allocate
// 675 MB for them before it finds the data missing; a JPEG's decoder refuses such a claim
// itself, but not from a file of a few megabytes.
TEST(ShrinkCoverTest, APictureClaimingAHugeSizeIsRefusedBeforeItsMemoryIsTaken) {
    const std::string picture = testing::ClaimingSize(QuadrantsPng(64, 64), 15000, 15000);
    CoverExpected<std::string> cover = CoverError(CoverCause::NotShrunk);
    const std::size_t peak = testing::HeapPeakDuring([&] { cover = ShrinkCover(picture, 300); });
    ASSERT_FALSE(cover.ok());
    EXPECT_EQ(cover.error().cause, CoverCause::Undecodable);
    EXPECT_LT(peak, 16U << 20);
}

}  // namespace
}  // namespace trekvoz::media
