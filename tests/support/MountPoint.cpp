#include "tests/support/MountPoint.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace trekvoz::testing {

bool IsMountedOn(const std::string& folder) {
    struct stat here {};
    struct stat parent {};
    return stat(folder.c_str(), &here) == 0 && stat((folder + "/..").c_str(), &parent) == 0 &&
           here.st_dev != parent.st_dev;
}

bool WaitForMount(const std::string& folder, const std::function<bool()>& starting) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (starting() && std::chrono::steady_clock::now() < deadline) {
        if (IsMountedOn(folder)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return IsMountedOn(folder);
}

}  // namespace trekvoz::testing
