/*
 * Splits paths by text search alone, without touching the disk; the parts are views into the
 * caller's characters and last no longer than they do.
 */
#include "platform/system/PathParts.h"

namespace trekvoz::platform {

std::string_view PathPart(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string_view NamePart(std::string_view path) {
    return path.substr(PathPart(path).size());
}

std::string_view Extension(std::string_view path) {
    const std::string_view name = NamePart(path);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// In "a.b/c" the dot belongs to the folder, so nothing is cut off.
std::string_view WithoutExtension(std::string_view path) {
    return path.substr(0, path.size() - Extension(path).size());
}

}  // namespace trekvoz::platform
