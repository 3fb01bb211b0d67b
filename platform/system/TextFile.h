#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trekvoz::platform {

// The whole content of a regular file (its path resolved like every file service's), or
// nothing when it can't be opened or read.
std::optional<std::string> ReadFileBytes(std::string_view path);

}  // namespace trekvoz::platform
