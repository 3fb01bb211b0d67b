#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "media/cover/PictureSize.h"

namespace trekvoz::testing {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The colours of the test pictures' quadrants: red and green above, blue and white below.
inline constexpr Rgb kTopLeft{208, 32, 32};
inline constexpr Rgb kTopRight{32, 176, 48};
inline constexpr Rgb kBottomLeft{32, 64, 192};
inline constexpr Rgb kBottomRight{240, 240, 240};

// A JPEG kept in pictures/, each of four flat quadrants: "progressive-240x160.jpg",
// "progressive-3000x3000.jpg", "baseline-320x240.jpg" (with a comment) and
// "baseline-1200x800.jpg". FFmpeg writes no progressive JPEG, so they were made once with
// libjpeg-turbo's tools from a PPM of the quadrants:
//   cjpeg -progressive -scans scans.txt -quality 75 (the progressive ones; scans.txt holds
//     "0,1,2: 0-0, 0, 0 ;" then "N: 1-63, 0, 0 ;" for N = 0, 1, 2, which keeps the large one
//     at 36 KB),
//   cjpeg -quality 90 | wrjpgcom -comment "made by cjpeg" (the small baseline one),
//   cjpeg -quality 75 -optimize (the large baseline one).
std::string KeptPicture(std::string_view name);

// How a made PNG holds its pixels.
enum class PngPixels { Rgb, Grey, RgbaHalfOpaque, RgbaClearBottom };

// The four quadrants as a PNG written by FFmpeg: in colour, in grey (each quadrant's
// luminance), with every pixel half opaque, or with the bottom half fully transparent.
std::string QuadrantsPng(int width, int height, PngPixels pixels = PngPixels::Rgb);

// A PNG whose header claims another size than its data holds.
std::string ClaimingSize(std::string png, std::uint32_t width, std::uint32_t height);

// A picture decoded again, as 8-bit RGB.
struct Looked {
    int width = 0;
    int height = 0;
    std::string rgb;  // width × height × 3 bytes

    Rgb At(int x, int y) const;
    // The colour at the middle of each quadrant.
    Rgb TopLeft() const { return At(width / 4, height / 4); }
    Rgb TopRight() const { return At(3 * width / 4, height / 4); }
    Rgb BottomLeft() const { return At(width / 4, 3 * height / 4); }
    Rgb BottomRight() const { return At(3 * width / 4, 3 * height / 4); }
};
std::optional<Looked> LookAt(std::string_view picture);

void PrintTo(const Rgb& colour, std::ostream* out);

// Whether two colours differ by at most `tolerance` in each channel; for EXPECT_PRED3.
bool Near(Rgb seen, Rgb expected, int tolerance);

}  // namespace trekvoz::testing

namespace trekvoz::media {

void PrintTo(const PictureSize& size, std::ostream* out);

}  // namespace trekvoz::media
