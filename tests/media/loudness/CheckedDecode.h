#pragma once

#include <string>

namespace trekvoz::testing {

// A decode of a file's audio with FFmpeg checking every protected frame's CRC
// (err_detect=crccheck+explode: a mismatch fails the frame).
struct CheckedDecode {
    bool opened = false;
    int packets = 0;
    int failed = 0;  // packets the decoder refused
};

CheckedDecode DecodeCheckingCrc(const std::string& path);

}  // namespace trekvoz::testing
