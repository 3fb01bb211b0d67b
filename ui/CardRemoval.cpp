#include "ui/CardRemoval.h"

#include <utility>

#include "platform/disks/Udisks2Ejector.h"

namespace trekvoz {

namespace {

using platform::EjectOutcome;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The report's last line after the card was taken out, or refused.
QString OutcomeLine(const platform::EjectResult& result) {
    switch (result.outcome) {
        case EjectOutcome::Done:
            return Text("Карту можно вынуть.");
        case EjectOutcome::Busy:
            return Text(
                "Карта занята: закройте программы, которые её открыли, и попробуйте ещё "
                "раз.");
        case EjectOutcome::NotAuthorized:
            return Text("Нет прав извлечь карту.");
        case EjectOutcome::Gone:
            return Text("Карта уже извлечена или недоступна.");
        case EjectOutcome::Failed:
            // Leaves the switch for the line below, which adds the ejector's own detail.
            break;
    }
    return Text("Карту не удалось извлечь: ") + QString::fromStdString(result.detail);
}

// Gone counts as out too: its message differs, but the window has to let go of the card just the
// same.
bool CardIsOut(EjectOutcome outcome) {
    return outcome == EjectOutcome::Done || outcome == EjectOutcome::Gone;
}

}  // namespace

CardRemoval::CardRemoval(CopyProgressArea& area, std::function<void(bool)> hold,
                         std::function<void()> cardGone,
                         std::unique_ptr<platform::CardEjector> ejector)
    : area_(area),
      hold_(std::move(hold)),
      cardGone_(std::move(cardGone)),
      ejector_(ejector ? std::move(ejector) : std::make_unique<platform::Udisks2Ejector>()) {
    button_.setObjectName(QStringLiteral("EjectButton"));
    button_.setText(Text("Извлечь карту"));
    button_.setAccessibleName(button_.text());
    button_.setAutoDefault(true);
    area_.PlaceBelowReport(button_);
    button_.hide();
    connect(&button_, &QPushButton::clicked, this, &CardRemoval::Press);
    connect(&area_, &CopyProgressArea::Cleared, this, &CardRemoval::Withdraw);
}

// Before the button, whose owner the window is not.
CardRemoval::~CardRemoval() {
    ejector_->Forget();
}

void CardRemoval::Offer(const std::string& destination) {
    if (takingOut_) return;
    Withdraw();
    ejector_->FindCard(destination, [this] {
        button_.setEnabled(true);
        button_.show();
    });
}

void CardRemoval::Withdraw() {
    button_.hide();
    if (takingOut_) {
        withdrawn_ = true;  // the card is still taken out; its outcome is told nowhere
        return;
    }
    ejector_->Forget();
}

void CardRemoval::Press() {
    if (takingOut_) return;
    // Set before Eject, so that Ended finds the flags right however soon it is called.
    takingOut_ = true;
    withdrawn_ = false;
    hold_(true);
    button_.setEnabled(false);
    area_.ReplaceReportEnd(Text("Извлечение…"));
    ejector_->Eject([this](const platform::EjectResult& result) { Ended(result); });
}

void CardRemoval::Ended(const platform::EjectResult& result) {
    takingOut_ = false;
    // Reads the flag and clears it for the next run; a withdrawn report is left untouched.
    if (!std::exchange(withdrawn_, false)) {
        area_.ReplaceReportEnd(OutcomeLine(result));
        if (CardIsOut(result.outcome)) {
            button_.hide();
        } else {
            button_.setEnabled(true);
            // Disabling the button took the keyboard focus from it; this gives it back for another
            // try.
            button_.setFocus();
        }
    }
    // Outside the branch above, because the card is gone even when its report is.
    if (CardIsOut(result.outcome)) cardGone_();
    hold_(false);
}

}  // namespace trekvoz
