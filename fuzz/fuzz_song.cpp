// The look at a song and its decoding, from memory, on any bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/Check.h"
#include "media/convert/MemoryDecode.h"
#include "media/convert/SongTags.h"
#include "platform/text/Utf8.h"

namespace {

void CheckTag(const std::optional<std::string>& tag) {
    using namespace trekvoz;
    // A missing tag passes, and so does one that is not valid UTF-8: the limit counts code points,
    // which such bytes need not form.
    if (!tag || !platform::IsValidUtf8(*tag)) return;
    trekvoz::fuzz::Check(platform::CodePointCount(*tag) <= convert::kMaxTagLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz::convert;
    // The initialiser of a function's static runs once per process, so the cap of 64 MiB (64 << 20
    // = 67108864 bytes) is set before the first decode and not again for each input.
    static const bool limited = [] {
        LimitFfmpegAllocations(64 << 20);
        return true;
    }();
    (void)limited;
    const auto decoded = DecodeFromMemory(std::span(data, size), MemoryLimits{});
    if (!decoded) return 0;
    const SongTags& tags = decoded->facts.tags;
    for (const auto* tag : {&tags.title, &tags.artist, &tags.album, &tags.track, &tags.genre})
        CheckTag(*tag);
    trekvoz::fuzz::Check(!tags.year || tags.year->size() == 4);
    trekvoz::fuzz::Check(decoded->samples >= 0 && decoded->refused >= 0);
    return 0;
}
