/*
 * Starts a Python service as a child process and waits until its output holds "ready". The service
 * is handed one file for the calls it gets, which Calls() reads back line by line, while its
 * stdout and stderr go to a second one, which is searched for "ready" and quoted in the error
 * text.
 */
#include "tests/support/StandInDisks.h"

#include <signal.h>

#include <sstream>

#include "tests/support/TempDir.h"

namespace trekvoz::testing {

StandInDisks::StandInDisks(const std::string& folder, const std::string& busAddress,
                           const std::vector<Partition>& partitions,
                           const std::vector<std::string>& options)
    : calls_(folder + "/udisks2-calls.log"), output_(folder + "/udisks2-standin.log") {
    // Debian's own interpreter, the one python3-dbus and python3-gi are installed for.
    std::vector<std::string> argv = {
        "/usr/bin/python3", TREKVOZ_UDISKS2_STANDIN, "--address", busAddress, "--log", calls_};
    for (const Partition& partition : partitions) {
        argv.push_back("--partition");
        argv.push_back(partition.device + "=" + partition.mountPoint);
    }
    argv.insert(argv.end(), options.begin(), options.end());
    service_ = std::make_unique<ChildProcess>(argv, output_);
    // The second callback ends the wait once the service exits, so a missing Python module is
    // reported without sitting out WaitUntil's 10 s.
    if (!service_->started() ||
        !WaitUntil([this] { return TempDir::read(output_).find("ready") != std::string::npos; },
                   [this] { return service_->Running(); })) {
        error_ = "the stand-in disk service did not start (needs python3-dbus and python3-gi): " +
                 TempDir::read(output_);
        return;
    }
    started_ = true;
}

StandInDisks::~StandInDisks() {
    Stop();
}

std::vector<std::string> StandInDisks::Calls() const {
    std::vector<std::string> calls;
    std::istringstream lines(TempDir::read(calls_));
    for (std::string line; std::getline(lines, line);) calls.push_back(line);
    return calls;
}

void StandInDisks::Stop() {
    if (service_) service_->Stop(SIGTERM);
    // With the pointer null, the destructor's Stop() after a test's own does nothing.
    service_.reset();
}

}  // namespace trekvoz::testing
