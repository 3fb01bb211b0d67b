#include "translit/Translit.h"

namespace trekvoz {
// Placeholder until the table lands.
std::string Translit(std::string_view text) {
    return std::string(text);
}
}  // namespace trekvoz
