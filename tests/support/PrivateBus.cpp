#include "tests/support/PrivateBus.h"

#include <signal.h>

#include "tests/support/TempDir.h"

namespace trekvoz::testing {

PrivateBus::PrivateBus(const std::string& folder, const std::string& interface)
    : daemonLog_(folder + "/dbus-daemon.log"), monitorLog_(folder + "/dbus-monitor.log") {
    address_ = "unix:path=" + folder + "/bus";
    // The socket's file is there from its bind, before the daemon listens; the address it
    // prints comes once it takes connections.
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address",
                                 "--address=" + address_},
        daemonLog_);
    if (!daemon_->started() ||
        !WaitUntil([this] { return TempDir::read(daemonLog_).find("guid=") != std::string::npos; },
                   [this] { return daemon_->Running(); })) {
        error_ =
            "no dbus-daemon to run a session bus of the test's own: " + TempDir::read(daemonLog_);
        return;
    }
    if (interface.empty()) {
        started_ = true;
        return;
    }
    monitor_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-monitor", "--address", address_,
                                 "type='signal',interface='" + interface + "'"},
        monitorLog_);
    // It says when it has become a monitor.
    if (!monitor_->started() ||
        !WaitUntil([this] { return !Seen().empty(); }, [this] { return monitor_->Running(); })) {
        error_ = "no dbus-monitor to watch the test's bus: " + Seen();
        return;
    }
    started_ = true;
}

// The monitor is a client of the bus, so it stops first.
PrivateBus::~PrivateBus() {
    if (monitor_) monitor_->Stop(SIGTERM);
    if (daemon_) daemon_->Stop(SIGTERM);
}

std::string PrivateBus::Seen() const {
    return TempDir::read(monitorLog_);
}

}  // namespace trekvoz::testing
