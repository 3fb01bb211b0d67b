#include "tests/support/TmpfsMount.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace trekvoz::testing {

TmpfsMount::TmpfsMount(std::string folder, std::string size) : folder_(std::move(folder)) {
    const std::string options = "size=" + size;
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) error_ = std::string("mount -t tmpfs failed: ") + std::strerror(errno);
}

TmpfsMount::~TmpfsMount() {
    // Lazy: a descriptor a failing test left open must not keep the mount alive.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace trekvoz::testing
