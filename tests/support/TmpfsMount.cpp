#include "tests/support/TmpfsMount.h"

#include <sys/mount.h>

#include <cerrno>
#include <system_error>

namespace trekvoz::testing {

TmpfsMount::TmpfsMount(std::string folder, const std::string& size) : folder_(std::move(folder)) {
    const std::string options = "size=" + size;
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) error_ = "mount -t tmpfs failed: " + std::generic_category().message(errno);
}

TmpfsMount::~TmpfsMount() {
    // Lazy: a descriptor a failing test left open must not keep the mount alive.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace trekvoz::testing
