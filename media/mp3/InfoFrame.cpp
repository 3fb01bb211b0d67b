#include "media/mp3/InfoFrame.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace trekvoz::media {
namespace {

constexpr std::size_t kLameTagBytes = 36;
constexpr std::size_t kVbriAt = 36;  // after header and 32 bytes, whatever the frame's shape
// VBRI's version, delay and quality come before its byte and frame counts.
constexpr std::size_t kVbriBytesAt = kVbriAt + 10;
constexpr std::size_t kVbriFramesAt = kVbriAt + 14;

bool HasText(std::span<const std::uint8_t> frame, std::size_t at, std::string_view text) {
    return at + text.size() <= frame.size() &&
           std::equal(text.begin(), text.end(), frame.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<std::uint32_t> BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at + 4 > bytes.size()) return std::nullopt;
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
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

InfoFrame XingFrame(std::span<const std::uint8_t> frame, std::size_t at) {
    InfoFrame info;
    const std::optional<std::uint32_t> flags = BigEndian32(frame, at + 4);
    if (!flags) return info;
    std::size_t field = at + 8;
    if (*flags & 1) info.frames = BigEndian32(frame, std::exchange(field, field + 4));
    if (*flags & 2) info.bytes = BigEndian32(frame, field);
    const std::size_t tag = at + 8 + XingFieldsBytes(*flags);
    if (tag + kLameTagBytes <= frame.size() && LooksLikeEncoderName(frame.subspan(tag, 4)))
        info.lameTag = tag;
    return info;
}

}  // namespace

std::optional<InfoFrame> FindInfoFrame(std::span<const std::uint8_t> frame,
                                       const Mp3Header& header) {
    if (HasText(frame, kVbriAt, "VBRI"))
        return InfoFrame{std::nullopt, BigEndian32(frame, kVbriFramesAt),
                         BigEndian32(frame, kVbriBytesAt)};
    // LAME puts the Xing header where an unprotected frame's side information ends, also in a
    // protected frame; a writer that counts the CRC puts it two bytes later.
    const std::size_t plain = 4 + header.sideInfoBytes();
    for (const std::size_t at : {plain, header.crc ? plain + 2 : plain})
        if (HasText(frame, at, "Xing") || HasText(frame, at, "Info")) return XingFrame(frame, at);
    return std::nullopt;
}

}  // namespace trekvoz::media
