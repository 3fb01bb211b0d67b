#pragma once

#include <QObject>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>

#include "platform/disks/CardEjector.h"
#include "ui/CopyProgressArea.h"

namespace trekvoz {

// «Извлечь карту» below the report's right end, offered after a run that left the card ready
// to go when the desktop's disk service knows the card as one the user takes out; pressed, it
// takes the card out and says in the report's last line how that went. It goes with the
// report.
class CardRemoval final : public QObject {
  public:
    // `hold(true)` disables the window's controls that must wait while the card is taken
    // out, `hold(false)` gives them back; `cardGone` is called once the card is out, or was
    // gone already, before they are given back.
    CardRemoval(CopyProgressArea& area, std::function<void(bool)> hold,
                std::function<void()> cardGone,
                std::unique_ptr<platform::CardEjector> ejector = nullptr);
    ~CardRemoval() override;

    QPushButton& Button() { return button_; }
    // The run's report says the card may go: the button is offered when the card that holds
    // `destination` is one the user takes out.
    void Offer(const std::string& destination);
    bool TakingOut() const { return takingOut_; }

  private:
    void Withdraw();
    void Press();
    void Ended(const platform::EjectResult& result);

    CopyProgressArea& area_;
    std::function<void(bool)> hold_;
    std::function<void()> cardGone_;
    std::unique_ptr<platform::CardEjector> ejector_;
    QPushButton button_;
    bool takingOut_ = false;
    bool withdrawn_ = false;  // the report went while the card was taken out
};

}  // namespace trekvoz
