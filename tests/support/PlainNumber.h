#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace trekvoz::testing {

// The number at the start of `text` as C writes it ("0.5"), whatever the locale says of the
// decimal separator; nothing when there is none.
inline std::optional<double> PlainNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

}  // namespace trekvoz::testing
