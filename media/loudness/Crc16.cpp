#include "media/loudness/Crc16.h"

#include <array>

namespace trekvoz::media::loudness {
namespace {

// The frame CRC covers a few dozen bytes per frame: bit by bit is fast enough.
std::uint16_t FrameCrcUpdate(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        crc ^= static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

// The music CRC covers the whole song: a table, byte by byte.
constexpr std::array<std::uint16_t, 256> kLameTable = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned value = 0; value < table.size(); ++value) {
        unsigned crc = value;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1;
        table[value] = static_cast<std::uint16_t>(crc);
    }
    return table;
}();

}  // namespace

std::uint16_t FrameCrc(std::span<const std::uint8_t> headerTail,
                       std::span<const std::uint8_t> sideInfo) {
    return FrameCrcUpdate(FrameCrcUpdate(0xFFFF, headerTail), sideInfo);
}

std::uint16_t LameCrc(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kLameTable[(crc ^ byte) & 0xFF]);
    return crc;
}

}  // namespace trekvoz::media::loudness
