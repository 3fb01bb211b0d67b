#include "platform/system/TextFile.h"

namespace trekvoz::platform {
// Placeholder until the file services land.
std::optional<std::string> ReadFileBytes(std::string_view) {
    return std::nullopt;
}
std::string DecodeText(std::string_view bytes) {
    return std::string(bytes);
}
std::vector<std::string> SplitLines(std::string_view) {
    return {};
}
std::optional<std::vector<std::string>> ReadTextLines(std::string_view) {
    return std::nullopt;
}
}  // namespace trekvoz::platform
