#include "copy/Naming.h"

namespace trekvoz {
// Placeholder until naming lands.
std::string PlaylistBaseName(std::string_view, bool) {
    return {};
}
std::string NamePrefix(std::string_view baseName) {
    return std::string(baseName) + "_";
}
std::string TargetName(std::string_view name, std::string_view, NamingOptions) {
    return std::string(name);
}
}  // namespace trekvoz
