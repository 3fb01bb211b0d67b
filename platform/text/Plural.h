#pragma once

#include <cstdint>
#include <string_view>

namespace trekvoz::platform {

// The Russian words a count before them asks for, each given in its three forms.
struct PluralForms {
    std::string_view one;   // 1, 21, 101: «песню»
    std::string_view few;   // 2–4, 22–24: «песни»
    std::string_view many;  // 0, 5–20, 11–14, 111–114: «песен»
};

// The form of `forms` that `count` takes in Russian: by its last two digits, 11 to 14 taking
// `many`, else by its last digit.
std::string_view Plural(std::uint64_t count, const PluralForms& forms);

}  // namespace trekvoz::platform
