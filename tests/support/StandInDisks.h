#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/Subprocess.h"

namespace trekvoz::testing {

// The desktop's disk service played by tests/support/udisks2-standin.py on a bus of the test's
// own: the given loop devices shown as the partitions of one drive, each call recorded, a
// partition really unmounted when asked. Check started() and skip with error(); the service
// ends with the object.
class StandInDisks final {
  public:
    struct Partition {
        std::string device;
        std::string mountPoint;
    };
    // `options`: more of the service's own, such as {"--answer", "busy"}.
    StandInDisks(const std::string& folder, const std::string& busAddress,
                 const std::vector<Partition>& partitions,
                 const std::vector<std::string>& options = {});
    StandInDisks(const StandInDisks&) = delete;
    StandInDisks& operator=(const StandInDisks&) = delete;
    ~StandInDisks();

    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    // The calls it got so far, one line each: the method and the object, then the number of
    // options, as "Unmount /org/freedesktop/UDisks2/block_devices/loop3p1 0".
    std::vector<std::string> Calls() const;
    // Gone from the bus, as when the service stops.
    void Stop();
    bool Running() { return service_ && service_->Running(); }

  private:
    std::string calls_;
    std::string output_;
    std::unique_ptr<ChildProcess> service_;
    std::string error_;
    bool started_ = false;
};

}  // namespace trekvoz::testing
