#pragma once

#include <functional>
#include <map>
#include <string>

namespace trekvoz::platform {

// Texts by name: how the settings file keeps a group of settings.
using KeptTexts = std::map<std::string, std::string, std::less<>>;

}  // namespace trekvoz::platform
