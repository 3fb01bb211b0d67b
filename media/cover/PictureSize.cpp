#include "media/cover/PictureSize.h"

#include <algorithm>
#include <cstdint>

namespace trekvoz::media {
namespace {

// `side` × `scaled` / `scale`, rounded to the nearest whole pixel, at least one.
int Scaled(int side, int scaled, int scale) {
    const std::int64_t product = std::int64_t{side} * scaled;
    return std::max(1, static_cast<int>((2 * product + scale) / (2 * std::int64_t{scale})));
}

}  // namespace

PictureSize FitWithin(PictureSize picture, int longestSide) {
    const int longest = std::max(picture.width, picture.height);
    if (longest <= longestSide) return picture;
    if (picture.width >= picture.height)
        return {longestSide, Scaled(picture.height, longestSide, longest)};
    return {Scaled(picture.width, longestSide, longest), longestSide};
}

}  // namespace trekvoz::media
