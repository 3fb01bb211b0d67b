#pragma once

#include <string_view>

namespace trekvoz::testing {

// What the markers of a JPEG say, read segment by segment (entropy-coded data skipped).
struct JpegMarkers {
    bool startOfImage = false;  // SOI first
    bool jfif = false;          // an APP0 "JFIF" segment right after it
    int densityUnits = -1;      // JFIF's: 0 for an aspect ratio only
    int densityX = 0;
    int densityY = 0;
    bool baseline = false;     // SOF0
    bool progressive = false;  // SOF2
    bool comment = false;      // COM
    bool endOfImage = false;   // EOI reached
};

JpegMarkers MarkersOf(std::string_view jpeg);

}  // namespace trekvoz::testing
