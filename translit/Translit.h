#pragma once

#include <string>
#include <string_view>

namespace trekvoz {

// Rewrites Russian letters with Latin ones and spaces as "_"; every other character stays.
std::string Translit(std::string_view text);

}  // namespace trekvoz
