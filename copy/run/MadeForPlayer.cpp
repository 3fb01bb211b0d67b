#include "copy/run/MadeForPlayer.h"

#include "platform/system/PathParts.h"
#include "platform/system/SourceFile.h"

namespace trekvoz {
namespace {

std::optional<timespec> SourceTime(const PlanItem& item) {
    if (!item.stamp) return std::nullopt;
    return item.stamp->modified;
}

}  // namespace

platform::CopyExpected<MadeForPlayer> MakeTaggedSong(
    const PlanItem& item,
    const std::optional<media::loudness::LevelExpected<media::LevelledMp3>>& levelled,
    const std::stop_token& stop) {
    std::optional<std::uint64_t> device;
    if (item.stamp) device = item.stamp->device;
    platform::OpenedFile file = platform::OpenSourceFile(item.source);
    if (file.error != 0) return platform::SourceError(file.error, device);
    MadeForPlayer made;
    made.source = std::move(file.fd);
    media::ShapeDecision decision = *item.shaping;
    std::optional<media::loudness::Mp3Levelling> levelling;
    if (decision.levelled) {
        if (!levelled) return platform::GivenUpCopy();
        if (levelled->ok()) {
            made.loudness = (*levelled)->loudness;
            levelling = (*levelled)->levelling;
        } else if (levelled->error().cause == media::loudness::LevelCause::Stopped) {
            return platform::GivenUpCopy();
        } else {
            made.notLevelled = NotLevelledLine(levelled->error());
            decision = media::Unlevelled(std::move(decision), item.size);
        }
    }
    if (decision.making == media::SongMaking::Tagged)
        made.bytes.emplace(
            media::ShapedStream(made.source.get(), std::move(decision.layout), levelling, stop),
            SourceTime(item));
    return made;
}

ShapedConversion ConversionFor(const PlanItem& item, const convert::ConvertOptions& base,
                               const std::optional<media::KeptLoudness>& kept,
                               const std::stop_token& stop) {
    ShapedConversion shaped;
    const media::ShapeDecision& decision = *item.shaping;
    if (decision.levelled) {
        const platform::OpenedFile file = platform::OpenSourceFile(item.source);
        const auto measured = file.error == 0
                                  ? media::LoudnessOf(file.fd.get(), item.source, kept, stop)
                                  : media::loudness::LevelError{
                                        media::loudness::LevelCause::Unreadable, {}, file.error};
        if (measured.ok())
            shaped.loudness = *measured;
        else if (measured.error().cause != media::loudness::LevelCause::Stopped)
            shaped.notLevelled = NotLevelledLine(measured.error());
    }
    std::optional<media::loudness::Loudness> loudness;
    if (shaped.loudness) loudness = shaped.loudness->loudness;
    shaped.options = media::ConversionOptions(decision, loudness, base.stagingFolder);
    return shaped;
}

MadeForPlayer AroundConvertedSong(const PlanItem& item, const convert::ConvertedSong& song,
                                  const std::stop_token& stop) {
    MadeForPlayer made;
    const auto frames = static_cast<std::uint64_t>(song.bytes);
    made.bytes.emplace(
        media::ShapedStream(song.file.get(), media::AroundConversion(item.shaping->layout, frames),
                            std::nullopt, stop),
        SourceTime(item));
    return made;
}

std::optional<media::KeptLoudness> KeptLoudnessOf(const CardRecord& record, const PlanItem& item) {
    const RecordedFile* recorded = record.Find(platform::NamePart(item.targetPath));
    if (recorded == nullptr || !recorded->loudness || !item.stamp ||
        recorded->source.path != item.source || recorded->source.size != item.size)
        return std::nullopt;
    const timespec& time = recorded->source.modified;
    return media::KeptLoudness{
        .sourceBytes = static_cast<std::int64_t>(recorded->source.size),
        .sourceModifiedNs = static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec,
        .loudness = *recorded->loudness};
}

}  // namespace trekvoz
