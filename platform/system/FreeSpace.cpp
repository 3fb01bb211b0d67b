#include "platform/system/FreeSpace.h"

namespace trekvoz::platform {
// Placeholder until the free-space query lands.
std::int64_t AvailableBytes(std::string_view) {
    return -1;
}
}  // namespace trekvoz::platform
