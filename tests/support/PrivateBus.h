#pragma once

#include <memory>
#include <string>

#include "tests/support/Subprocess.h"

namespace trekvoz::testing {

// A D-Bus session bus of the test's own (dbus-daemon in a process of its own), with a
// dbus-monitor watching the signals of one interface on it unless none is given. Check
// started() and skip with error(); both processes end with the object.
class PrivateBus final {
  public:
    // `folder` keeps the processes' output.
    PrivateBus(const std::string& folder, const std::string& interface = {});
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus();

    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    const std::string& address() const { return address_; }
    // What the monitor has printed so far.
    std::string Seen() const;

  private:
    std::string daemonLog_;
    std::string monitorLog_;
    std::unique_ptr<ChildProcess> daemon_;
    std::unique_ptr<ChildProcess> monitor_;
    std::string address_;
    std::string error_;
    bool started_ = false;
};

}  // namespace trekvoz::testing
