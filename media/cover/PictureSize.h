#pragma once

namespace trekvoz::media {

// The size of a picture, in pixels.
struct PictureSize {
    int width = 0;
    int height = 0;

    bool operator==(const PictureSize&) const = default;
};

// The size `picture` gets on the card: its longest side at most `longestSide`, its aspect kept
// (the other side rounded, never below 1), never enlarged.
PictureSize FitWithin(PictureSize picture, int longestSide);

}  // namespace trekvoz::media
