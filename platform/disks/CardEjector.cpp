/*
 * Turns the D-Bus error name of a failed unmount into an outcome by comparing it whole with the
 * rows of a fixed table; a name without a row counts as Failed.
 */
#include "platform/disks/CardEjector.h"

#include <array>
#include <utility>

namespace trekvoz::platform {

EjectOutcome OutcomeOfUnmountError(std::string_view errorName) {
    // The 9 must match the rows: a larger count would add pairs with an empty name and the first
    // outcome, Done, so an empty error name would pass as unmounted.
    static constexpr std::array<std::pair<std::string_view, EjectOutcome>, 9> kMeanings = {{
        {"org.freedesktop.UDisks2.Error.NotMounted", EjectOutcome::Done},
        {"org.freedesktop.UDisks2.Error.DeviceBusy", EjectOutcome::Busy},
        {"org.freedesktop.UDisks2.Error.NotAuthorized", EjectOutcome::NotAuthorized},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", EjectOutcome::NotAuthorized},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", EjectOutcome::NotAuthorized},
        {"org.freedesktop.DBus.Error.ServiceUnknown", EjectOutcome::Gone},
        {"org.freedesktop.DBus.Error.UnknownObject", EjectOutcome::Gone},
        {"org.freedesktop.DBus.Error.NoReply", EjectOutcome::Gone},
        {"org.freedesktop.DBus.Error.Disconnected", EjectOutcome::Gone},
    }};
    for (const auto& [name, outcome] : kMeanings)
        if (name == errorName) return outcome;
    return EjectOutcome::Failed;
}

}  // namespace trekvoz::platform
