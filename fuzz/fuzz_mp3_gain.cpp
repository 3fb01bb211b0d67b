// The MP3 side-information editor on any bytes. Its first two bytes choose the steps and the
// stretch size; the rest is the audio. It never crashes, edits the same in stretches as in one
// piece, changes no byte outside the side information, CRCs and LAME's tag (headers, and so
// frame sizes, stay), and the opposite steps give the source back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fuzz/Check.h"
#include "media/loudness/LameTag.h"
#include "media/loudness/Mp3GainEditor.h"

namespace {

using namespace trekvoz::media;
using namespace trekvoz::media::loudness;
using trekvoz::fuzz::Check;
using Bytes = std::vector<std::uint8_t>;

// Levels `bytes` in stretches of about `stretch` bytes, with the music CRC a first walk learnt.
bool Level(Bytes& bytes, int steps, std::size_t stretch) {
    Bytes trial = bytes;
    Mp3GainEditor learn(steps);
    const auto learnt = learn.Finish(trial);
    if (!learnt.ok()) return false;
    Mp3GainEditor editor(steps, learnt->musicCrc);
    std::span<std::uint8_t> rest(bytes);
    while (rest.size() > stretch) {
        const auto done = editor.Edit(rest.first(stretch));
        Check(done.ok());  // the walk before saw the same bytes
        Check(*done > 0 && *done <= stretch);
        rest = rest.subspan(*done);
    }
    const auto facts = editor.Finish(rest);
    Check(facts.ok() && facts->frames == learnt->frames);
    return true;
}

// The bytes an edit may change: in each frame of sound its side information and CRC; in the
// Info frame LAME's ReplayGain fields and CRCs.
struct Changeable {
    std::vector<bool> sideInfo;
    std::vector<bool> lameTag;
};

void Allow(std::vector<bool>& bytes, std::size_t from, std::size_t count) {
    for (std::size_t at = from; at < std::min(bytes.size(), from + count); ++at) bytes[at] = true;
}

Changeable MayChange(const Bytes& bytes) {
    Changeable may{std::vector<bool>(bytes.size()), std::vector<bool>(bytes.size())};
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] == 0) ++at;
    std::optional<Mp3Header> first;
    while (at + 4 <= bytes.size()) {
        const HeaderRead read = ReadMp3Header(std::span(bytes).subspan(at).first<4>());
        if (read.kind != HeaderKind::LayerIII || (first && !read.header.SameStream(*first))) break;
        const Mp3Header& header = read.header;
        const auto frame =
            std::span(bytes).subspan(at, std::min(bytes.size() - at, header.frameBytes()));
        const auto info = first ? std::nullopt : FindInfoFrame(frame, header);
        first = header;
        if (!info) {
            Allow(may.sideInfo, at + 4, header.headBytes() - 4);
        } else if (info->lameTag) {
            Allow(may.lameTag, at + *info->lameTag + 11, 8);  // peak and the two gains
            Allow(may.lameTag, at + *info->lameTag + 32, 4);  // music CRC and tag CRC
        }
        at += header.frameBytes();
    }
    return may;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int steps = static_cast<std::int8_t>(data[0]) / 4;
    const std::size_t stretch = kMinStretch + std::size_t{data[1]} * 7;
    const Bytes source(data + 2, data + size);

    Bytes whole = source;
    const bool levelled = Level(whole, steps, source.size() + 1);
    Bytes stretched = source;
    Check(Level(stretched, steps, stretch) == levelled);
    if (!levelled) return 0;
    Check(whole == stretched);
    if (steps == 0) Check(whole == source);

    const Changeable may = MayChange(source);
    for (std::size_t at = 0; at < source.size(); ++at)
        Check(may.sideInfo[at] || may.lameTag[at] || whole[at] == source[at]);

    // Back by as many steps: the source again, all but LAME's tag.
    Check(Level(whole, -steps, stretch));
    for (std::size_t at = 0; at < source.size(); ++at)
        Check(may.lameTag[at] || whole[at] == source[at]);
    return 0;
}
