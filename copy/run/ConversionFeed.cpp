#include "copy/run/ConversionFeed.h"

#include <ctime>
#include <utility>

#include "media/convert/StagingFile.h"

namespace trekvoz {

ConversionFeed::ConversionFeed(const CopyPlan& plan, RunCounters& counters, Converting converting,
                               const std::stop_token& stop) {
    std::vector<convert::SongSource> sources;
    int kbps = convert::kDefaultQuality;
    songOf_.assign(plan.items.size(), 0);
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const PlanItem& item = plan.items[index];
        if (!Converts(item)) continue;
        songOf_[index] = sources.size();
        itemOf_.push_back(index);
        // The MP3 gets the source's time as the plan saw it.
        std::optional<timespec> modified;
        if (item.stamp) modified = item.stamp->modified;
        sources.emplace_back(item.source, modified);
        kbps = *item.convertAt;
    }
    if (sources.empty()) return;
    encoders_.emplace(
        std::move(sources), convert::ConvertOptions{kbps, convert::StagingFolder()},
        convert::UsableCores(), 2,
        [this, converting = std::move(converting)](std::size_t song,
                                                   const convert::ConvertProgress& progress) {
            if (converting) converting(itemOf_[song], progress);
        },
        [this, &plan, &counters](std::size_t song,
                                 const convert::ConvertExpected<convert::ConvertedSong>& result) {
            std::optional<std::uint64_t> real;
            // A song that can't be converted writes nothing.
            if (result.ok())
                real = static_cast<std::uint64_t>(result->bytes);
            else if (result.error().cause != convert::ConvertCause::Stopped)
                real = 0;
            counters.ConversionEnded(plan.items[itemOf_[song]].estimate, real);
        });
    stopEncoders_.emplace(stop, StopEncoders{&*encoders_});
}

std::optional<ConversionFeed::Converted> ConversionFeed::ItemOf(
    std::optional<convert::EncoderPool::Done> done) const {
    if (!done) return std::nullopt;
    return Converted{itemOf_[done->index], std::move(done->song)};
}

std::optional<std::size_t> ConversionFeed::FirstEnded() {
    if (!encoders_) return std::nullopt;
    const std::optional<std::size_t> song = encoders_->FirstEnded();
    if (!song) return std::nullopt;
    return itemOf_[*song];
}

std::optional<ConversionFeed::Converted> ConversionFeed::Next() {
    if (!encoders_) return std::nullopt;
    return ItemOf(encoders_->Next());
}

std::optional<ConversionFeed::Converted> ConversionFeed::Take(std::size_t item) {
    if (!encoders_) return std::nullopt;
    return ItemOf(encoders_->Take(songOf_[item]));
}

}  // namespace trekvoz
