#pragma once

#include <string>
#include <string_view>

#include "media/cover/CoverError.h"

namespace trekvoz::media {

// The longest side a cover may be given, in pixels.
inline constexpr int kSmallestCoverSide = 100;
inline constexpr int kLargestCoverSide = 1000;

// `picture` (a JPEG or PNG) made fit for a player: a baseline JPEG whose longest side is at most
// `longestSide` pixels (held within the sides a user can set), its aspect kept, never enlarged,
// transparency laid on white. A picture that is such a JPEG already comes back byte for byte.
// Decodes, scales and encodes on the calling thread; a 3000 × 3000 progressive JPEG takes
// FFmpeg about 45 MB meanwhile.
CoverExpected<std::string> ShrinkCover(std::string_view picture, int longestSide);

}  // namespace trekvoz::media
