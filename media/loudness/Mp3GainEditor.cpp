#include "media/loudness/Mp3GainEditor.h"

#include <algorithm>

#include "media/loudness/Crc16.h"
#include "media/loudness/LameTag.h"

namespace trekvoz::media::loudness {
namespace {

LevelError FirstFrameError(HeaderKind kind) {
    switch (kind) {
        case HeaderKind::FreeFormat:
            return {LevelCause::FreeFormat};
        case HeaderKind::OtherLayer:
            return {LevelCause::NotLayerIII};
        case HeaderKind::NoFrame:
        case HeaderKind::LayerIII:
            break;
    }
    return {LevelCause::NotMp3};
}

unsigned GranuleMask(int granule, int channel) {
    return 1u << (2 * granule + channel);
}

std::uint16_t StoredCrc(std::span<const std::uint8_t> head) {
    return static_cast<std::uint16_t>(head[4] << 8 | head[5]);
}

}  // namespace

LevelExpected<std::size_t> Mp3GainEditor::Edit(std::span<std::uint8_t> stretch) {
    std::size_t at = 0;
    while (at < stretch.size()) {
        const auto rest = stretch.subspan(at);
        if (rest_ > 0) {
            const std::size_t count = std::min(rest_, rest.size());
            Pass(rest.first(count));
            rest_ -= count;
            at += count;
            continue;
        }
        const auto done = NextFrame(rest);
        if (!done.ok()) return done.error();
        if (*done == 0) break;
        at += *done;
    }
    return at;
}

LevelExpected<Mp3Facts> Mp3GainEditor::Finish(std::span<std::uint8_t> last) {
    const auto done = Edit(last);
    if (!done.ok()) return done.error();
    // A frame the audio's end cuts passes as it is.
    if (phase_ == Phase::Frames) Pass(last.subspan(*done));
    if (phase_ == Phase::Start) return LevelError{LevelCause::NotMp3};
    return facts_;
}

LevelExpected<std::size_t> Mp3GainEditor::NextFrame(std::span<std::uint8_t> rest) {
    if (phase_ == Phase::Start && rest[0] == 0)
        return static_cast<std::size_t>(
            std::find_if(rest.begin(), rest.end(), [](std::uint8_t byte) { return byte != 0; }) -
            rest.begin());
    if (rest.size() < 4) return std::size_t{0};
    const HeaderRead read = ReadMp3Header(rest.first<4>());
    if (phase_ == Phase::Start) {
        if (read.kind != HeaderKind::LayerIII) return FirstFrameError(read.kind);
    } else if (phase_ == Phase::Lost || read.kind != HeaderKind::LayerIII ||
               !read.header.SameStream(first_)) {
        return Unsynced(read);
    }

    const Mp3Header& header = read.header;
    const std::size_t needed = Needed(header);
    if (rest.size() < needed) return std::size_t{0};
    const auto head = rest.first(needed);
    if (phase_ == Phase::Start) {
        phase_ = Phase::Frames;
        first_ = header;
        if (const auto info = FindInfoFrame(head, header)) {
            EditInfoFrame(head, info->lameTag);
            return needed;
        }
    }
    if (!EditFrame(head, header)) return LevelError{LevelCause::DamagedFrame};
    Pass(head);
    rest_ = header.frameBytes() - needed;
    return needed;
}

LevelExpected<std::size_t> Mp3GainEditor::Unsynced(const HeaderRead& read) {
    // Past the last frame: what follows passes, unless a frame of the stream turns up again,
    // which makes what came between damage in the middle of the sound.
    if (read.kind != HeaderKind::NoFrame && read.header.SameStream(first_))
        return LevelError{LevelCause::DamagedFrame};
    phase_ = Phase::Lost;
    return std::size_t{1};
}

std::size_t Mp3GainEditor::Needed(const Mp3Header& header) const {
    return std::min(phase_ == Phase::Start ? header.frameBytes() : header.headBytes(),
                    header.frameBytes());
}

bool Mp3GainEditor::EditFrame(std::span<std::uint8_t> head, const Mp3Header& header) {
    const auto side = head.subspan(header.crc ? 6 : 4, header.sideInfoBytes());
    if (header.crc && FrameCrc(head.subspan(2, 2), side) != StoredCrc(head)) return false;
    // Every field is looked at before any is written: a frame is edited whole or not at all.
    unsigned carrying = 0;  // a bit per granule and channel
    for (int granule = 0; granule < header.granules(); ++granule) {
        for (int channel = 0; channel < header.channels(); ++channel) {
            const int bit = GranuleBit(header, granule, channel);
            if (ReadBits(side, bit, kPart23LengthBits) == 0) continue;
            const int gain =
                static_cast<int>(ReadBits(side, bit + kGlobalGainOffset, kGlobalGainBits));
            // The steps were chosen from the same audio: a gain they push out of the field's
            // range means the file changed since.
            if (gain + steps_ < 0 || gain + steps_ > 255) return false;
            facts_.lowestGain = std::min(facts_.lowestGain, gain);
            facts_.highestGain = std::max(facts_.highestGain, gain);
            carrying |= GranuleMask(granule, channel);
        }
    }
    ++facts_.frames;
    if (steps_ == 0) return true;
    for (int granule = 0; granule < header.granules(); ++granule) {
        for (int channel = 0; channel < header.channels(); ++channel) {
            if ((carrying & GranuleMask(granule, channel)) == 0) continue;
            const int bit = GranuleBit(header, granule, channel) + kGlobalGainOffset;
            const int gain = static_cast<int>(ReadBits(side, bit, kGlobalGainBits));
            WriteBits(side, bit, kGlobalGainBits, static_cast<unsigned>(gain + steps_));
        }
    }
    if (header.crc) {
        const std::uint16_t crc = FrameCrc(head.subspan(2, 2), side);
        head[4] = static_cast<std::uint8_t>(crc >> 8);
        head[5] = static_cast<std::uint8_t>(crc & 0xFF);
    }
    return true;
}

void Mp3GainEditor::EditInfoFrame(std::span<std::uint8_t> frame,
                                  std::optional<std::size_t> lameTag) {
    facts_.infoFrame = true;
    facts_.lameTag = lameTag.has_value();
    if (steps_ != 0 && lameTag) RewriteLameTag(frame, *lameTag, musicCrc_);
}

void Mp3GainEditor::Pass(std::span<const std::uint8_t> bytes) {
    facts_.musicCrc = LameCrc(facts_.musicCrc, bytes);
}

}  // namespace trekvoz::media::loudness
