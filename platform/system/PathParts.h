#pragma once

#include <string_view>

namespace trekvoz::platform {

// Everything up to and including the last "/"; empty when there is none.
std::string_view PathPart(std::string_view path);

// What follows the path part.
std::string_view NamePart(std::string_view path);

// The name part from its last "." on, dot included; empty when the name has no dot.
std::string_view Extension(std::string_view path);

// The path up to its extension.
std::string_view WithoutExtension(std::string_view path);

}  // namespace trekvoz::platform
