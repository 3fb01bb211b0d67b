#include "ui/CopyPlanning.h"

#include <algorithm>
#include <utility>

namespace trekvoz {

CopyPlanning::CopyPlanning(QObject& window, std::function<void(const PlanAnswer&)> answered,
                           std::function<void()> silent, std::function<bool()> mayLook)
    : window_(window),
      onAnswer_(std::move(answered)),
      onSilence_(std::move(silent)),
      mayLook_(std::move(mayLook)),
      planner_([this, alive = std::weak_ptr(alive_)](const PlanAnswer& answer) {
          QMetaObject::invokeMethod(
              &window_,
              [this, alive, answer] {
                  if (!alive.expired()) Take(answer);
              },
              Qt::QueuedConnection);
      }) {
    silence_.setSingleShot(true);
    silence_.setInterval(kSilence);
    QObject::connect(&silence_, &QTimer::timeout, &window_, [this] { FolderSilent(); });
    looks_.setInterval(kLookPeriod);
    QObject::connect(&looks_, &QTimer::timeout, &window_, [this] {
        // A look waits while the worker is busy: it would be answered with what comes anyway.
        if (Idle() && mayLook_()) Look();
    });
}

void CopyPlanning::Choose(PlanSnapshot snapshot, bool chosen) {
    const std::uint64_t request =
        chosen ? planner_.Choose(std::move(snapshot)) : planner_.ReadAgain(std::move(snapshot));
    // Nothing asked about the folder before is answered any more.
    staleBelow_ = request;
    answeredUpTo_ = request - 1;
    newestPlan_ = request;
    shownFacts_.reset();
    silence_.stop();
    silent_ = false;
    Asked(request);
    looks_.start();
}

void CopyPlanning::Plan(PlanSnapshot snapshot) {
    const std::uint64_t request = planner_.Plan(std::move(snapshot));
    if (request != 0) newestPlan_ = request;
    Asked(request);
}

void CopyPlanning::Look() {
    Asked(planner_.Look());
}

void CopyPlanning::Forget() {
    planner_.Forget();
    staleBelow_ = planner_.LastRequest() + 1;
    answeredUpTo_ = planner_.LastRequest();
    shownFacts_.reset();
    silence_.stop();
    silent_ = false;
    looks_.stop();
}

void CopyPlanning::Asked(std::uint64_t request) {
    if (request != 0 && !silence_.isActive()) silence_.start();
}

void CopyPlanning::Take(const PlanAnswer& answer) {
    if (answer.upTo < staleBelow_) return;
    answeredUpTo_ = std::max(answeredUpTo_, answer.upTo);
    // The folder answers: it gets its full time again for what is still asked of it.
    if (Idle())
        silence_.stop();
    else
        silence_.start();
    const bool wasSilent = std::exchange(silent_, false);
    PlanAnswer shown = answer;
    // A newer plan is on its way: only the folder's facts count.
    if (answer.upTo < newestPlan_) shown.totals.reset();
    const bool news = shown.chosen || shown.totals || (shown.facts && shown.facts != shownFacts_);
    if (!news && !wasSilent) return;
    if (shown.facts) shownFacts_ = shown.facts;
    onAnswer_(shown);
}

void CopyPlanning::FolderSilent() {
    silent_ = true;
    onSilence_();
}

}  // namespace trekvoz
