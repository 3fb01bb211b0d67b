#include "media/shape/ShapeOptions.h"

#include <algorithm>

namespace trekvoz::media {

int ShapeOptions::ConversionKbps() const {
    return mp3CapKbps > 0 ? std::min(quality, mp3CapKbps) : quality;
}

}  // namespace trekvoz::media
