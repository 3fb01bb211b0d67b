#include "media/shape/ShapeLooks.h"

#include <utility>

#include "media/convert/AudioProbe.h"
#include "media/shape/SongShaper.h"
#include "platform/system/SourceFile.h"

namespace trekvoz::media {

std::optional<ShapeDecision> DecideListedSong(SongShaper& shaper, bool convertOthers,
                                              const std::string& path,
                                              const std::stop_token& stop) {
    const platform::OpenedFile file = platform::OpenSourceFile(path);
    const convert::ConvertExpected<convert::AudioFacts> facts = convert::ProbeSong(path, stop);
    if (stop.stop_requested()) return std::nullopt;
    // A song that can't be opened or looked at is planned as it is: the run meets the cause.
    if (file.error != 0 || !facts.ok())
        return ShapeDecision{.bytes = static_cast<std::uint64_t>(file.info.st_size)};
    if (facts->isMp3) return shaper.DecideMp3(file.fd.get(), path, *facts, stop);
    if (convertOthers)
        return shaper.DecideConversion(file.fd.get(), path, *facts,
                                       shaper.options().ConversionKbps());
    return ShapeDecision{.bytes = static_cast<std::uint64_t>(file.info.st_size)};
}

namespace {

ShapeLooks::Looker DecidingBy(ShapeOptions options, bool convertOthers) {
    auto shaper = std::make_shared<SongShaper>(std::move(options));
    return [shaper, convertOthers](
               const std::string& path,
               const std::stop_token& stop) -> std::optional<ShapeLooks::Decision> {
        std::optional<ShapeDecision> decision =
            DecideListedSong(*shaper, convertOthers, path, stop);
        if (!decision) return std::nullopt;
        return std::make_shared<const ShapeDecision>(std::move(*decision));
    };
}

}  // namespace

ShapeLooks::ShapeLooks(std::function<void()> decided)
    : FileLooks(DecidingBy({}, false), std::move(decided)) {}

void ShapeLooks::Shape(ShapeOptions options, bool convertOthers) {
    LookAnew(DecidingBy(std::move(options), convertOthers));
}

}  // namespace trekvoz::media
