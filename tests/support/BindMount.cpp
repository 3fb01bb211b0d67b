#include "tests/support/BindMount.h"

#include <sys/mount.h>

#include <cerrno>
#include <system_error>

namespace trekvoz::testing {

BindMount::BindMount(const std::string& folder, std::string mountPoint)
    : mountPoint_(std::move(mountPoint)) {
    mounted_ = mount(folder.c_str(), mountPoint_.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (!mounted_) error_ = "mount --bind failed: " + std::generic_category().message(errno);
}

BindMount::~BindMount() {
    // Lazy: a descriptor a failing test left open must not keep the mount alive.
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
}

}  // namespace trekvoz::testing
