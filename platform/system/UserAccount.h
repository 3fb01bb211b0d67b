#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace trekvoz::platform {

// What the user database says of one user.
struct UserAccount {
    std::string name;
    std::string home;
};

// The entry of `user`, read with getpwuid_r so that no other thread's look-up can change it
// under us; nothing when there is none.
std::optional<UserAccount> AccountOf(uid_t user);

}  // namespace trekvoz::platform
