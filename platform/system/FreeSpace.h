#pragma once

#include <cstdint>
#include <string_view>

namespace trekvoz::platform {

// Bytes available to this user on the file system that holds `folder`; -1 when unknown.
std::int64_t AvailableBytes(std::string_view folder);

}  // namespace trekvoz::platform
