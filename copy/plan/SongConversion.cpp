#include "copy/plan/SongConversion.h"

#include "media/convert/Mp3Size.h"
#include "media/convert/StagingFile.h"
#include "platform/system/PathParts.h"
#include "platform/text/Ascii.h"

namespace trekvoz {
namespace {

std::string AsMp3(const std::string& name) {
    if (platform::EqualsIgnoringAsciiCase(platform::Extension(name), ".mp3")) return name;
    return std::string(platform::WithoutExtension(name)) + ".mp3";
}

}  // namespace

SongDecision DecideSong(const std::string& name, std::uint64_t size,
                        const std::optional<convert::SongLooks::Look>& look, int kbps) {
    if (!look) return {false, name, size, true};
    if (look->ok() && (*look)->isMp3) return {false, AsMp3(name), size, false};
    // What can't be read is planned as a conversion too: it fails there, with its cause.
    const std::uint64_t estimate =
        look->ok() ? static_cast<std::uint64_t>(convert::EstimateMp3Bytes(**look, kbps)) : 0;
    return {true, AsMp3(name), estimate, false};
}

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
