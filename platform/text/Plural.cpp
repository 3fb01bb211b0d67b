#include "platform/text/Plural.h"

namespace trekvoz::platform {

std::string_view Plural(std::uint64_t count, const PluralForms& forms) {
    const std::uint64_t lastTwo = count % 100;
    const std::uint64_t last = count % 10;
    if (lastTwo >= 11 && lastTwo <= 14) return forms.many;
    if (last == 1) return forms.one;
    if (last >= 2 && last <= 4) return forms.few;
    return forms.many;
}

}  // namespace trekvoz::platform
