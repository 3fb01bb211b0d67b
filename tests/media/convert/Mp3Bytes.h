#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz::testing {

// An MP3 file taken apart byte by byte, without FFmpeg.
struct Mp3Bytes {
    int id3Major = -1, id3Minor = -1;
    std::size_t id3Size = 0;                    // the whole tag, header included
    std::map<std::string, std::string> frames;  // ID3 frame id → its payload
    struct Frame {
        int kbps = 0, rate = 0, channels = 0;
        std::size_t offset = 0, length = 0;
    };
    std::vector<Frame> mpeg;         // every MPEG frame after the tag
    bool framesReachTheEnd = false;  // the last frame ends where the file does
    bool infoInFirstFrame = false;   // the LAME/Xing frame of a CBR file
};

Mp3Bytes ReadMp3Bytes(std::string_view file);

}  // namespace trekvoz::testing
