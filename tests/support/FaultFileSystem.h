#pragma once

#include <memory>
#include <string>

#include "tests/support/Subprocess.h"
#include "tests/support/faultfs/Faults.h"

namespace trekvoz::testing {

// The tests' fault file system (faultfs/FaultFs.cpp) mounted over a folder, in a process of
// its own. Needs root and /dev/fuse: check mounted() and skip with error(). Unmounted when the
// object goes, lazily when its process has died.
class FaultFileSystem final {
  public:
    // Mounts `backing` at `mountPoint`, two existing folders; no faults to begin with. A
    // `subtype` makes the mount table list the mount as of type "fuse.<subtype>", as another
    // FUSE file system would be ("gvfsd-fuse" for the desktop's MTP mount).
    FaultFileSystem(std::string backing, std::string mountPoint, std::string subtype = {});
    FaultFileSystem(const FaultFileSystem&) = delete;
    FaultFileSystem& operator=(const FaultFileSystem&) = delete;
    ~FaultFileSystem();

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    // Its process: /proc/PID/io counts what it moved (a write's bytes come in as it reads the
    // request, a read's go out as it reads them from the backing folder).
    pid_t pid() const { return process_ ? process_->pid() : -1; }

    // Replaces the faults in force; their byte counts start now.
    void Set(const Faults& faults);
    // Kills the file system's process, as a card pulled out: every call on the mount then
    // fails with ENOTCONN.
    void Pull();
    // Whether its process still runs (a pullAfter fault ends it).
    bool Alive();
    // What has reached the card since the mount, as of the file system's last write.
    WriteCounts Counts() const;

  private:
    std::string mountPoint_;
    std::string control_;
    std::string counts_;
    std::string log_;
    std::unique_ptr<ChildProcess> process_;
    std::string error_;
    bool mounted_ = false;
};

}  // namespace trekvoz::testing
