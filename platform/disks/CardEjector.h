#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace trekvoz::platform {

// How taking a card out ended.
enum class EjectOutcome {
    Done,           // unmounted (and ejected or powered off where the drive can): it may go
    Busy,           // a program holds a file on it open; it stays mounted
    NotAuthorized,  // the system's policy refused, or the user gave no password
    Gone,           // the disk service or the card is gone, or gave no answer
    Failed,         // any other refusal; it stays mounted
};

struct EjectResult {
    EjectOutcome outcome = EjectOutcome::Done;
    std::string detail;  // the disk service's own words, for Failed
};

// What an unmount's error (a D-Bus error name) means for taking the card out: Done for a file
// system that was not mounted any more, so the next step goes on.
EjectOutcome OutcomeOfUnmountError(std::string_view errorName);

// Takes the card that holds a folder out, through the desktop's disk service. Calls return at
// once; the answers come later, on the caller's thread, from its event loop.
class CardEjector {
  public:
    virtual ~CardEjector() = default;

    // Looks up the file system that holds `folder`: `found` is called when it is on a drive
    // the user takes out, and never otherwise. Forgets the card of an earlier look-up.
    virtual void FindCard(const std::string& folder, std::function<void()> found) = 0;
    // Takes out the card the last look-up found; `done` is called once, with the outcome.
    virtual void Eject(std::function<void(EjectResult)> done) = 0;
    // Drops every answer still to come and the card found.
    virtual void Forget() = 0;
};

}  // namespace trekvoz::platform
