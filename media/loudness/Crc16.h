#pragma once

#include <cstdint>
#include <span>

namespace trekvoz::media::loudness {

// The CRC-16 of an MPEG audio frame: polynomial 0x8005, most significant bit first, started
// at 0xFFFF, over the header's bytes 2 and 3 and the side information.
std::uint16_t FrameCrc(std::span<const std::uint8_t> headerTail,
                       std::span<const std::uint8_t> sideInfo);

// The CRC-16 the LAME tag keeps of its own bytes and of the music (the reflected 0x8005,
// 0xA001, started at 0), carried on from `crc` over `bytes`.
std::uint16_t LameCrc(std::uint16_t crc, std::span<const std::uint8_t> bytes);

}  // namespace trekvoz::media::loudness
