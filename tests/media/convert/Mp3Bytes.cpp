#include "tests/media/convert/Mp3Bytes.h"

namespace trekvoz::testing {
namespace {

std::uint32_t Big32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

std::size_t SyncSafe(std::string_view bytes, std::size_t at) {
    std::size_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 7 | (static_cast<std::uint8_t>(bytes[at + i]) & 0x7F);
    return value;
}

// A Layer III frame header of MPEG-1, 2 or 2.5, or a frame of length 0.
Mp3Bytes::Frame MpegFrame(std::string_view bytes, std::size_t at) {
    static constexpr int kMpeg1Kbps[] = {0,   32,  40,  48,  56,  64,  80,  96,
                                         112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kMpeg2Kbps[] = {0,  8,  16, 24,  32,  40,  48,  56,
                                         64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr int kRates[] = {44100, 48000, 32000, 0};
    Mp3Bytes::Frame frame;
    if (at + 4 > bytes.size()) return frame;
    const std::uint32_t header = Big32(bytes, at);
    const std::uint32_t version = (header >> 19) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    if ((header >> 21) != 0x7FF || version == 1 || ((header >> 17) & 3) != 1) return frame;
    const bool mpeg1 = version == 3;
    frame.kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[(header >> 12) & 15];
    frame.rate = kRates[(header >> 10) & 3] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    frame.channels = ((header >> 6) & 3) == 3 ? 1 : 2;
    if (frame.kbps == 0 || frame.rate == 0) return frame;
    frame.offset = at;
    frame.length = (mpeg1 ? 144000 : 72000) * static_cast<std::size_t>(frame.kbps) / frame.rate +
                   ((header >> 9) & 1);
    return frame;
}

}  // namespace

Mp3Bytes ReadMp3Bytes(std::string_view file) {
    Mp3Bytes mp3;
    std::size_t at = 0;
    if (file.size() >= 10 && file.substr(0, 3) == "ID3") {
        mp3.id3Major = static_cast<std::uint8_t>(file[3]);
        mp3.id3Minor = static_cast<std::uint8_t>(file[4]);
        mp3.id3Size = 10 + SyncSafe(file, 6);
        // ID3v2.3 frames: id, a plain 32-bit size, two flag bytes; padding is zeros.
        for (std::size_t f = 10; f + 10 <= mp3.id3Size && file[f] != '\0';) {
            const std::size_t size = Big32(file, f + 4);
            mp3.frames[std::string(file.substr(f, 4))] = std::string(file.substr(f + 10, size));
            f += 10 + size;
        }
        at = mp3.id3Size;
    }
    while (at < file.size()) {
        const Mp3Bytes::Frame frame = MpegFrame(file, at);
        if (frame.length == 0 || at + frame.length > file.size()) break;
        if (mp3.mpeg.empty())
            mp3.infoInFirstFrame =
                file.substr(at, frame.length).find("Info") != std::string_view::npos;
        mp3.mpeg.push_back(frame);
        at += frame.length;
    }
    mp3.framesReachTheEnd = !mp3.mpeg.empty() && at == file.size();
    return mp3;
}

}  // namespace trekvoz::testing
