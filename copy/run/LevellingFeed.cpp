#include "copy/run/LevellingFeed.h"

#include <pthread.h>
#include <algorithm>

#include "copy/run/MadeForPlayer.h"
#include "media/convert/EncoderPool.h"
#include "platform/system/SourceFile.h"

namespace trekvoz {
namespace {

using media::loudness::LevelCause;
using media::loudness::LevelError;
using media::loudness::LevelExpected;

LevelExpected<media::LevelledMp3> LevelOf(const PlanItem& item,
                                          const std::optional<media::KeptLoudness>& kept,
                                          const std::stop_token& stop) {
    const platform::OpenedFile file = platform::OpenSourceFile(item.source);
    if (file.error != 0) return LevelError{LevelCause::Unreadable, {}, file.error};
    return media::PlanLevelledMp3(file.fd.get(), item.source, item.shaping->layout, kept, stop);
}

}  // namespace

void LevellingFeed::Stopper::operator()() const {
    feed->stop_.request_stop();
}

LevellingFeed::LevellingFeed(const CopyPlan& plan, const CardRecord& before,
                             const std::stop_token& stop)
    : plan_(plan), before_(before) {
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const PlanItem& item = plan.items[index];
        if (item.action == PlanAction::Copy && !item.tooLarge && Tags(item) &&
            item.shaping->levelled)
            items_.push_back(index);
    }
    if (items_.empty()) return;
    const auto count =
        static_cast<unsigned>(std::min<std::size_t>(convert::UsableCores(), items_.size()));
    ahead_ = 2 * count;
    stopWithTheRun_.emplace(stop, Stopper{this});
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Measure(); });
}

LevellingFeed::~LevellingFeed() {
    stop_.request_stop();
    threads_.clear();  // joins
}

bool LevellingFeed::Levels(std::size_t item) const {
    return std::ranges::binary_search(items_, item);
}

void LevellingFeed::Measure() {
    convert::LowerThisThreadsPriority();
    pthread_setname_np(pthread_self(), "trekvoz-level");
    const std::stop_token stop = stop_.get_token();
    while (true) {
        std::size_t song = 0;
        {
            platform::MutexLock lock(mutex_);
            // Songs being measured count with those waiting, as the encoders' do.
            if (!changed_.wait(lock, stop,
                               [this]() REQUIRES(mutex_) { return next_ - taken_ < ahead_; }) ||
                next_ >= items_.size())
                return;
            song = next_++;
        }
        const PlanItem& item = plan_.items[items_[song]];
        LevelExpected<media::LevelledMp3> levelled =
            LevelOf(item, KeptLoudnessOf(before_, item), stop);
        platform::MutexLock lock(mutex_);
        done_.insert_or_assign(song, std::move(levelled));
        changed_.notify_all();
    }
}

std::optional<LevelExpected<media::LevelledMp3>> LevellingFeed::Take(std::size_t item) {
    const auto at = std::ranges::lower_bound(items_, item);
    if (at == items_.end() || *at != item) return std::nullopt;
    const auto song = static_cast<std::size_t>(at - items_.begin());
    const std::stop_token stop = stop_.get_token();
    platform::MutexLock lock(mutex_);
    if (!changed_.wait(lock, stop, [&]() REQUIRES(mutex_) { return done_.contains(song); }))
        return std::nullopt;
    auto found = done_.find(song);
    LevelExpected<media::LevelledMp3> levelled = std::move(found->second);
    done_.erase(found);
    ++taken_;
    changed_.notify_all();
    return levelled;
}

}  // namespace trekvoz
