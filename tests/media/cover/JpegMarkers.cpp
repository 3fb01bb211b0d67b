#include "tests/media/cover/JpegMarkers.h"

#include <cstddef>
#include <cstdint>

namespace trekvoz::testing {
namespace {

constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kApp0 = 0xE0, kCom = 0xFE;
constexpr std::uint8_t kSof0 = 0xC0, kSof2 = 0xC2;

std::uint8_t ByteAt(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]);
}

bool IsRestart(std::uint8_t marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Past the entropy-coded data that starts at `at`: the next marker that is neither a stuffed
// 0xFF nor a restart.
std::size_t PastScan(std::string_view jpeg, std::size_t at) {
    for (; at + 1 < jpeg.size(); ++at) {
        const std::uint8_t next = ByteAt(jpeg, at + 1);
        if (ByteAt(jpeg, at) == 0xFF && next != 0 && !IsRestart(next) && next != 0xFF) return at;
    }
    return jpeg.size();
}

void ReadApp0(std::string_view segment, JpegMarkers& markers) {
    if (segment.size() < 12 || segment.substr(0, 5) != std::string_view("JFIF\0", 5)) return;
    markers.jfif = true;
    markers.densityUnits = ByteAt(segment, 7);
    markers.densityX = ByteAt(segment, 8) << 8 | ByteAt(segment, 9);
    markers.densityY = ByteAt(segment, 10) << 8 | ByteAt(segment, 11);
}

}  // namespace

JpegMarkers MarkersOf(std::string_view jpeg) {
    JpegMarkers markers;
    if (jpeg.size() < 2 || ByteAt(jpeg, 0) != 0xFF || ByteAt(jpeg, 1) != kSoi) return markers;
    markers.startOfImage = true;
    std::size_t at = 2;
    bool first = true;
    while (at + 2 <= jpeg.size() && ByteAt(jpeg, at) == 0xFF) {
        const std::uint8_t marker = ByteAt(jpeg, at + 1);
        markers.endOfImage = marker == kEoi;
        if (markers.endOfImage || at + 4 > jpeg.size()) break;
        const std::size_t length = ByteAt(jpeg, at + 2) << 8 | ByteAt(jpeg, at + 3);
        const std::string_view segment = jpeg.substr(at + 4, length < 2 ? 0 : length - 2);
        if (marker == kApp0 && first) ReadApp0(segment, markers);
        markers.baseline |= marker == kSof0;
        markers.progressive |= marker == kSof2;
        markers.comment |= marker == kCom;
        first = false;
        at += 2 + length;
        if (marker == kSos) at = PastScan(jpeg, at);
    }
    return markers;
}

}  // namespace trekvoz::testing
