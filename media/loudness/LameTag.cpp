#include "media/loudness/LameTag.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "media/loudness/Crc16.h"

namespace trekvoz::media::loudness {
namespace {

// LAME's tag: a 9-byte encoder name, then its fields; the ReplayGain ones are the peak
// (4 bytes) and the radio and audiophile gains (2 each).
constexpr std::size_t kTagBytes = 36;
constexpr std::size_t kReplayGainAt = 11;
constexpr std::size_t kReplayGainBytes = 8;
constexpr std::size_t kMusicCrcAt = 32;
constexpr std::size_t kTagCrcAt = 34;
constexpr std::size_t kVbriAt = 36;  // after header and 32 bytes, whatever the frame's shape

bool HasText(std::span<const std::uint8_t> frame, std::size_t at, std::string_view text) {
    return at + text.size() <= frame.size() &&
           std::equal(text.begin(), text.end(), frame.begin() + static_cast<std::ptrdiff_t>(at));
}

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

void StoreBigEndian16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// Xing's fields follow its flags: frame count, byte count, seek table, quality.
std::size_t XingFieldsBytes(std::uint32_t flags) {
    return (flags & 1 ? 4 : 0) + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
}

// An encoder's name starts with letters, digits or dots ("LAME3.100", "Lavc60.31", "L3.99");
// an Xing header without LAME's tag is followed by zeros or sound.
bool LooksLikeEncoderName(std::span<const std::uint8_t> name) {
    return std::all_of(name.begin(), name.end(), [](std::uint8_t byte) {
        return byte < 0x80 && (std::isalnum(byte) != 0 || byte == '.');
    });
}

}  // namespace

std::optional<InfoFrame> FindInfoFrame(std::span<const std::uint8_t> frame,
                                       const Mp3Header& header) {
    if (HasText(frame, kVbriAt, "VBRI")) return InfoFrame{};
    // LAME puts the Xing header where an unprotected frame's side information ends, also in a
    // protected frame; a writer that counts the CRC puts it two bytes later.
    const std::size_t plain = 4 + header.sideInfoBytes();
    for (const std::size_t at : {plain, header.crc ? plain + 2 : plain}) {
        if (!HasText(frame, at, "Xing") && !HasText(frame, at, "Info")) continue;
        if (at + 8 > frame.size()) return InfoFrame{};
        const std::size_t tag = at + 8 + XingFieldsBytes(BigEndian32(frame, at + 4));
        if (tag + kTagBytes > frame.size() || !LooksLikeEncoderName(frame.subspan(tag, 4)))
            return InfoFrame{};
        return InfoFrame{tag};
    }
    return std::nullopt;
}

void RewriteLameTag(std::span<std::uint8_t> frame, std::size_t lameTag,
                    std::optional<std::uint16_t> musicCrc) {
    std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(lameTag + kReplayGainAt),
                kReplayGainBytes, 0);
    if (musicCrc) StoreBigEndian16(frame, lameTag + kMusicCrcAt, *musicCrc);
    StoreBigEndian16(frame, lameTag + kTagCrcAt, LameCrc(0, frame.first(lameTag + kTagCrcAt)));
}

}  // namespace trekvoz::media::loudness
