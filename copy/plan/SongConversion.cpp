#include "copy/plan/SongConversion.h"

#include "media/convert/Mp3Size.h"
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

}  // namespace trekvoz
