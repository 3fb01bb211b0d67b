/*
 * Looks a user up by number in the system's user database, retrying with a larger string buffer
 * while the entry does not fit.
 */
#include "platform/system/UserAccount.h"

#include <pwd.h>

#include <cerrno>
#include <vector>

namespace trekvoz::platform {

std::optional<UserAccount> AccountOf(uid_t user) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> strings(1024);
    while (getpwuid_r(user, &entry, strings.data(), strings.size(), &found) == ERANGE &&
           strings.size() < 1024 * 1024)
        strings.resize(strings.size() * 2);
    if (found == nullptr) return std::nullopt;
    // Both strings are copied, because pw_name and pw_dir point into the local buffer.
    return UserAccount{found->pw_name, found->pw_dir};
}

}  // namespace trekvoz::platform
