#include "tests/support/FaultFileSystem.h"

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/MountPoint.h"
#include "tests/support/TempDir.h"

namespace trekvoz::testing {

FaultFileSystem::FaultFileSystem(std::string backing, std::string mountPoint, std::string subtype)
    : mountPoint_(std::move(mountPoint)),
      control_(mountPoint_ + ".faults"),
      counts_(mountPoint_ + ".counts"),
      log_(mountPoint_ + ".log") {
    const std::string program = TREKVOZ_FAULTFS;
    if (program.empty()) {
        error_ = "the fault file system is not built: libfuse3-dev is missing";
        return;
    }
    if (geteuid() != 0) {
        error_ = "mounting the fault file system needs root";
        return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        error_ = "no /dev/fuse to mount the fault file system on";
        return;
    }
    Set(Faults());
    // Leaks of libfuse at exit are none of the tests' business.
    std::vector<std::string> command{program, std::move(backing), mountPoint_, control_, counts_};
    if (!subtype.empty()) command.push_back(std::move(subtype));
    process_ = std::make_unique<ChildProcess>(
        std::move(command), log_, std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0"});
    mounted_ = WaitForMount(mountPoint_, [this] { return process_->Running(); });
    if (!mounted_) error_ = "the fault file system did not mount: " + TempDir::read(log_);
}

FaultFileSystem::~FaultFileSystem() {
    if (process_ && process_->Running()) {
        // Its own end unmounts it.
        process_->Stop(SIGTERM);
    }
    // Gone already, or the process died with the mount still there: detach what is left.
    if (IsMountedOn(mountPoint_) || mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
    std::remove(control_.c_str());
    std::remove(counts_.c_str());
    std::remove(log_.c_str());
}

void FaultFileSystem::Set(const Faults& faults) {
    // A new file, so the file system sees the change whatever the clock's resolution.
    const std::string fresh = control_ + ".new";
    std::ofstream(fresh, std::ios::binary | std::ios::trunc) << FormatFaults(faults);
    std::filesystem::rename(fresh, control_);
}

void FaultFileSystem::Pull() {
    if (process_) process_->Stop(SIGKILL);
}

bool FaultFileSystem::Alive() {
    return process_ && process_->Running();
}

WriteCounts FaultFileSystem::Counts() const {
    std::error_code none;
    if (!std::filesystem::exists(counts_, none)) return {};  // nothing written yet
    return ParseWriteCounts(TempDir::read(counts_));
}

}  // namespace trekvoz::testing
