#include "media/convert/MemoryDecode.h"

#include <chrono>

#include "media/convert/FfmpegLog.h"
#include "media/convert/SourceReader.h"

namespace trekvoz::convert {

std::optional<MemoryDecoded> DecodeFromMemory(std::span<const std::uint8_t> bytes,
                                              const MemoryLimits& limits) {
    LogCapture log;
    std::stop_source deadline;
    auto reader = SourceReader::OpenMemory(bytes, {limits.probeBytes, limits.analyzeMicroseconds},
                                           deadline.get_token());
    if (!reader.ok()) return std::nullopt;
    MemoryDecoded decoded{FactsOf(**reader)};
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.decodeSeconds);
    auto tally = (*reader)->Decode([&](const AVFrame&) {
        if (std::chrono::steady_clock::now() > end) deadline.request_stop();
        return true;
    });
    if (tally.ok()) {
        decoded.samples = tally->samples;
        decoded.refused = tally->refused;
    }
    return decoded;
}

void LimitFfmpegAllocations(std::size_t bytes) {
    av_max_alloc(bytes);
}

}  // namespace trekvoz::convert
