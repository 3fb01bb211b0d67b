#include "media/shape/SongLevelling.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "media/loudness/LevelGain.h"
#include "media/loudness/MeasureSong.h"

namespace trekvoz::media {

using loudness::LevelCause;
using loudness::LevelError;
using loudness::LevelExpected;

LevelExpected<KeptLoudness> LoudnessOf(int fd, const std::string& path,
                                       const std::optional<KeptLoudness>& kept,
                                       const std::stop_token& stop) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return LevelError{LevelCause::Unreadable, {}, errno};
    KeptLoudness now{
        .sourceBytes = status.st_size,
        .sourceModifiedNs = status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
    if (kept && kept->sourceBytes == now.sourceBytes &&
        kept->sourceModifiedNs == now.sourceModifiedNs)
        return *kept;
    LevelExpected<loudness::Loudness> measured = loudness::MeasureSong(path, stop);
    if (!measured.ok()) return measured.error();
    now.loudness = *measured;
    return now;
}

LevelExpected<LevelledMp3> PlanLevelledMp3(int fd, const std::string& path, const TaggedMp3& layout,
                                           const std::optional<KeptLoudness>& kept,
                                           const std::stop_token& stop) {
    LevelExpected<KeptLoudness> loudness = LoudnessOf(fd, path, kept, stop);
    if (!loudness.ok()) return loudness.error();
    const loudness::AudioRange range{static_cast<std::int64_t>(layout.audioOffset),
                                     static_cast<std::int64_t>(layout.audioLength)};
    LevelExpected<loudness::Mp3Levelling> levelling =
        loudness::PlanMp3Levelling(fd, range, loudness->loudness, stop);
    if (!levelling.ok()) return levelling.error();
    return LevelledMp3{*loudness, *levelling};
}

convert::ConvertOptions ConversionOptions(const ShapeDecision& decision,
                                          const ShapeOptions& options,
                                          const std::optional<loudness::Loudness>& loudness,
                                          std::string stagingFolder) {
    return {.kbps = decision.kbps,
            .stagingFolder = std::move(stagingFolder),
            .gain = decision.levelled && loudness ? loudness::ConversionGain(*loudness) : 1,
            .always44100 = options.always44100,
            .sixTags = false};
}

}  // namespace trekvoz::media
