#include "copy/run/ConversionResult.h"

#include "media/convert/StagingFile.h"

namespace trekvoz {

std::optional<ConversionDamage> DamageOf(const convert::ConvertedSong& song) {
    if (song.lostSeconds <= 0 && song.refusedPackets == 0 && !song.cutShort) return std::nullopt;
    return ConversionDamage{.lostSeconds = song.lostSeconds,
                            .refusedPackets = song.refusedPackets,
                            .cutShort = song.cutShort,
                            .seconds = song.seconds(),
                            .headerSeconds = song.headerSeconds};
}

platform::CopyError CopyErrorOf(const convert::ConvertError& error) {
    using convert::ConvertCause;
    using platform::CopyCause;
    using platform::CopySide;
    switch (error.cause) {
        case ConvertCause::Stopped:
            return platform::GivenUpCopy();
        case ConvertCause::StagingFailed:
            return {CopyCause::StagingFailed, CopySide::Target, error.error, false};
        case ConvertCause::SourceUnreadable:
            return platform::SourceError(error.error, std::nullopt);
        default:
            return {CopyCause::SoundUnreadable, CopySide::Source, static_cast<int>(error.cause),
                    false};
    }
}

convert::ConvertError ConvertErrorOf(const platform::CopyError& error) {
    if (error.cause == platform::CopyCause::StagingFailed)
        return {convert::ConvertCause::StagingFailed, error.error, convert::StagingFolder()};
    return {static_cast<convert::ConvertCause>(error.error)};
}

}  // namespace trekvoz
