/*
 * Detects a mount by comparing the device numbers of a folder and its "..", and hands that check
 * to WaitUntil() for waiting.
 */
#include "tests/support/MountPoint.h"

#include <sys/stat.h>

#include "tests/support/Subprocess.h"

namespace trekvoz::testing {

// A folder that can't be examined counts as not mounted.
bool IsMountedOn(const std::string& folder) {
    struct stat here {};
    struct stat parent {};
    return stat(folder.c_str(), &here) == 0 && stat((folder + "/..").c_str(), &parent) == 0 &&
           here.st_dev != parent.st_dev;
}

bool WaitForMount(const std::string& folder, const std::function<bool()>& starting) {
    return WaitUntil([&folder] { return IsMountedOn(folder); }, starting);
}

}  // namespace trekvoz::testing
